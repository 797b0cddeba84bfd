#pragma once
// The server-method client of the application server: a connection that creates commands,
// and commands that call one server method ("TdmConexaoServer.ConectaBanco") with parameters
// by ordinal, each of a kind and a direction.
//
// On the wire a call follows the application-server platform's REST protocol (the forms and
// where each comes from: docs/appserver.md). The input parameters, in ordinal order, go in the
// path of <prefix>/<Class>/<Method>/<value>/... while they have a plain form (text, number,
// Boolean; "//" is an empty text); from the first with a JSON object or array form on (object,
// dataset, stream, variant) they go in the body: the value alone, or several as
// {"_parameters":[...]}. A call without a body is a GET of the method's name; one with a body a
// POST naming the method in double quotes (a POST of a plain name calls "update" + the name).
// The prefix is "/datasnap/rest" unless configured. The server answers {"result":[...]}: the
// in-out and out parameters in ordinal order, then the result when the method has one; or
// {"error":"..."}. Its session ("Pragma: dssession=<id>,dssessionexpires=<ms>") is sent back on
// later calls until it expires: after that many milliseconds without a call, or when the server
// says it has ended ("Session has expired"); a call the server refused for its session alone
// is sent once more, without it. Objects travel in the form of TJSONMarshal, datasets as data
// packets, streams as arrays of their bytes (0 to 255) or, for the one stream a method returns,
// as the raw content of the answer, written to a temporary file as it comes. Every text of an
// answer is read by the rules of JsonEstrito.h (exact numbers, no lone surrogate, no key
// twice), or the answer is refused naming where it broke one.
//
// A call is synchronous: it runs a local event loop on the calling thread until the answer
// has arrived whole, the configured time has passed, or the answer grew beyond its limit. The
// HTTP/1.1 exchange itself, with its exact framing and the one connection kept between calls
// in a row, is HttpClient's. A connection is used from the thread that created it.

#include "ClientDataSet.h"
#include "ProxyRede.h"
#include "TransporteJson.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBuffer;
class QThread;

namespace Sentinela::DataSnap {
class HttpClient;
}

namespace Sentinela::DataSnap {

// The command type of a server-method call.
inline constexpr const char* kDSServerMethod = "DataSnap.ServerMethod";

struct ConnectionSettings {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8080;
    bool useTls = false;
    // Certificates trusted besides the system's (for a server with a private authority).
    QList<QSslCertificate> caCertificates;
    // Basic authentication when a user name is given. A password is sent without TLS (in the
    // clear, on every call) only when allowCredentialsWithoutTls says so: otherwise the
    // connection refuses to be made.
    QString userName;
    QString password;
    bool allowCredentialsWithoutTls = false;
    QString pathPrefix = QStringLiteral("/datasnap/rest");
    // The time of a whole call: sending, waiting, receiving and reading the answer.
    int timeoutMs = 30000;
    qint64 maxAnswerBytes = qint64(64) * 1024 * 1024;
    // A stream sent as the raw content of the answer goes to a temporary file, up to this size.
    qint64 maxStreamBytes = qint64(4) * 1024 * 1024 * 1024;
    // The HTTP proxy: from the environment unless set (ProxyRede.h).
    ProxySettings proxy;
    // What a data packet in an answer may decode to.
    qint64 maxPacketRows = PacketLimits{}.maxRows;
    qint64 maxPacketCells = PacketLimits{}.maxCells;
    qint64 maxPacketBytes = PacketLimits{}.maxBytes;
};

enum class ParamKind { Text, Int32, Boolean, Double, Variant, Object, DataSet, Stream, StreamValue };
enum class ParamDirection { In, InOut, Out, Result };
QString kindName(ParamKind kind);

// A stream value as a caller passes it in and gets it back: bytes, or null.
class TDBXStreamValue {
public:
    TDBXStreamValue() = default;
    explicit TDBXStreamValue(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool isNull() const noexcept { return !m_bytes.has_value(); }
    QByteArray bytes() const { return m_bytes.value_or(QByteArray()); }
    void setBytes(QByteArray bytes) { m_bytes = std::move(bytes); }
    void setNull() noexcept { m_bytes.reset(); }

private:
    std::optional<QByteArray> m_bytes;
};

// Reads a dataset for sending: its fields and all its visible rows.
class TDBXReader {
public:
    virtual ~TDBXReader() = default;
    virtual Db::DataPacket read() = 0;
};

// A reader over a client dataset; with ownership it frees the dataset when it goes.
class TDataSetReader : public TDBXReader {
public:
    TDataSetReader(Db::ClientDataSet* dataSet, bool instanceOwner);
    ~TDataSetReader() override;
    TDataSetReader(const TDataSetReader&) = delete;
    TDataSetReader& operator=(const TDataSetReader&) = delete;
    Db::DataPacket read() override;

private:
    QPointer<Db::ClientDataSet> m_dataSet;  // a dataset freed elsewhere reads as none
    bool m_owner;
};

class TDBXCommand;
class TDBXConnection;

// One parameter of a command. Setters and getters must match its kind (InvalidOperationError
// otherwise); after an execution the getters of in-out, out and result parameters read the
// server's answer.
class TDBXParameter {
public:
    TDBXParameter(QString name, ParamKind kind, ParamDirection direction);
    ~TDBXParameter();
    TDBXParameter(TDBXParameter&&) noexcept;
    TDBXParameter& operator=(TDBXParameter&&) noexcept;

