#pragma once
// A small application server for the tests, on loopback: an HTTP/1.1 server over QTcpServer
// that answers server-method calls (POST <prefix>/<Class>/<Method> with {"_parameters":[...]})
// through handlers registered per method, and records every request. It runs on the test's
// thread: the client's call waits in a local event loop that also serves this server.
//
// Handlers return the "result" list, or throw std::runtime_error whose text becomes
// {"error":"..."}. A raw handler can answer anything at all (bad JSON, a huge body, nothing).

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace Sentinela::Test {

struct PedidoHttp {
    QByteArray verb;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QJsonArray parameters() const;  // the "_parameters" of the body
};

struct RespostaHttp {
    RespostaHttp(int status_ = 200, QByteArray body_ = {}) : status(status_), body(std::move(body_)) {}
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool silent = false;               // accept the request and never answer
    bool withoutLength = false;        // no Content-Length: the body ends when the connection closes
    std::optional<qint64> declaredLength;  // a Content-Length other than the body's
    // Exactly these bytes, head and all, then the connection is closed.
    std::optional<QByteArray> raw;

    static RespostaHttp bruta(QByteArray bytes)
    {
        RespostaHttp answer;
        answer.raw = std::move(bytes);
        return answer;
    }
};

class ServidorTeste : public QTcpServer {
    Q_OBJECT
public:
    using Metodo = std::function<QJsonArray(const QJsonArray& parameters)>;
    using Bruto = std::function<RespostaHttp(const PedidoHttp&)>;

    explicit ServidorTeste(QObject* parent = nullptr);
    ~ServidorTeste() override;

    bool iniciar();  // listens on 127.0.0.1 at a free port
    quint16 porta() const { return serverPort(); }

    // Handler for <Class>.<Method>.
    void metodo(const QString& classeMetodo, Metodo handler);
    // Handler that answers every request, before the method handlers.
    void bruto(Bruto handler) { m_bruto = std::move(handler); }
    // Basic authentication required when set.
    void exigirUsuario(const QString& usuario, const QString& senha);
    // Answers over TLS with this certificate and key.
    void usarTls(const QSslCertificate& certificado, const QSslKey& chave);
    // The session id sent in "Pragma: dssession=" on every answer.
    void sessao(const QByteArray& id) { m_sessao = id; }

    const QList<PedidoHttp>& pedidos() const { return m_pedidos; }
    QJsonArray parametrosDe(const QString& classeMetodo) const;  // of the last call

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void ler(QTcpSocket* socket);
    RespostaHttp atender(const PedidoHttp& pedido);
    static void escrever(QTcpSocket* socket, const RespostaHttp& resposta);

    QHash<QString, Metodo> m_metodos;
    Bruto m_bruto;
    QByteArray m_autorizacao;
    QByteArray m_sessao;
    std::optional<std::pair<QSslCertificate, QSslKey>> m_tls;
    QList<PedidoHttp> m_pedidos;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

}  // namespace Sentinela::Test
