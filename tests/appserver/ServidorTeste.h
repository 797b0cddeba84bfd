#pragma once
// A small application server for the tests, on loopback: an HTTP/1.1 server over QTcpServer that
// answers server-method calls in the platform's REST form (docs/appserver.md):
//   <verb> /datasnap/rest/<Class>/<Method>[/<value>]* [body]
// GET calls <Method>, POST "update" + <Method>, PUT "accept" + <Method>, DELETE "cancel" +
// <Method>; a method named in double quotes ("%22Name%22") is called by that name whatever the
// verb. The values of the path come first, percent-decoded ("//" is an empty text); then, for a
// POST or a PUT, the body: a JSON value, or {"_parameters":[...]} for several. The answer is
// {"result":[...]}, or {"error":"..."} with status 500.
//
// A method registered with the types of its inputs reads the values of the path as they are
// typed there (T text, I integer, B Boolean, D double; J a JSON value, which only the body
// carries) and refuses a call with another count of inputs; one registered without them gets
// the path's values as texts. Every request is recorded. It runs on the test's thread: the
// client's call waits in a local event loop that also serves this server.
//
// Handlers return the "result" list, or throw std::runtime_error whose text becomes
// {"error":"..."}. A raw handler can answer anything at all (bad JSON, a huge body, nothing).
//
// Connections stay open for more requests until the client closes them or a raw answer ends.
// When the client closes first, this server answers with a reset, so that the tests' thousands
// of short connections leave no TIME_WAIT behind (a client is the side that waits).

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
    QByteArray path;                        // as sent, percent-encoded
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    int conexao = 0;  // the connection it came on, counted from 1
    QString classeMetodo;  // the server method it called ("Class.Method"), empty when none
    QJsonArray entradas;   // its input values: the path's, then the body's
};

struct RespostaHttp {
    RespostaHttp(int status_ = 200, QByteArray body_ = {}) : status(status_), body(std::move(body_)) {}
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool silent = false;               // accept the request and never answer
    bool withoutLength = false;        // no Content-Length: the body ends when the connection closes
    std::optional<qint64> declaredLength;  // a Content-Length other than the body's
    // Exactly these bytes, head and all, then the connection is closed unless keepOpen.
    std::optional<QByteArray> raw;
    bool keepOpen = false;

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

    // Handler for <Class>.<Method>, with the types of its inputs ("TIB", see above) or without.
    void metodo(const QString& classeMetodo, Metodo handler);
    void metodo(const QString& classeMetodo, const QByteArray& tipos, Metodo handler);
    // Handler that answers every request, before the method handlers.
    void bruto(Bruto handler) { m_bruto = std::move(handler); }
    // Basic authentication required when set.
    void exigirUsuario(const QString& usuario, const QString& senha);
    // Answers over TLS with this certificate and key.
    void usarTls(const QSslCertificate& certificado, const QSslKey& chave);
    // The session id sent in "Pragma: dssession=<id>,dssessionexpires=<ms>" on every answer.
    void sessao(const QByteArray& id) { m_sessao = id; }

    const QList<PedidoHttp>& pedidos() const { return m_pedidos; }
    QJsonArray parametrosDe(const QString& classeMetodo) const;  // the inputs of its last call

    // Answers one request given whole (head and body) as this server would, without a socket.
    QByteArray responder(const QByteArray& pedido);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Registro {
        Metodo handler;
        std::optional<QByteArray> tipos;
    };
    void ler(QTcpSocket* socket);
    // A whole request from the front of the buffer, taken off it; none while it is incomplete.
    static std::optional<PedidoHttp> separar(QByteArray& buffer);
    RespostaHttp atender(PedidoHttp& pedido);
    static QByteArray serializar(const RespostaHttp& resposta);
    static void escrever(QTcpSocket* socket, const RespostaHttp& resposta);

    QHash<QString, Registro> m_metodos;
    Bruto m_bruto;
    QByteArray m_autorizacao;
    QByteArray m_sessao;
    std::optional<std::pair<QSslCertificate, QSslKey>> m_tls;
    QList<PedidoHttp> m_pedidos;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, int> m_conexoes;
    int m_ultimaConexao = 0;
};

}  // namespace Sentinela::Test
