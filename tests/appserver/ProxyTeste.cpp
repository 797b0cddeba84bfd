#include "ProxyTeste.h"

#include <QTcpSocket>
#include <QUrl>

namespace Sentinela::Test {

namespace {

void responder(QTcpSocket* cliente, const QByteArray& status, const QByteArray& campos = {})
{
    cliente->write("HTTP/1.1 " + status + "\r\n" + campos + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    cliente->disconnectFromHost();
}

}  // namespace

ProxyTeste::ProxyTeste(QObject* parent) : QTcpServer(parent) {}

bool ProxyTeste::iniciar()
{
    return listen(QHostAddress::LocalHost, 0);
}

void ProxyTeste::exigirUsuario(const QByteArray& usuario, const QByteArray& senha)
{
    m_autorizacao = "Basic " + (usuario + ':' + senha).toBase64();
}

void ProxyTeste::incomingConnection(qintptr descriptor)
{
    auto* cliente = new QTcpSocket(this);
    cliente->setSocketDescriptor(descriptor);
    connect(cliente, &QTcpSocket::readyRead, this, [this, cliente] { ler(cliente); });
    connect(cliente, &QTcpSocket::disconnected, cliente, &QObject::deleteLater);
}

void ProxyTeste::ler(QTcpSocket* cliente)
{
    if (cliente->property("tunel").toBool())
        return;  // the tunnel's own handler passes the bytes on
    QByteArray buffer = cliente->property("buffer").toByteArray() + cliente->readAll();
    const qsizetype fim = buffer.indexOf("\r\n\r\n");
    if (fim < 0) {
        cliente->setProperty("buffer", buffer);
        return;
    }
    const QList<QByteArray> linhas = buffer.left(fim).split('\n');
    Pedido pedido;
    pedido.linha = linhas.value(0).trimmed();
    QByteArray cabecalho;  // the request's head as it goes to the server
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray linha = linhas[i].trimmed();
        if (linha.toLower().startsWith("proxy-authorization:"))
            pedido.autorizacao = linha.mid(linha.indexOf(':') + 1).trimmed();
        else
            cabecalho += linha + "\r\n";
    }
    m_pedidos.append(pedido);
    if (!m_autorizacao.isEmpty() && pedido.autorizacao != m_autorizacao) {
        responder(cliente, "407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"empresa\"\r\n");
        return;
    }
    const QList<QByteArray> partes = pedido.linha.split(' ');
    const bool tunel = partes.value(0) == "CONNECT";
    QByteArray inicio;  // what the server gets first
    quint16 porta = 0;
    if (tunel) {
        porta = quint16(partes.value(1).mid(partes.value(1).lastIndexOf(':') + 1).toUInt());
    } else {
        const QUrl alvo(QString::fromLatin1(partes.value(1)));
        if (!alvo.isValid() || alvo.scheme() != QLatin1String("http")) {
            responder(cliente, "400 Bad Request");
            return;
        }
        porta = quint16(alvo.port(80));
        inicio = partes.value(0) + ' ' + alvo.path(QUrl::FullyEncoded).toLatin1() + ' ' + partes.value(2) + "\r\n" + cabecalho
                 + "\r\n" + buffer.mid(fim + 4);
    }
    cliente->setProperty("tunel", true);
    auto* servidor = new QTcpSocket(cliente);
    connect(servidor, &QTcpSocket::connected, cliente, [cliente, servidor, tunel, inicio, resto = buffer.mid(fim + 4)] {
        if (tunel) {
            cliente->write("HTTP/1.1 200 Connection established\r\n\r\n");
            if (!resto.isEmpty())
                servidor->write(resto);
        } else {
            servidor->write(inicio);
        }
        connect(cliente, &QTcpSocket::readyRead, servidor, [cliente, servidor] { servidor->write(cliente->readAll()); });
        if (cliente->bytesAvailable() > 0)
            servidor->write(cliente->readAll());
    });
    connect(servidor, &QTcpSocket::readyRead, cliente, [cliente, servidor] { cliente->write(servidor->readAll()); });
    connect(servidor, &QTcpSocket::disconnected, cliente, [cliente, servidor] {
        cliente->write(servidor->readAll());
        cliente->disconnectFromHost();
    });
    connect(servidor, &QTcpSocket::errorOccurred, cliente, [cliente, tunel](QAbstractSocket::SocketError) {
        if (cliente->state() == QAbstractSocket::ConnectedState && tunel)
            responder(cliente, "502 Bad Gateway");
    });
    connect(cliente, &QTcpSocket::disconnected, servidor, [servidor] { servidor->disconnectFromHost(); });
    servidor->connectToHost(QHostAddress::LocalHost, porta);
}

}  // namespace Sentinela::Test
