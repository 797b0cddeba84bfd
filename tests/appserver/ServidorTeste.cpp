#include "ServidorTeste.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpSocket>

#include <stdexcept>

namespace Sentinela::Test {

QJsonArray PedidoHttp::parameters() const
{
    return QJsonDocument::fromJson(body).object().value(QLatin1String("_parameters")).toArray();
}

ServidorTeste::ServidorTeste(QObject* parent) : QTcpServer(parent) {}

ServidorTeste::~ServidorTeste() = default;

bool ServidorTeste::iniciar()
{
    return listen(QHostAddress::LocalHost, 0);
}

void ServidorTeste::metodo(const QString& classeMetodo, Metodo handler)
{
    m_metodos.insert(classeMetodo, std::move(handler));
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
    const QByteArray suffix = '/' + classeMetodo.toUtf8().replace('.', '/');
    for (auto it = m_pedidos.crbegin(); it != m_pedidos.crend(); ++it)
        if (it->path.endsWith(suffix))
            return it->parameters();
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
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ler(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
}

void ServidorTeste::ler(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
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
            return;
        pedido.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_pedidos.append(pedido);
        const RespostaHttp resposta = atender(pedido);
        if (resposta.silent)
            return;
        escrever(socket, resposta);
        if (resposta.withoutLength || resposta.raw)
            return;
    }
}

RespostaHttp ServidorTeste::atender(const PedidoHttp& pedido)
{
    if (!m_autorizacao.isEmpty() && pedido.headers.value("authorization") != m_autorizacao)
    {
        RespostaHttp negada(401, "{\"error\":\"Usuário ou senha inválidos\"}");
        negada.headers.append(std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"teste\""));
        return negada;
    }
    if (m_bruto)
        return m_bruto(pedido);

    RespostaHttp resposta;
    if (!m_sessao.isEmpty())
        resposta.headers.append({"Pragma", "dssession=" + m_sessao});
    const QByteArray prefix = "/datasnap/rest/";
    const QList<QByteArray> parts = pedido.path.mid(prefix.size()).split('/');
    const QString classeMetodo = QString::fromUtf8(parts.value(0) + '.' + parts.value(1));
    const auto handler = m_metodos.constFind(classeMetodo);
    try {
        if (pedido.verb != "POST" || !pedido.path.startsWith(prefix) || parts.size() != 2
            || handler == m_metodos.cend())
            throw std::runtime_error(("Método desconhecido: " + classeMetodo).toStdString());
        const QJsonArray result = (*handler)(pedido.parameters());
        resposta.body = QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact);
    } catch (const std::exception& error) {
        resposta.status = 500;
        resposta.body = QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(error.what())}})
                            .toJson(QJsonDocument::Compact);
    }
    return resposta;
}

void ServidorTeste::escrever(QTcpSocket* socket, const RespostaHttp& resposta)
{
    if (resposta.raw) {
        socket->write(*resposta.raw);
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(resposta.status) + (resposta.status == 200 ? " OK" : " Falha") + "\r\n";
    head += "Content-Type: application/json\r\n";
    for (const auto& [name, value] : resposta.headers)
        head += name + ": " + value + "\r\n";
    if (resposta.withoutLength)
        head += "Connection: close\r\n";
    else
        head += "Content-Length: " + QByteArray::number(resposta.declaredLength.value_or(resposta.body.size())) + "\r\n";
    head += "\r\n";
    socket->write(head);
    socket->write(resposta.body);
    if (resposta.withoutLength)
        socket->disconnectFromHost();
}

}  // namespace Sentinela::Test
