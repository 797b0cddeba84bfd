// The application-server client under a hostile server: every input is one answer (or one
// packet, one object) as the server could send it, and whatever it holds the client must fail
// with an error of the call, never crash, hang or leak.
//
// The first byte chooses what the rest of the input is:
//   0  the body of the answer to a proxy method (the next byte chooses the method, the one after
//      the HTTP status, the instance ownership and whether the body comes as raw content)
//   1  the body of the answer to AS_GetRecords, through TCustomRemoteServer to a data packet
//   2  a data packet's bytes, decoded with small caps
//   3  the JSON of an object, unmarshalled into a registered class and into a generic object
//   4  a variant's JSON and a provider command's parameter list; a JSON text that the strict
//      reader (JsonEstrito.h) takes must be one Qt reads without an error
//   5  the bytes of an HTTP answer as the connection delivers them (the next byte chooses the
//      size of the pieces, the body's limit and whether the server closes at the end): read in
//      those pieces and in one, the framing must come out the same
// The answers of modes 0 and 1 go to the client through TDBXConnection::setTransport: the
// request is built as for the network, the answer read as from it.

#include "HttpResponseParser.h"
#include "JsonEstrito.h"
#include "RemoteServerHttp.h"
#include "TransporteJson.h"
#include "prxBrenta.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLine>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

using namespace Sentinela;
using namespace Sentinela::DataSnap;

// A class of the client's own with properties of the types a sender carries.
class Alvo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int inteiro MEMBER inteiro)
    Q_PROPERTY(qlonglong longo MEMBER longo)
    Q_PROPERTY(double real MEMBER real)
    Q_PROPERTY(bool logico MEMBER logico)
    Q_PROPERTY(QString texto MEMBER texto)
    Q_PROPERTY(QSize tamanho MEMBER tamanho)
    Q_PROPERTY(QRectF area MEMBER area)
    Q_PROPERTY(QLine linha MEMBER linha)
    Q_PROPERTY(Modo modo MEMBER modo)
    Q_PROPERTY(Qt::Alignment alinhamento MEMBER alinhamento)
    Q_PROPERTY(QList<int> colunas MEMBER colunas)
    Q_PROPERTY(QStringList nomes MEMBER nomes)
    Q_PROPERTY(QObject* filho MEMBER filho)
public:
    enum Modo { Resumo, Completo };
    Q_ENUM(Modo)
    int inteiro = 0;
    qlonglong longo = 0;
    double real = 0;
    bool logico = false;
    QString texto;
    QSize tamanho;
    QRectF area;
    QLine linha;
    Modo modo = Resumo;
    Qt::Alignment alinhamento;
    QList<int> colunas;
    QStringList nomes;
    QObject* filho = nullptr;
};

