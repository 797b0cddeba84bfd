#include "ServidorTeste.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <stdexcept>

#include <sys/socket.h>

namespace Sentinela::Test {

namespace {

const QByteArray kPrefixo = "/datasnap/rest/";

// How the system closes the socket when this server lets it go: a reset (reset true), or the
// orderly end of the stream after the bytes written.
void aoFechar(QTcpSocket* socket, bool reset)
{
    const linger modo{reset ? 1 : 0, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &modo, sizeof modo);
}

[[noreturn]] void falha(const QString& texto)
{
    throw std::runtime_error(texto.toStdString());
}

// A value of the path, typed as its parameter is.
QJsonValue valorDoCaminho(const QString& texto, char tipo, int ordinal)
{
    bool ok = true;
    QJsonValue valor;
    switch (tipo) {
    case 'T':
        valor = texto;
        break;
    case 'I':
        valor = QJsonValue(texto.toLongLong(&ok));
        break;
    case 'D':
        valor = texto.toDouble(&ok);
        break;
    case 'B':
        ok = texto == QLatin1String("true") || texto == QLatin1String("false");
        valor = texto == QLatin1String("true");
        break;
    default:
        falha(QStringLiteral("O parâmetro %1 não pode vir no caminho").arg(ordinal));
    }
    if (!ok)
        falha(QStringLiteral("Valor '%1' inválido para o parâmetro %2").arg(texto).arg(ordinal));
    return valor;
}

}  // namespace

ServidorTeste::ServidorTeste(QObject* parent) : QTcpServer(parent) {}

ServidorTeste::~ServidorTeste() = default;

bool ServidorTeste::iniciar()
{
    return listen(QHostAddress::LocalHost, 0);
}

void ServidorTeste::metodo(const QString& classeMetodo, Metodo handler)
{
    m_metodos.insert(classeMetodo, Registro{std::move(handler), std::nullopt});
}

void ServidorTeste::metodo(const QString& classeMetodo, const QByteArray& tipos, Metodo handler)
{
    m_metodos.insert(classeMetodo, Registro{std::move(handler), tipos});
}

void ServidorTeste::exigirUsuario(const QString& usuario, const QString& senha)
{
    m_autorizacao = "Basic " + (usuario + QLatin1Char(':') + senha).toUtf8().toBase64();
}

void ServidorTeste::usarTls(const QSslCertificate& certificado, const QSslKey& chave)
{
    m_tls.emplace(certificado, chave);
}

QJsonArray ServidorTeste::parametrosDe(const QString& classeMetodo) const
{
    for (auto it = m_pedidos.crbegin(); it != m_pedidos.crend(); ++it)
        if (it->classeMetodo == classeMetodo)
            return it->entradas;
    return {};
}

void ServidorTeste::incomingConnection(qintptr descriptor)
{
    QTcpSocket* socket = nullptr;
    if (m_tls) {
        auto* tls = new QSslSocket(this);
        tls->setSocketDescriptor(descriptor);
        tls->setLocalCertificate(m_tls->first);
        tls->setPrivateKey(m_tls->second);
        tls->startServerEncryption();
        socket = tls;
    } else {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
    aoFechar(socket, true);
    m_conexoes.insert(socket, ++m_ultimaConexao);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ler(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        m_conexoes.remove(socket);
        socket->deleteLater();
    });
}

std::optional<PedidoHttp> ServidorTeste::separar(QByteArray& buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    PedidoHttp pedido;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    pedido.verb = first.value(0);
    pedido.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            pedido.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = pedido.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return std::nullopt;
    pedido.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    return pedido;
}

void ServidorTeste::ler(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    while (std::optional<PedidoHttp> pedido = separar(buffer)) {
        pedido->conexao = m_conexoes.value(socket);
        const RespostaHttp resposta = atender(*pedido);
        m_pedidos.append(*pedido);
        if (resposta.silent)
            return;
        escrever(socket, resposta);
        if (resposta.withoutLength || resposta.raw)
            return;
    }
}

QByteArray ServidorTeste::responder(const QByteArray& bytes)
{
    QByteArray buffer = bytes;
    std::optional<PedidoHttp> pedido = separar(buffer);
    if (!pedido)
        return {};
    const RespostaHttp resposta = atender(*pedido);
    m_pedidos.append(*pedido);
    return serializar(resposta);
}

RespostaHttp ServidorTeste::atender(PedidoHttp& pedido)
{
    if (!m_autorizacao.isEmpty() && pedido.headers.value("authorization") != m_autorizacao) {
        RespostaHttp negada(401, "{\"error\":\"Usuário ou senha inválidos\"}");
        negada.headers.append(std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"teste\""));
        return negada;
    }
    if (m_bruto)
        return m_bruto(pedido);