    const QString& name() const noexcept { return m_name; }
    ParamKind kind() const noexcept { return m_kind; }
    ParamDirection direction() const noexcept { return m_direction; }
    bool sent() const noexcept { return m_direction == ParamDirection::In || m_direction == ParamDirection::InOut; }
    bool received() const noexcept { return m_direction != ParamDirection::In; }

    void setNull();
    bool isNull() const;
    void setWideString(const QString& value);
    QString getWideString() const;
    void setInt32(qint32 value);
    qint32 getInt32() const;
    void setBoolean(bool value);
    bool getBoolean() const;
    void setDouble(double value);
    double getDouble() const;
    void setVariant(const QVariant& value);
    QVariant getVariant() const;
    // Objects: the JSON of the marshaller, or null.
    void setJSONValue(const QJsonValue& value);
    QJsonValue getJSONValue() const;
    // Datasets: the parameter owns the reader until it is set again or the command goes.
    void setDBXReader(std::unique_ptr<TDBXReader> reader);
    // Stream values.
    void setStream(const TDBXStreamValue& value);
    TDBXStreamValue getStreamValue() const;
    // Streams: the bytes as a device positioned at its start (a buffer, or the temporary file a
    // stream sent as the answer's content went to, which is handed out once), or null. With
    // instance ownership the command keeps the device and frees it at its next execution or
    // when it goes; without, the caller owns it.
    QIODevice* getStream(bool instanceOwner);

private:
    friend class TDBXCommand;
    void requireKind(ParamKind kind, const char* operation) const;
    QJsonValue wireValue() const;                // what is sent in the body
    std::optional<QByteArray> pathSegment() const;  // the value in the path, when it has a plain form
    // Throws TransportError; a variant comes back decoded.
    std::optional<QVariant> checkAnswer(const QJsonValue& value, const QString& where) const;
    void releaseExecutionObjects();

    QString m_name;
    ParamKind m_kind;
    ParamDirection m_direction;
    QJsonValue m_value = QJsonValue::Null;
    std::optional<QVariant> m_variant;  // a variant answer, decoded once when it was checked
    std::unique_ptr<TDBXReader> m_reader;
    std::unique_ptr<QIODevice> m_rawStream;    // a stream that came as the answer's content
    std::unique_ptr<QIODevice> m_ownedStream;  // a stream handed out with instance ownership
};

// The thread an object was made on, told apart from any other thread, also from one that
// comes later with the same system id; whether that thread has ended. Any thread may ask.
class OwnerThread {
public:
    OwnerThread();  // the calling thread
    bool isCurrent() const;
    bool hasEnded() const;

private:
    QPointer<QThread> m_thread;  // null once an adopted thread has gone
    const QThread* m_address;
    Qt::HANDLE m_id;
};

// The link to one application server. It is used (its calls made, its commands executed, the
// link freed) on the thread that made it; a call from another thread fails with
// TransportError and touches nothing.
class TDBXConnection {
public:
    // Throws InvalidOperationError for a host that is no host name or address, and for a
    // password without TLS that the settings do not allow.
    explicit TDBXConnection(ConnectionSettings settings);
    ~TDBXConnection();
    TDBXConnection(const TDBXConnection&) = delete;
    TDBXConnection& operator=(const TDBXConnection&) = delete;

    const ConnectionSettings& settings() const noexcept { return m_settings; }
    const OwnerThread& ownerThread() const noexcept { return m_owner; }
    bool onOwnerThread() const;
    // Throws TransportError on any other thread than the one that made the connection.
    void requireOwnerThread() const;
    std::unique_ptr<TDBXCommand> createCommand();
    int commandsCreated() const noexcept { return m_commandsCreated; }
    // The session the server gave (its "Pragma: dssession=" header); sent back on later calls
    // while it has not expired.
    const QByteArray& sessionId() const noexcept { return m_sessionId; }
    void forgetSession();
    // The proxy of the later calls (the connection kept so far is let go).
    void setProxy(const ProxySettings& proxy);