namespace {

QCoreApplication* application = nullptr;

ConnectionSettings settings()
{
    ConnectionSettings s;
    s.port = 1;
    s.timeoutMs = 5000;
    s.maxPacketRows = 20000;
    s.maxPacketCells = 200000;
    s.maxPacketBytes = 32 * 1024 * 1024;
    return s;
}

// Every method of the proxy, called with arguments of each kind.
void callMethod(TdmConexaoServerClient& proxy, int method)
{
    QString text = QStringLiteral("texto");
    QString a = QStringLiteral("a"), b, c = QStringLiteral("c"), d;
    QVariant owner(QStringLiteral("dono"));
    qint32 count = 0;
    TDBXStreamValue stream(QByteArray("fluxo"));
    TDBXStreamValue none;
    QIODevice* device = nullptr;
    QObject* object = nullptr;
    switch (method % TdmConexaoServerClient::MetodoCount) {
    case 0: proxy.DSServerModuleCreate(nullptr); break;
    case 1: proxy.sdsPadraoBeforeOpen(nullptr); break;
    case 2: proxy.DSServerModuleDestroy(nullptr); break;
    case 3: proxy.dspGravaRegistroGetTableName(nullptr, nullptr, text); break;
    case 4: proxy.tmrSessoesTimer(nullptr); break;
    case 5: proxy.SQLConnection1BeforeDisconnect(nullptr); break;
    case 6: proxy.SQLConnectionAfterConnect(nullptr); break;
    case 7: proxy.sdsPadraoAfterOpen(nullptr); break;
    case 8: proxy.sdsConsultaAfterOpen(nullptr); break;
    case 9: proxy.sdsAgendaAfterOpen(nullptr); break;
    case 10: proxy.dspExecutaDMLParamDSAfterExecute(nullptr, owner); break;
    case 11: proxy.cdsPadraoAfterPost(nullptr); break;
    case 12: proxy.cdsPadraoAfterCancel(nullptr); break;
    case 13: proxy.cdsPadraoAfterDelete(nullptr); break;
    case 14: proxy.tmrMemoriaTimer(nullptr); break;
    case 15: proxy.RemoveListaConexao(7); break;
    case 16:
        object = proxy.SQLConnection();
        if (!proxy.InstanceOwner())
            delete object;  // the caller's without instance ownership
        break;
    case 17: proxy.AtribuiConexao(); break;
    case 18: proxy.ConectaBanco(true, a, b, c, d); break;
    case 19: proxy.HabilitaMonitor(true); break;
    case 20:
        proxy.MostraMonitor(text, device);
        if (!proxy.InstanceOwner())
            delete device;
        break;
    case 21: proxy.SetaConexao(nullptr); break;
    case 22: proxy.EmTransacao(); break;
    case 23: proxy.SetMensagemErro(text); break;
    case 24: proxy.IncluiSessaoUsuario(1, text); break;
    case 25: proxy.RemoveSessaoAtiva(); break;
    case 26: proxy.RetornaIDSessaoUsuario(); break;
    case 27: proxy.ExecutaDML(text, false); break;
    case 28:
        proxy.ExecutaDMLParam(object);
        if (!proxy.InstanceOwner())
            delete object;
        break;
    case 29: proxy.ExecutaSQLString(text); break;
    case 30: proxy.ExecutaSQLInteger(text); break;
    case 31: proxy.ExecutaSQLFloat(text); break;
    case 32: proxy.IniciaTransacao(); break;
    case 33: proxy.ComitaTransacao(); break;
    case 34: proxy.RollbackTransacao(); break;
    case 35: proxy.GetMensagemErro(); break;
    case 36: proxy.VerificaAtividadeCliente(); break;
    case 37: proxy.CriadmServer(); break;
    case 38: proxy.FechaSds(text); break;
    case 39: proxy.ApplyUpdatesMem(owner, text, 3, text); break;
    case 40: proxy.RetornaIDBD(); break;
    case 41: proxy.SetChaveSdsConsulta(text); break;
    case 42: proxy.RetornaIDGeralBD(); break;
    case 43: proxy.ExecutaDireto(text); break;
    case 44: proxy.GravaBanco(text); break;
    case 45: proxy.AS_ApplyUpdates(text, owner, 3, count, &stream); break;
    case 46: proxy.AS_GetRecords(text, -1, count, 3, text, &stream, &none); break;
    case 47: proxy.AS_DataRequest(text, owner); break;
    case 48: proxy.AS_GetProviderNames(); break;
    case 49: proxy.AS_GetParams(text, &stream); break;
    case 50: proxy.AS_RowRequest(text, owner, 2, &stream); break;
    case 51: proxy.AS_Execute(text, text, &stream, &none); break;
    }
}

int statusOf(std::uint8_t byte)
{
    static const int statuses[] = {200, 200, 200, 500, 401, 404, 302, 503};
    return statuses[byte % 8];
}

TDBXConnection::Answer answer(int status, QByteArray contentType, QByteArray body, QByteArray pragma)
{
    TDBXConnection::Answer made;
    made.httpStatus = status;
    made.reason = "Resposta";
    made.contentType = std::move(contentType);
    made.body = std::move(body);
    made.pragma = std::move(pragma);
    made.location = "http://127.0.0.1:1/outro";
    return made;
}

void answerProxy(const QByteArray& input)
{
    if (input.size() < 2)
        return;
    const int method = static_cast<std::uint8_t>(input[0]);
    const std::uint8_t flags = static_cast<std::uint8_t>(input[1]);
    TDBXConnection connection(settings());
    const QByteArray body = input.mid(2);
    connection.setTransport([&](const TDBXConnection::Request&) {
        // Bit 0x40: the body as raw content (a stream result's platform form).
        return answer(statusOf(flags), (flags & 0x40) ? "application/octet-stream" : "application/json", body,
                      "dssession=1.2.3,dssessionexpires=1200000");
    });
    TdmConexaoServerClient proxy(&connection, flags & 0x80);
    for (int round = 0; round < 2; ++round) {  // the second frees what the first handed over
        try {
            callMethod(proxy, method);
        } catch (const Db::DbError&) {
        }
    }
}

void answerRemoteServer(const QByteArray& body)
{
    TDBXConnection connection(settings());
    connection.setTransport([&](const TDBXConnection::Request&) {
        return answer(200, "application/json", body, {});
    });
    TCustomRemoteServer remote(connection);
    try {
        remote.runProviderCommand(QStringLiteral("dspAux"), QStringLiteral("select 1"),
                                  {{QStringLiteral("A"), 1LL}, {QStringLiteral("B"), QStringLiteral("b")}});
    } catch (const Db::DbError&) {
    }
    try {
        remote.providerNames();
    } catch (const Db::DbError&) {
    }
}

void decodePacket(const QByteArray& bytes)
{
    PacketLimits limits;
    limits.maxRows = 20000;
    limits.maxCells = 200000;
    limits.maxBytes = 32 * 1024 * 1024;
    try {
        const Db::DataPacket packet = dataPacketFromBytes(bytes, limits);
        dataPacketToBytes(packet);  // what came in goes out again
    } catch (const Db::DbError&) {
    }
}

QJsonValue parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonArray wrapped = QJsonDocument::fromJson('[' + bytes + ']', &error).array();
    return error.error == QJsonParseError::NoError && wrapped.size() == 1 ? wrapped.at(0) : QJsonValue();
}