    RespostaHttp resposta;
    if (!m_sessao.isEmpty())
        resposta.headers.append({"Pragma", "dssession=" + m_sessao + ",dssessionexpires=1200000"});
    try {
        if (!pedido.path.startsWith(kPrefixo))
            falha(QStringLiteral("Caminho fora do servidor: %1").arg(QString::fromLatin1(pedido.path)));
        const QList<QByteArray> partes = pedido.path.mid(kPrefixo.size()).split('/');
        if (partes.size() < 2)
            falha(QStringLiteral("Caminho sem classe e método: %1").arg(QString::fromLatin1(pedido.path)));
        const QString classe = QUrl::fromPercentEncoding(partes.at(0));
        QString metodo = QUrl::fromPercentEncoding(partes.at(1));
        if (metodo.size() >= 2 && metodo.startsWith(QLatin1Char('"')) && metodo.endsWith(QLatin1Char('"'))) {
            metodo = metodo.mid(1).chopped(1);  // the method by its own name, whatever the verb
        } else if (pedido.verb == "POST") {
            metodo = QStringLiteral("update") + metodo;
        } else if (pedido.verb == "PUT") {
            metodo = QStringLiteral("accept") + metodo;
        } else if (pedido.verb == "DELETE") {
            metodo = QStringLiteral("cancel") + metodo;
        } else if (pedido.verb != "GET") {
            resposta.status = 405;
            falha(QStringLiteral("Verbo HTTP não atendido: %1").arg(QString::fromLatin1(pedido.verb)));
        }
        pedido.classeMetodo = classe + QLatin1Char('.') + metodo;
        const auto registro = m_metodos.constFind(pedido.classeMetodo);
        if (registro == m_metodos.cend())
            falha(QStringLiteral("Método desconhecido: %1").arg(pedido.classeMetodo));

        const std::optional<QByteArray>& tipos = registro->tipos;
        for (qsizetype i = 2; i < partes.size(); ++i) {
            const QString texto = QUrl::fromPercentEncoding(partes.at(i));
            const int ordinal = int(i - 2);
            pedido.entradas.append(tipos ? valorDoCaminho(texto, ordinal < tipos->size() ? tipos->at(ordinal) : 'T', ordinal) : QJsonValue(texto));
        }
        const bool comCorpo = pedido.verb == "POST" || pedido.verb == "PUT";
        if (!pedido.body.isEmpty()) {
            if (!comCorpo)
                falha(QStringLiteral("%1 não leva corpo").arg(QString::fromLatin1(pedido.verb)));
            QJsonParseError erro{};
            const QJsonArray lido = QJsonDocument::fromJson('[' + pedido.body + ']', &erro).array();
            if (erro.error != QJsonParseError::NoError || lido.size() != 1)
                falha(QStringLiteral("Corpo que não é JSON: %1").arg(erro.errorString()));
            const QJsonValue corpo = lido.at(0);
            const QJsonObject objeto = corpo.toObject();
            if (corpo.isObject() && objeto.size() == 1 && objeto.value(QLatin1String("_parameters")).isArray()) {
                for (const QJsonValue& valor : objeto.value(QLatin1String("_parameters")).toArray())
                    pedido.entradas.append(valor);
            } else {
                pedido.entradas.append(corpo);
            }
        }
        if (tipos && pedido.entradas.size() != tipos->size())
            falha(QStringLiteral("%1 recebe %2 parâmetros, vieram %3")
                      .arg(pedido.classeMetodo)
                      .arg(tipos->size())
                      .arg(pedido.entradas.size()));
        const QJsonArray result = registro->handler(pedido.entradas);
        resposta.body = QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact);
    } catch (const std::exception& error) {
        if (resposta.status == 200)
            resposta.status = 500;
        resposta.body = QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(error.what())}})
                            .toJson(QJsonDocument::Compact);
    }
    return resposta;
}

QByteArray ServidorTeste::serializar(const RespostaHttp& resposta)
{
    if (resposta.raw)
        return *resposta.raw;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(resposta.status) + (resposta.status == 200 ? " OK" : " Falha") + "\r\n";
    head += "Content-Type: application/json\r\n";
    for (const auto& [name, value] : resposta.headers)
        head += name + ": " + value + "\r\n";
    if (resposta.withoutLength)
        head += "Connection: close\r\n";
    else
        head += "Content-Length: " + QByteArray::number(resposta.declaredLength.value_or(resposta.body.size())) + "\r\n";
    head += "\r\n";
    return head + resposta.body;
}

void ServidorTeste::escrever(QTcpSocket* socket, const RespostaHttp& resposta)
{
    socket->write(serializar(resposta));
    if ((resposta.raw && !resposta.keepOpen) || resposta.withoutLength) {
        aoFechar(socket, false);  // the client reads every byte, then the close
        socket->disconnectFromHost();
    }
}

}  // namespace Sentinela::Test