    // One server-method call as it goes on the wire: the values in the path, already
    // percent-encoded, and the body when there is one.
    struct Request {
        QString className;
        QString methodName;
        QList<QByteArray> pathValues;
        bool hasBody = false;
        QByteArray body;
        // The method returns one stream, which the server may send as the answer's content.
        bool streamAnswer = false;
    };
    struct Answer {
        int httpStatus = 0;
        QByteArray reason;       // the status line's reason phrase
        QByteArray contentType;
        QByteArray body;
        QByteArray pragma;       // the Pragma header, which carries the session
        QByteArray location;     // the Location header of a redirect
        // The content of a 200 answer that is not JSON, to a call with streamAnswer: the
        // stream, at its start (the body is then empty).
        std::unique_ptr<QIODevice> stream;
        bool sentSession = false;  // the call carried a session id
    };
    // Something that answers calls in place of the network (the fuzz harness answers with its
    // input): it gets each call as it would go on the wire.
    using Transport = std::function<Answer(const Request& request)>;
    // Replaces the network for every later call; an empty one gives the network back.
    void setTransport(Transport transport) { m_transport = std::move(transport); }
    // One call, answered before the deadline: a GET of <prefix>/<Class>/<Method>/<values...>,
    // or with a body a POST of <prefix>/<Class>/"<Method>"/<values...>. Throws TransportError for
    // a network failure, a time-out, an answer cut off or not framed as HTTP/1.1 says, or one
    // over the size limit.
    Answer call(const Request& request, const QDeadlineTimer& deadline);
    // The error of a call whose time is up.
    [[noreturn]] void timeUp(const QString& where) const;

private:
    ConnectionSettings m_settings;
    OwnerThread m_owner;
    void takeSession(const QByteArray& pragma);

    std::unique_ptr<HttpClient> m_http;  // made by the first call over the network
    std::optional<ProxyEndpoint> m_proxy;  // the proxy m_http goes through
    Transport m_transport;
    QByteArray m_sessionId;
    qint64 m_sessionIdleMs = 0;  // 0: the session does not expire on its own
    QDeadlineTimer m_sessionExpiry{QDeadlineTimer::Forever};
    int m_commandsCreated = 0;
};

// Whether a text is a host a link can go to: a name or an address, nothing else.
bool isHostName(const QString& host);

class TDBXCommand {
public:
    explicit TDBXCommand(TDBXConnection& connection);
    ~TDBXCommand();
    TDBXCommand(const TDBXCommand&) = delete;
    TDBXCommand& operator=(const TDBXCommand&) = delete;

    void setCommandType(const QString& type);
    const QString& commandType() const noexcept { return m_type; }
    // "Class.Method"
    void setText(const QString& text);
    const QString& text() const noexcept { return m_text; }

    // Declares the next parameter of the server method; a result comes last. Only before
    // preparation.
    TDBXParameter& addParameter(ParamKind kind, ParamDirection direction, const QString& name = {});
    // Checks the type, the text and the parameter list. Throws InvalidOperationError.
    void prepare();
    bool prepared() const noexcept { return m_prepared; }
    int prepareCount() const noexcept { return m_prepareCount; }

    int parameterCount() const noexcept { return int(m_parameters.size()); }
    // By ordinal, from 0; the result has the ordinal after the last parameter.
    TDBXParameter& parameter(int ordinal);

    // Sends the call and takes in the answer; prepares first when needed. Objects handed to
    // freeOnExecute and streams taken with ownership from the previous execution are freed
    // first. Throws ServerMethodError with the server's message, TransportError otherwise.
    void execute();
    // An object from a result that the command frees at its next execution or when it goes.
    void freeOnExecute(std::unique_ptr<QObject> object);
    // Until when the last execution may take: its time limit counts from its start and covers
    // reading the answer too (a caller decoding a packet from a result keeps to it).
    const QDeadlineTimer& deadline() const noexcept { return m_deadline; }

private:
    TDBXConnection::Request request() const;
    // The answer's values into the received parameters; throws as execute() says.
    void takeAnswer(TDBXConnection::Answer& answer);

    TDBXConnection& m_connection;
    QString m_type;
    QString m_text;
    QString m_className;
    QString m_methodName;
    std::vector<TDBXParameter> m_parameters;
    // Guarded: an object handed back in as an argument may have been freed by the proxy since.
    std::vector<QPointer<QObject>> m_freeOnExecute;
    void freeHeldObjects();
    bool m_prepared = false;
    int m_prepareCount = 0;
    QDeadlineTimer m_deadline;
};

// The base of server-method client proxies: the connection (not owned) and the
// instance-owner flag that decides who frees the objects and streams of a call.
class TDSAdminClient {
public:
    explicit TDSAdminClient(TDBXConnection* ADBXConnection);
    TDSAdminClient(TDBXConnection* ADBXConnection, bool AInstanceOwner);
    virtual ~TDSAdminClient();
    TDSAdminClient(const TDSAdminClient&) = delete;
    TDSAdminClient& operator=(const TDSAdminClient&) = delete;

    TDBXConnection& DBXConnection() const noexcept { return *FDBXConnection; }
    bool InstanceOwner() const noexcept { return FInstanceOwner; }

protected:
    TDBXConnection* FDBXConnection;
    bool FInstanceOwner;
};

}  // namespace Sentinela::DataSnap