void unmarshalObject(const QByteArray& bytes)
{
    const QJsonValue json = parse(bytes);
    for (const bool registered : {true, false}) {
        QJsonValue value = json;
        if (registered && value.isObject()) {
            QJsonObject object = value.toObject();
            object.insert(QStringLiteral("type"), QStringLiteral("Alvo"));
            value = object;
        }
        try {
            TJSONUnMarshal unmarshal;
            const std::unique_ptr<QObject> object = unmarshal.unmarshal(value);
            TJSONMarshal marshal;
            marshal.marshal(object.get());  // and out again
        } catch (const Db::DbError&) {
        }
    }
}

void variantAndParams(const QByteArray& bytes)
{
    // The strict reader and Qt's agree: a document it takes Qt reads without an error, and
    // anything Qt refuses it refuses too.
    if (bytes.startsWith('{') || bytes.startsWith('[')) {
        QJsonParseError error{};
        QJsonDocument::fromJson(bytes, &error);
        if (!strictJsonFault(bytes, 256) && error.error != QJsonParseError::NoError)
            __builtin_trap();
    }
    try {
        variantToJson(variantFromJson(parse(bytes)));
    } catch (const Db::DbError&) {
    }
    try {
        paramsFromBytes(bytes);
    } catch (const Db::DbError&) {
    }
}

struct Framed {
    HttpResponseParser::State state;
    int status;
    QByteArray body;
    QString failure;
    bool reusable;
};

Framed frame(const QByteArray& bytes, qsizetype piece, qint64 maxBody, bool closes)
{
    HttpResponseParser parser(maxBody);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        parser.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
    if (closes)
        parser.finishAtClose();
    return {parser.state(), parser.status(), parser.body(), parser.failure(), parser.connectionReusable()};
}

void httpFraming(const QByteArray& input)
{
    if (input.isEmpty())
        return;
    const auto choice = static_cast<std::uint8_t>(input[0]);
    const QByteArray bytes = input.mid(1);
    const qsizetype piece = 1 + (choice & 0x0f) * (choice & 0x0f);  // 1 to 226 bytes
    const qint64 maxBody = (choice & 0x40) ? 64 : 1 << 20;
    const bool closes = choice & 0x80;
    const Framed inPieces = frame(bytes, piece, maxBody, closes);
    const Framed whole = frame(bytes, std::max<qsizetype>(1, bytes.size()), maxBody, closes);
    if (inPieces.state != whole.state || inPieces.status != whole.status || inPieces.failure != whole.failure
        || inPieces.reusable != whole.reusable)
        __builtin_trap();
    const bool bodyRead = whole.state == HttpResponseParser::State::Complete || whole.state == HttpResponseParser::State::Incomplete
                          || whole.state == HttpResponseParser::State::Reading;
    if (bodyRead && inPieces.body != whole.body)
        __builtin_trap();
    if (whole.body.size() > maxBody)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    application = new QCoreApplication(*argc, *argv);
    TJSONUnMarshal::registerType<Alvo>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 6) {
    case 0: answerProxy(input); break;
    case 1: answerRemoteServer(input); break;
    case 2: decodePacket(input); break;
    case 3: unmarshalObject(input); break;
    case 4: variantAndParams(input); break;
    case 5: httpFraming(input); break;
    }
    return 0;
}

#include "appserver_fuzz.moc"
