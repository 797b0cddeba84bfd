#pragma once
// A small HTTP proxy for the tests, on loopback, of the kind a company network puts between a
// program and the outside: a request in absolute form ("GET http://host:port/path HTTP/1.1") is
// sent on to the server, a CONNECT opens a tunnel (for TLS). Whatever host name the client
// names, the proxy connects to 127.0.0.1 at the port named: a test can use a name that only the
// proxy "resolves", so that a call that works has gone through it.
//
// With credentials required, a request without the right "Proxy-Authorization: Basic ..." gets
// 407 with "Proxy-Authenticate". Every request line and its Proxy-Authorization are recorded.
// After the first request of a connection the bytes are passed on both ways as they come (the
// client's later requests on the connection go to the same server). It runs on the test's
// thread, served by the client's local event loop.

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

namespace Sentinela::Test {

class ProxyTeste : public QTcpServer {
    Q_OBJECT
public:
    struct Pedido {
        QByteArray linha;          // the request line
        QByteArray autorizacao;    // its Proxy-Authorization, as sent
    };

    explicit ProxyTeste(QObject* parent = nullptr);
    bool iniciar();  // listens on 127.0.0.1 at a free port
    quint16 porta() const { return serverPort(); }
    void exigirUsuario(const QByteArray& usuario, const QByteArray& senha);
    const QList<Pedido>& pedidos() const { return m_pedidos; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void ler(QTcpSocket* cliente);

    QByteArray m_autorizacao;
    QList<Pedido> m_pedidos;
};

}  // namespace Sentinela::Test
