// TdmConexaoServerClient against the loopback application server: every kind of parameter
// in both directions and what travels on the wire, the ownership of objects, datasets and
// streams, every one of the 52 methods wired to its own command with its own parameters,
// server errors reaching the caller unchanged, bad answers, time-outs, authentication, TLS
// and the session.

#include "HttpClient.h"
#include "ServidorTeste.h"
#include "prxBrenta.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QKeySequence>
#include <QLine>
#include <QLocale>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <stdexcept>
#include <thread>

using namespace Sentinela::DataSnap;
using Sentinela::Db::ClientDataSet;
using Sentinela::Test::PedidoHttp;
using Sentinela::Test::RespostaHttp;
Q_DECLARE_METATYPE(RespostaHttp)
using Sentinela::Test::ServidorTeste;

// An object of the client's own with a class registered for unmarshalling.
class ConexaoTeste : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString driver MEMBER driver)
    Q_PROPERTY(int porta MEMBER porta)
public:
    QString driver;
    int porta = 0;
};

// A sender of the kind a window or a timer is: properties of every sort of type.
class Painel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSize tamanho MEMBER tamanho)
    Q_PROPERTY(QRect area MEMBER area)
    Q_PROPERTY(QPointF ancora MEMBER ancora)
    Q_PROPERTY(QLineF guia MEMBER guia)
    Q_PROPERTY(Qt::Alignment alinhamento MEMBER alinhamento)
    Q_PROPERTY(Modo modo MEMBER modo)
    Q_PROPERTY(QFont fonte MEMBER fonte)
    Q_PROPERTY(QColor cor MEMBER cor)
    Q_PROPERTY(QKeySequence atalho MEMBER atalho)
    Q_PROPERTY(QUrl endereco MEMBER endereco)
    Q_PROPERTY(QLocale local MEMBER local)
    Q_PROPERTY(QList<int> colunas MEMBER colunas)
    Q_PROPERTY(QPalette paleta MEMBER paleta)
public:
    enum Modo { Resumo, Completo };
    Q_ENUM(Modo)

    QSize tamanho;
    QRect area;
    QPointF ancora;
    QLineF guia;
    Qt::Alignment alinhamento;
    Modo modo = Resumo;
    QFont fonte;
    QColor cor;
    QKeySequence atalho;
    QUrl endereco;
    QLocale local;
    QList<int> colunas;
    QPalette paleta;
};

namespace {

const QString M = QStringLiteral("TdmConexaoServer.");

// Bytes as a variant carries them (Base64 text).
QJsonValue b64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Bytes as a stream travels: the array of their values.
QJsonValue fluxo(const QByteArray& bytes)
{
    QJsonArray values;
    for (const char byte : bytes)
        values.append(int(static_cast<unsigned char>(byte)));
    return values;
}

QByteArray deFluxo(const QJsonValue& json)
{
    QByteArray bytes;
    for (const QJsonValue& value : json.toArray())
        bytes.append(char(value.toInt()));
    return bytes;
}

// The types of a method's inputs as the loopback server reads them from the path.
QByteArray tiposDe(const QString& method)
{
    for (const auto& desc : TdmConexaoServerClient::methods()) {
        if (method != QLatin1String(desc.name))
            continue;
        QByteArray types;
        for (const auto& param : desc.params) {
            if (param.direction != ParamDirection::In && param.direction != ParamDirection::InOut)
                continue;
            switch (param.kind) {
            case ParamKind::Text: types += 'T'; break;
            case ParamKind::Int32: types += 'I'; break;
            case ParamKind::Boolean: types += 'B'; break;
            case ParamKind::Double: types += 'D'; break;
            default: types += 'J'; break;
            }
        }
        return types;
    }
    return {};
}

}  // namespace

class TestProxy : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServidorTeste> server;
    std::unique_ptr<TDBXConnection> connection;
    std::unique_ptr<TdmConexaoServerClient> proxy;

    // A handler for a server method of the module, reading its inputs by their types.
    void metodo(const QString& name, ServidorTeste::Metodo handler)
    {
        server->metodo(M + name, tiposDe(name), std::move(handler));
    }

    ConnectionSettings settings() const
    {
        ConnectionSettings s;
        s.port = server->porta();
        s.timeoutMs = 5000;
        return s;
    }
    void connectProxy(bool instanceOwner = true, ConnectionSettings s = {})
    {
        proxy.reset();
        if (s.port == 8080)
            s = settings();
        connection = std::make_unique<TDBXConnection>(s);
        proxy = std::make_unique<TdmConexaoServerClient>(connection.get(), instanceOwner);
    }

private slots:
    void initTestCase()
    {
        TJSONUnMarshal::registerType<ConexaoTeste>();
        TJSONUnMarshal::registerType<Painel>();
    }

    void init()
    {
        server = std::make_unique<ServidorTeste>();
        QVERIFY(server->iniciar());
        connectProxy();
    }

    void cleanup()
    {
        proxy.reset();
        connection.reset();
        server.reset();
    }

    void construtorSemConexao()
    {
        QVERIFY_THROWS_EXCEPTION(InvalidOperationError, TdmConexaoServerClient(nullptr));
        QVERIFY_THROWS_EXCEPTION(InvalidOperationError, TdmConexaoServerClient(nullptr, false));
        // The constructor with the connection alone takes instance ownership.
        QVERIFY(TdmConexaoServerClient(connection.get()).InstanceOwner());
        QVERIFY(!TdmConexaoServerClient(connection.get(), false).InstanceOwner());
    }

    void texto()
    {
        QString stored;
        metodo("SetMensagemErro", [&](const QJsonArray& p) {
            stored = p.at(0).toString();
            return QJsonArray{};
        });
        metodo("GetMensagemErro", [&](const QJsonArray& p) {
            if (!p.isEmpty())
                throw std::runtime_error("sem parâmetros");
            return QJsonArray{stored};
        });
        const QString text = QStringLiteral("Execução 'ç' \"aspas\" \\ 日本 \U0001F600\nfim");
        proxy->SetMensagemErro(text);
        QCOMPARE(stored, text);
        QCOMPARE(proxy->GetMensagemErro(), text);
        proxy->SetMensagemErro(QString());
        QCOMPARE(proxy->GetMensagemErro(), QString());
        QCOMPARE(server->pedidos().last().path, QByteArray("/datasnap/rest/TdmConexaoServer/GetMensagemErro"));
        QCOMPARE(server->pedidos().last().verb, QByteArray("GET"));
    }

    void int32_data()
    {
        QTest::addColumn<qint32>("value");
        QTest::newRow("zero") << qint32(0);
        QTest::newRow("negative") << qint32(-1);
        QTest::newRow("min") << std::numeric_limits<qint32>::min();
        QTest::newRow("max") << std::numeric_limits<qint32>::max();
    }
    void int32()
    {
        QFETCH(qint32, value);
        metodo("RemoveListaConexao", [](const QJsonArray&) { return QJsonArray{}; });
        metodo("ExecutaSQLInteger", [](const QJsonArray& p) {
            return QJsonArray{p.at(0).toString().toLongLong()};
        });
        proxy->RemoveListaConexao(value);
        QCOMPARE(server->parametrosDe(M + "RemoveListaConexao"), QJsonArray{qint64(value)});
        QCOMPARE(proxy->ExecutaSQLInteger(QString::number(value)), value);
    }

    void booleano()
    {
        bool monitor = false;
        metodo("HabilitaMonitor", [&](const QJsonArray& p) {
            if (!p.at(0).isBool())
                throw std::runtime_error("não é booleano");
            monitor = p.at(0).toBool();
            return QJsonArray{};
        });
        metodo("EmTransacao", [&](const QJsonArray&) { return QJsonArray{monitor}; });
        proxy->HabilitaMonitor(true);
        QVERIFY(proxy->EmTransacao());
        proxy->HabilitaMonitor(false);
        QVERIFY(!proxy->EmTransacao());
    }

    void doubles_data()
    {
        QTest::addColumn<QJsonValue>("wire");
        QTest::addColumn<double>("expected");
        QTest::newRow("fraction") << QJsonValue(12345678.25) << 12345678.25;
        QTest::newRow("integral") << QJsonValue(5) << 5.0;
        QTest::newRow("tiny") << QJsonValue(-1e-300) << -1e-300;
        QTest::newRow("infinity") << QJsonValue(QJsonObject{{"double", "Infinity"}}) << HUGE_VAL;
    }
    void doubles()
    {
        QFETCH(QJsonValue, wire);
        QFETCH(double, expected);
        metodo("RetornaIDSessaoUsuario", [&](const QJsonArray&) { return QJsonArray{wire}; });
        metodo("ExecutaSQLFloat", [&](const QJsonArray&) { return QJsonArray{wire}; });
        QCOMPARE(proxy->RetornaIDSessaoUsuario(), expected);
        QCOMPARE(proxy->ExecutaSQLFloat(QStringLiteral("select 1")), expected);
    }

    void variante_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("int64") << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("double") << QVariant(2.5);
        QTest::newRow("text") << QVariant(QStringLiteral("Conexão 'x'"));
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff{\"x\"}", 8));
        QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
        QTest::newRow("date") << QVariant(QDate(1999, 12, 31));
        QTest::newRow("list") << QVariant(QVariantList{1LL, QStringLiteral("a"), QVariantList{QVariant(), 2.5}});
        QTest::newRow("map") << QVariant(QVariantMap{{"PROCESSO", 57LL}, {"TIPO", QStringLiteral("E")}});
    }
    void variante()
    {
        QFETCH(QVariant, value);
        metodo("AS_DataRequest", [](const QJsonArray& p) { return QJsonArray{p.at(1)}; });
        const QVariant back = proxy->AS_DataRequest(QStringLiteral("dspAux"), value);
        QCOMPARE(back.metaType(), value.metaType());
        QCOMPARE(back, value);
    }

    void varianteSemFormaJson()
    {
        metodo("AS_DataRequest", [](const QJsonArray& p) { return QJsonArray{p.at(1)}; });
        QVERIFY_THROWS_EXCEPTION(TransportError, proxy->AS_DataRequest({}, QVariant::fromValue(QPointF(1, 2))));
        QVERIFY(server->pedidos().isEmpty());
    }

    void objetoEnviado_data()
    {
        QTest::addColumn<bool>("instanceOwner");
        QTest::newRow("instance owner") << true;
        QTest::newRow("caller keeps it") << false;
    }
    void objetoEnviado()
    {
        QFETCH(bool, instanceOwner);
        connectProxy(instanceOwner);
        metodo("SetaConexao", [](const QJsonArray&) { return QJsonArray{}; });
        auto owned = std::make_unique<ConexaoTeste>();
        owned->setObjectName(QStringLiteral("apl"));
        owned->driver = QStringLiteral("Firebird");
        owned->porta = 3050;
        owned->setProperty("Ambiente", QStringLiteral("produção"));
        auto nested = std::make_unique<ConexaoTeste>();
        nested->setObjectName(QStringLiteral("filho"));
        nested->setProperty("Pai", QVariant::fromValue<QObject*>(owned.get()));  // a cycle: written as a reference
        owned->setProperty("Filho", QVariant::fromValue<QObject*>(nested.get()));
        QPointer<QObject> watch = owned.get();
        ConexaoTeste* raw = instanceOwner ? owned.release() : owned.get();
        proxy->SetaConexao(raw);

        QCOMPARE(watch.isNull(), instanceOwner);
        const QJsonObject sent = server->parametrosDe(M + "SetaConexao").at(0).toObject();
        QCOMPARE(sent.value("type").toString(), QStringLiteral("ConexaoTeste"));
        QCOMPARE(sent.value("id").toInt(), 1);
        const QJsonObject fields = sent.value("fields").toObject();
        QCOMPARE(fields.value("objectName").toString(), QStringLiteral("apl"));
        QCOMPARE(fields.value("driver").toString(), QStringLiteral("Firebird"));
        QCOMPARE(fields.value("porta").toInt(), 3050);
        QCOMPARE(fields.value("Ambiente").toString(), QStringLiteral("produção"));
        const QJsonObject child = fields.value("Filho").toObject();
        QCOMPARE(child.value("id").toInt(), 2);
        QCOMPARE(child.value("fields").toObject().value("Pai").toObject(), (QJsonObject{{"ref", 1}}));

        proxy->SetaConexao(nullptr);
        QCOMPARE(server->parametrosDe(M + "SetaConexao").at(0), QJsonValue(QJsonValue::Null));
    }

    void objetoEntradaSaida_data() { objetoEnviado_data(); }
    void objetoEntradaSaida()
    {
        QFETCH(bool, instanceOwner);
        connectProxy(instanceOwner);
        metodo("ExecutaDMLParam", [](const QJsonArray& p) {
            QJsonObject object = p.at(0).toObject();
            QJsonObject fields = object.value("fields").toObject();
            fields.insert("porta", fields.value("porta").toInt() + 1);
            object.insert("fields", fields);
            return QJsonArray{object, true};
        });
        auto original = std::make_unique<ConexaoTeste>();
        original->porta = 41;
        QPointer<QObject> watchOriginal = original.get();
        QObject* object = instanceOwner ? original.release() : original.get();
        QVERIFY(proxy->ExecutaDMLParam(object));
        QCOMPARE(watchOriginal.isNull(), instanceOwner);
        auto* back = qobject_cast<ConexaoTeste*>(object);
        QVERIFY(back);
        QVERIFY(back != watchOriginal.data());
        QCOMPARE(back->porta, 42);

        QPointer<QObject> watchBack = back;
        std::unique_ptr<QObject> callersBack(instanceOwner ? nullptr : back);
        QObject* again = instanceOwner ? back : original.get();
        if (instanceOwner) {
            // The command frees the object of the previous result at its next execution; the
            // argument is serialised first, so handing it back in is fine.
            QVERIFY(proxy->ExecutaDMLParam(again));
            QVERIFY(watchBack.isNull());
            QCOMPARE(qobject_cast<ConexaoTeste*>(again)->porta, 43);
        } else {
            QVERIFY(proxy->ExecutaDMLParam(again));
            QVERIFY(!watchBack.isNull());
            QCOMPARE(qobject_cast<ConexaoTeste*>(again)->porta, 42);
            delete again;
        }
    }

    void objetoResultado()
    {
        QJsonValue answer;
        metodo("SQLConnection", [&](const QJsonArray&) { return QJsonArray{answer}; });
        answer = QJsonObject{{"type", "TSQLConnection"},
                             {"id", 1},
                             {"fields", QJsonObject{{"DriverName", "Firebird"}, {"Connected", true}}}};
        QObject* object = proxy->SQLConnection();
        auto* generic = qobject_cast<TJSONObjeto*>(object);
        QVERIFY(generic);
        QCOMPARE(generic->typeName(), QStringLiteral("TSQLConnection"));
        QCOMPARE(generic->property("DriverName").toString(), QStringLiteral("Firebird"));
        QCOMPARE(generic->property("Connected").toBool(), true);

        answer = QJsonValue::Null;
        QCOMPARE(proxy->SQLConnection(), nullptr);

        // A field that does not fit the registered class's property is an error, not a crash.
        answer = QJsonObject{{"type", "ConexaoTeste"}, {"id", 1}, {"fields", QJsonObject{{"porta", "três mil"}}}};
        QVERIFY_THROWS_EXCEPTION(TransportError, proxy->SQLConnection());
        // Nor is a number that would change on the way into its property.
        for (const QJsonValue& inexact : {QJsonValue(9999999999LL), QJsonValue(-3000000000LL), QJsonValue(2.75), QJsonValue(true)}) {
            answer = QJsonObject{{"type", "ConexaoTeste"}, {"id", 1}, {"fields", QJsonObject{{"porta", inexact}}}};
            QVERIFY_THROWS_EXCEPTION(TransportError, proxy->SQLConnection());
        }
        answer = QJsonObject{{"type", "ConexaoTeste"}, {"id", 1}, {"fields", QJsonObject{{"porta", 2147483647}}}};
        QCOMPARE(qobject_cast<ConexaoTeste*>(proxy->SQLConnection())->porta, 2147483647);
        answer = QJsonObject{{"type", "ConexaoTeste"}, {"fields", QJsonObject{}}};
        QVERIFY_THROWS_EXCEPTION(TransportError, proxy->SQLConnection());
    }

    // The timer handlers with their natural sender: a QTimer, its enumeration by its key.
    void remetenteTimer()
    {
        connectProxy(false);
        metodo("tmrSessoesTimer", [](const QJsonArray&) { return QJsonArray{}; });
        metodo("tmrMemoriaTimer", [](const QJsonArray&) { return QJsonArray{}; });
        QTimer timer;
        timer.setObjectName(QStringLiteral("tmrSessoes"));
        timer.setInterval(250);
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        proxy->tmrSessoesTimer(&timer);
        const QJsonObject fields{{"objectName", "tmrSessoes"}, {"singleShot", true}, {"interval", 250}, {"timerType", "PreciseTimer"}};
        QCOMPARE(server->parametrosDe(M + "tmrSessoesTimer").at(0).toObject().value("fields").toObject(), fields);
        timer.setTimerType(Qt::VeryCoarseTimer);
        proxy->tmrMemoriaTimer(&timer);
        QCOMPARE(server->parametrosDe(M + "tmrMemoriaTimer").at(0).toObject().value("fields").toObject().value("timerType"),
                 QJsonValue("VeryCoarseTimer"));
    }

    // Every sort of property goes to the server in a form it can read and comes back into a
    // registered class unchanged; a property with no such form (a palette) stays home.
    void propriedadesDeTodoTipo()
    {
        connectProxy(false);
        QJsonValue echoed;
        metodo("ExecutaDMLParam", [&](const QJsonArray& p) {
            echoed = p.at(0);
            return QJsonArray{p.at(0), true};
        });
        Painel painel;
        painel.setObjectName(QStringLiteral("pnlResumo"));
        painel.tamanho = QSize(640, 480);
        painel.area = QRect(-3, 4, 100, 20);
        painel.ancora = QPointF(0.5, -1.25);
        painel.guia = QLineF(0, 0, 10.5, 2);
        painel.alinhamento = Qt::AlignHCenter | Qt::AlignBottom;
        painel.modo = Painel::Completo;
        painel.fonte = QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold);
        painel.cor = QColor(10, 20, 30, 40);
        painel.atalho = QKeySequence(QStringLiteral("Ctrl+Shift+L"));
        painel.endereco = QUrl(QStringLiteral("https://ondara.local/relatório?id=5"));
        painel.local = QLocale(QLocale::Portuguese, QLocale::Brazil);
        painel.colunas = {3, 1, 2};
        painel.setProperty("Temporizador", QVariant::fromValue(Qt::CoarseTimer));
        painel.setProperty("Margem", QSize(2, 3));
        QObject* object = &painel;
        QVERIFY(proxy->ExecutaDMLParam(object));
        const std::unique_ptr<QObject> owned(object);

        const QJsonObject sent = echoed.toObject().value("fields").toObject();
        QCOMPARE(sent.value("tamanho"), QJsonValue(QJsonObject{{"width", 640}, {"height", 480}}));
        QCOMPARE(sent.value("area"), QJsonValue(QJsonObject{{"x", -3}, {"y", 4}, {"width", 100}, {"height", 20}}));
        QCOMPARE(sent.value("alinhamento"), QJsonValue("AlignHCenter|AlignBottom"));
        QCOMPARE(sent.value("modo"), QJsonValue("Completo"));
        QCOMPARE(sent.value("local"), QJsonValue("pt_BR"));
        QCOMPARE(sent.value("colunas"), QJsonValue(QJsonArray{3, 1, 2}));
        QCOMPARE(sent.value("Temporizador"), QJsonValue("CoarseTimer"));
        QVERIFY(sent.value("fonte").isString());
        QVERIFY(sent.value("cor").isString());
        QVERIFY(!sent.contains("paleta"));

        auto* back = qobject_cast<Painel*>(object);
        QVERIFY(back);
        QVERIFY(back != &painel);
        QCOMPARE(back->objectName(), painel.objectName());
        QCOMPARE(back->tamanho, painel.tamanho);
        QCOMPARE(back->area, painel.area);
        QCOMPARE(back->ancora, painel.ancora);
        QCOMPARE(back->guia, painel.guia);
        QCOMPARE(back->alinhamento, painel.alinhamento);
        QCOMPARE(back->modo, painel.modo);
        QCOMPARE(back->fonte, painel.fonte);
        QCOMPARE(back->cor, painel.cor);
        QCOMPARE(back->atalho, painel.atalho);
        QCOMPARE(back->endereco, painel.endereco);
        QCOMPARE(back->local, painel.local);
        QCOMPARE(back->colunas, painel.colunas);
        QCOMPARE(back->property("Temporizador"), QVariant(QStringLiteral("CoarseTimer")));
        QCOMPARE(back->property("Margem").toMap(), (QVariantMap{{"width", 2LL}, {"height", 3LL}}));
    }

    void propriedadesInvalidas_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QJsonValue>("valor");
        QTest::newRow("enumeration key unknown") << "modo" << QJsonValue("Inexistente");
        QTest::newRow("enumeration number out of int") << "modo" << QJsonValue(qint64(1) << 40);
        QTest::newRow("enumeration number of no key") << "modo" << QJsonValue(47483647);
        QTest::newRow("enumeration number below its keys") << "modo" << QJsonValue(-1);
        QTest::newRow("flags number with bits of no key") << "alinhamento" << QJsonValue(0x40000000);
        QTest::newRow("flag key unknown") << "alinhamento" << QJsonValue("AlignRight|AlignNowhere");
        QTest::newRow("size with a fraction") << "tamanho" << QJsonValue(QJsonObject{{"width", 1.5}, {"height", 2}});
        QTest::newRow("size without its height") << "tamanho" << QJsonValue(QJsonObject{{"width", 1}});
        QTest::newRow("size with an extra member") << "tamanho" << QJsonValue(QJsonObject{{"width", 1}, {"height", 2}, {"depth", 3}});
        QTest::newRow("size as a text") << "tamanho" << QJsonValue("640x480");
        QTest::newRow("list of texts for numbers") << "colunas" << QJsonValue(QJsonArray{"a"});
        QTest::newRow("locale as a number") << "local" << QJsonValue(5);
    }
    void propriedadesInvalidas()
    {
        QFETCH(QString, campo);
        QFETCH(QJsonValue, valor);
        metodo("SQLConnection", [&](const QJsonArray&) {
            return QJsonArray{QJsonObject{{"type", "Painel"}, {"id", 1}, {"fields", QJsonObject{{campo, valor}}}}};
        });
        try {
            proxy->SQLConnection();
            QFAIL("accepted");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(campo), qPrintable(error.message()));
        }
    }

    void conjuntoDeDados()
    {
        metodo("sdsPadraoBeforeOpen", [](const QJsonArray&) { return QJsonArray{}; });
        auto dataSet = std::make_unique<ClientDataSet>();
        dataSet->addFieldDef(QStringLiteral("PROCESSO"), QMetaType::LongLong);
        dataSet->addFieldDef(QStringLiteral("DESCRICAO"), QMetaType::QString, 255);
        dataSet->createDataSet();
        for (int i = 1; i <= 3; ++i) {
            dataSet->append();
            dataSet->setFieldValue(0, 56 + i);
            dataSet->setFieldValue(1, i == 2 ? QVariant() : QVariant(QStringLiteral("Execução %1").arg(i)));
            dataSet->post();
        }
        QPointer<ClientDataSet> watch = dataSet.get();
        proxy->sdsPadraoBeforeOpen(dataSet.release());  // instance owner: the reader frees it

        const QJsonObject packet = server->parametrosDe(M + "sdsPadraoBeforeOpen").at(0).toObject();
        QCOMPARE(packet.value("fields").toArray().at(1).toObject(),
                 (QJsonObject{{"name", "DESCRICAO"}, {"type", "QString"}, {"size", 255}, {"valueType", "QString"}}));
        QCOMPARE(packet.value("rows").toArray(),
                 (QJsonArray{QJsonArray{57, "Execução 1"}, QJsonArray{58, QJsonValue::Null}, QJsonArray{59, "Execução 3"}}));
        QVERIFY(!watch.isNull());  // the reader lives until the parameter is set again
        proxy->sdsPadraoBeforeOpen(nullptr);
        QVERIFY(watch.isNull());
        QCOMPARE(server->parametrosDe(M + "sdsPadraoBeforeOpen").at(0), QJsonValue(QJsonValue::Null));

        // Without instance ownership the caller keeps its dataset.
        connectProxy(false);
        ClientDataSet kept;
        kept.addFieldDef(QStringLiteral("A"), QMetaType::Int);
        kept.createDataSet();
        proxy->sdsPadraoBeforeOpen(&kept);
        proxy->sdsPadraoBeforeOpen(nullptr);
        QVERIFY(kept.active());
    }

    void stream_data()
    {
        QTest::addColumn<bool>("instanceOwner");
        QTest::newRow("command keeps it") << true;
        QTest::newRow("caller takes it") << false;
    }
    void stream()
    {
        QFETCH(bool, instanceOwner);
        connectProxy(instanceOwner);
        const QByteArray bytes("MZ\x00\x90\x00\xff relatório", 18);
        QJsonValue answer = fluxo(bytes);
        metodo("MostraMonitor", [&](const QJsonArray& p) {
            if (p.size() != 1)
                throw std::runtime_error("o stream de saída não é enviado");
            return QJsonArray{answer, true};
        });
        QIODevice* stream = nullptr;
        QVERIFY(proxy->MostraMonitor(QStringLiteral("sessão 1"), stream));
        QVERIFY(stream);
        QCOMPARE(stream->readAll(), bytes);
        QPointer<QIODevice> watch = stream;
        std::unique_ptr<QIODevice> callers(instanceOwner ? nullptr : stream);
        answer = QJsonValue::Null;
        QVERIFY(proxy->MostraMonitor(QStringLiteral("sessão 1"), stream));
        QCOMPARE(stream, nullptr);
        QCOMPARE(watch.isNull(), instanceOwner);
    }

    void streamValue()
    {
        metodo("AS_GetParams", [](const QJsonArray& p) {
            if (p.at(1).isNull())
                return QJsonArray{QJsonValue::Null, QJsonValue::Null};
            QByteArray bytes = deFluxo(p.at(1));
            std::reverse(bytes.begin(), bytes.end());
            return QJsonArray{fluxo(bytes), 7};
        });
        TDBXStreamValue owner(QByteArray("\x01\x02\x03\x00", 4));
        QCOMPARE(proxy->AS_GetParams(QStringLiteral("dspAux"), &owner), QVariant(7LL));
        QCOMPARE(owner.bytes(), QByteArray("\x00\x03\x02\x01", 4));

        QVERIFY(proxy->AS_GetParams(QStringLiteral("dspAux"), nullptr).isNull());
        QCOMPARE(server->parametrosDe(M + "AS_GetParams").at(1), QJsonValue(QJsonValue::Null));
        TDBXStreamValue none;
        proxy->AS_GetParams(QStringLiteral("dspAux"), &none);
        QVERIFY(none.isNull());
        QCOMPARE(server->parametrosDe(M + "AS_GetParams").at(1), QJsonValue(QJsonValue::Null));
    }

    void conectaBanco()
    {
        metodo("ConectaBanco", [](const QJsonArray& p) {
            if (p.size() != 5 || !p.at(0).isBool())
                throw std::runtime_error("parâmetros errados");
            QJsonArray out;
            for (int i = 1; i <= 4; ++i)
                out.append(p.at(i).toString().toUpper() + QStringLiteral("·%1").arg(i));
            out.append(!p.at(0).toBool());
            return out;
        });
        QString banco = QStringLiteral("ondara"), driver = QStringLiteral("firebird"), dataBase = QStringLiteral("c:\\dados\\ondara.fdb"),
                espelhado;
        QVERIFY(!proxy->ConectaBanco(true, banco, driver, dataBase, espelhado));
        QCOMPARE(banco, QStringLiteral("ONDARA·1"));
        QCOMPARE(driver, QStringLiteral("FIREBIRD·2"));
        QCOMPARE(dataBase, QStringLiteral("C:\\DADOS\\ONDARA.FDB·3"));
        QCOMPARE(espelhado, QStringLiteral("·4"));
        QCOMPARE(server->parametrosDe(M + "ConectaBanco"),
                 (QJsonArray{true, "ondara", "firebird", "c:\\dados\\ondara.fdb", ""}));
        QVERIFY(proxy->ConectaBanco(false, banco, driver, dataBase, espelhado));
        QCOMPARE(banco, QStringLiteral("ONDARA·1·1"));
    }

    void entradaSaida()
    {
        metodo("AS_GetRecords", [](const QJsonArray& p) {
            // Sent: ProviderName, Count, Options, CommandText, ParamReader, OwnerDataStream.
            if (p.size() != 6)
                throw std::runtime_error("RecsOut não é enviado");
            return QJsonArray{p.at(1).toInt() * 2, p.at(5), p.at(4), QJsonObject{{"bytes", b64("pacote")}}};
        });
        qint32 recsOut = -5;
        TDBXStreamValue paramReader(QByteArray("parametros"));
        TDBXStreamValue ownerData(QByteArray("dono"));
        const QVariant data = proxy->AS_GetRecords(QStringLiteral("dspAux"), 21, recsOut, 3, QStringLiteral("select 1"),
                                                   &paramReader, &ownerData);
        QCOMPARE(data, QVariant(QByteArray("pacote")));
        QCOMPARE(recsOut, 42);
        QCOMPARE(paramReader.bytes(), QByteArray("dono"));
        QCOMPARE(ownerData.bytes(), QByteArray("parametros"));
        QCOMPARE(server->parametrosDe(M + "AS_GetRecords"),
                 (QJsonArray{"dspAux", 21, 3, "select 1", fluxo("parametros"), fluxo("dono")}));

        metodo("AS_ApplyUpdates", [](const QJsonArray& p) {
            if (p.size() != 4)
                throw std::runtime_error("ErrorCount não é enviado");
            return QJsonArray{3, QJsonValue::Null, p.at(1)};
        });
        qint32 errorCount = 0;
        TDBXStreamValue owner(QByteArray("x"));
        QCOMPARE(proxy->AS_ApplyUpdates(QStringLiteral("dspAux"), QVariant(QStringLiteral("delta")), 10, errorCount, &owner),
                 QVariant(QStringLiteral("delta")));
        QCOMPARE(errorCount, 3);
        QVERIFY(owner.isNull());

        metodo("dspExecutaDMLParamDSAfterExecute", [](const QJsonArray& p) {
            return QJsonArray{QJsonArray{p.at(1), "depois"}};
        });
        QVariant ownerVariant = 1LL;
        proxy->dspExecutaDMLParamDSAfterExecute(nullptr, ownerVariant);
        QCOMPARE(ownerVariant, QVariant(QVariantList{1LL, QStringLiteral("depois")}));

        metodo("dspGravaRegistroGetTableName", [](const QJsonArray& p) {
            return QJsonArray{p.at(2).toString() + "_" + p.at(1).toObject().value("fields").toArray().at(0).toObject().value("name").toString()};
        });
        auto dataSet = std::make_unique<ClientDataSet>();
        dataSet->addFieldDef(QStringLiteral("PROCESSO"), QMetaType::Int);
        dataSet->createDataSet();
        QString tableName = QStringLiteral("ITC_LOG");
        proxy->dspGravaRegistroGetTableName(nullptr, dataSet.release(), tableName);
        QCOMPARE(tableName, QStringLiteral("ITC_LOG_PROCESSO"));
    }

    // Every method reaches the server under its own name, with each in and in-out argument at
    // the ordinal of its parameter, and reads each in-out, out and result value back from its
    // own ordinal; each has a command of its own, created on the first call and prepared once.
    // The calls below name their arguments after the parameters of the contract: a text, a
    // variant or a stream value carries its parameter's name, an int32 100 + its ordinal. The
    // server checks what it receives against the proxy's table and answers a text, variant or
    // stream with the parameter's name and "*", an int32 with 200 + ordinal, a double with
    // 0.5 + ordinal; so two parameters of one kind in the wrong order, or a value read from
    // the wrong ordinal, fail here.
    void todosOsMetodos()
    {
        const auto& table = TdmConexaoServerClient::methods();
        QCOMPARE(table.size(), std::size_t(52));
        QCOMPARE(QByteArray(table[0].name), QByteArray("DSServerModuleCreate"));
        QCOMPARE(QByteArray(table[18].name), QByteArray("ConectaBanco"));
        QCOMPARE(QByteArray(table[51].name), QByteArray("AS_Execute"));
        auto sentOf = [](const TdmConexaoServerClient::ParamDesc& param, int ordinal) -> QJsonValue {
            const QString name = QString::fromLatin1(param.name);
            switch (param.kind) {
            case ParamKind::Text:
            case ParamKind::Variant: return name;
            case ParamKind::Int32: return 100 + ordinal;
            case ParamKind::Boolean: return true;
            case ParamKind::StreamValue: return fluxo(name.toLatin1());
            default: return QJsonValue::Null;
            }
        };
        auto answerOf = [](const TdmConexaoServerClient::ParamDesc& param, int ordinal) -> QJsonValue {
            const QString name = QString::fromLatin1(param.name) + QLatin1Char('*');
            switch (param.kind) {
            case ParamKind::Text:
            case ParamKind::Variant: return name;
            case ParamKind::Int32: return 200 + ordinal;
            case ParamKind::Boolean: return true;
            case ParamKind::Double: return 0.5 + ordinal;
            case ParamKind::Stream:
            case ParamKind::StreamValue: return fluxo(name.toLatin1());
            default: return QJsonValue::Null;
            }
        };
        for (const auto& method : table) {
            const QString name = QString::fromLatin1(method.name);
            metodo(name, [&method, name, sentOf, answerOf](const QJsonArray& p) {
                QJsonArray expected;
                QJsonArray result;
                for (int ordinal = 0; ordinal < int(method.params.size()); ++ordinal) {
                    const auto& param = method.params[std::size_t(ordinal)];
                    if (param.direction == ParamDirection::In || param.direction == ParamDirection::InOut)
                        expected.append(sentOf(param, ordinal));
                    if (param.direction != ParamDirection::In)
                        result.append(answerOf(param, ordinal));
                }
                if (p != expected)
                    throw std::runtime_error(QStringLiteral("%1 recebeu %2, esperado %3")
                                                 .arg(name, QString::fromUtf8(QJsonDocument(p).toJson(QJsonDocument::Compact)),
                                                      QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)))
                                                 .toStdString());
                return result;
            });
        }
        const auto t = [](const char* text) { return QString::fromLatin1(text); };
        const auto sv = [](const char* text) { return TDBXStreamValue(QByteArray(text)); };
        const QVariant returned(t("ReturnParameter*"));
        const std::vector<std::function<void()>> calls{
            [&] { proxy->DSServerModuleCreate(nullptr); },
            [&] { proxy->sdsPadraoBeforeOpen(nullptr); },
            [&] { proxy->DSServerModuleDestroy(nullptr); },
            [&] {
                QString tableName = t("TableName");
                proxy->dspGravaRegistroGetTableName(nullptr, nullptr, tableName);
                QCOMPARE(tableName, t("TableName*"));
            },
            [&] { proxy->tmrSessoesTimer(nullptr); },
            [&] { proxy->SQLConnection1BeforeDisconnect(nullptr); },
            [&] { proxy->SQLConnectionAfterConnect(nullptr); },
            [&] { proxy->sdsPadraoAfterOpen(nullptr); },
            [&] { proxy->sdsConsultaAfterOpen(nullptr); },
            [&] { proxy->sdsAgendaAfterOpen(nullptr); },
            [&] {
                QVariant ownerData(t("OwnerData"));
                proxy->dspExecutaDMLParamDSAfterExecute(nullptr, ownerData);
                QCOMPARE(ownerData, QVariant(t("OwnerData*")));
            },
            [&] { proxy->cdsPadraoAfterPost(nullptr); },
            [&] { proxy->cdsPadraoAfterCancel(nullptr); },
            [&] { proxy->cdsPadraoAfterDelete(nullptr); },
            [&] { proxy->tmrMemoriaTimer(nullptr); },
            [&] { proxy->RemoveListaConexao(100); },
            [&] { QCOMPARE(proxy->SQLConnection(), nullptr); },
            [&] { QCOMPARE(proxy->AtribuiConexao(), t("ReturnParameter*")); },
            [&] {
                QString banco = t("pBancoDados"), driver = t("pDriverBanco"), dataBase = t("pDataBase"),
                        espelhado = t("pEspelhado");
                QVERIFY(proxy->ConectaBanco(true, banco, driver, dataBase, espelhado));
                QCOMPARE(QStringList({banco, driver, dataBase, espelhado}),
                         QStringList({t("pBancoDados*"), t("pDriverBanco*"), t("pDataBase*"), t("pEspelhado*")}));
            },
            [&] { proxy->HabilitaMonitor(true); },
            [&] {
                QIODevice* fileStr = nullptr;
                QVERIFY(proxy->MostraMonitor(t("pID"), fileStr));
                QVERIFY(fileStr);
                QCOMPARE(fileStr->readAll(), QByteArray("pFileStr*"));
            },
            [&] { proxy->SetaConexao(nullptr); },
            [&] { QVERIFY(proxy->EmTransacao()); },
            [&] { proxy->SetMensagemErro(t("sPfMensagemErro")); },
            [&] { proxy->IncluiSessaoUsuario(100, t("pExeName")); },
            [&] { proxy->RemoveSessaoAtiva(); },
            [&] { QCOMPARE(proxy->RetornaIDSessaoUsuario(), 0.5); },
            [&] { QVERIFY(proxy->ExecutaDML(t("sPfComando"), true)); },
            [&] {
                QObject* dataSet = nullptr;
                QVERIFY(proxy->ExecutaDMLParam(dataSet));
                QCOMPARE(dataSet, nullptr);
            },
            [&] { QCOMPARE(proxy->ExecutaSQLString(t("sPfComando")), t("ReturnParameter*")); },
            [&] { QCOMPARE(proxy->ExecutaSQLInteger(t("sPfComando")), 201); },
            [&] { QCOMPARE(proxy->ExecutaSQLFloat(t("sPfComando")), 1.5); },
            [&] { QVERIFY(proxy->IniciaTransacao()); },
            [&] { QVERIFY(proxy->ComitaTransacao()); },
            [&] { QVERIFY(proxy->RollbackTransacao()); },
            [&] { QCOMPARE(proxy->GetMensagemErro(), t("ReturnParameter*")); },
            [&] { proxy->VerificaAtividadeCliente(); },
            [&] { proxy->CriadmServer(); },
            [&] { proxy->FechaSds(t("pNomeSds")); },
            [&] { QVERIFY(proxy->ApplyUpdatesMem(QVariant(t("pDelta")), t("pTabela"), 102, t("pChave"))); },
            [&] { QCOMPARE(proxy->RetornaIDBD(), t("ReturnParameter*")); },
            [&] { proxy->SetChaveSdsConsulta(t("pChave")); },
            [&] { QCOMPARE(proxy->RetornaIDGeralBD(), 0.5); },
            [&] { QVERIFY(proxy->ExecutaDireto(t("sPfComando"))); },
            [&] { proxy->GravaBanco(t("pJson")); },
            [&] {
                qint32 errorCount = 0;
                TDBXStreamValue ownerData = sv("OwnerDataStream");
                QCOMPARE(proxy->AS_ApplyUpdates(t("ProviderName"), QVariant(t("DeltaStream")), 102, errorCount, &ownerData),
                         returned);
                QCOMPARE(errorCount, 203);
                QCOMPARE(ownerData.bytes(), QByteArray("OwnerDataStream*"));
            },
            [&] {
                qint32 recsOut = 0;
                TDBXStreamValue paramReader = sv("ParamReader"), ownerData = sv("OwnerDataStream");
                QCOMPARE(proxy->AS_GetRecords(t("ProviderName"), 101, recsOut, 103, t("CommandText"), &paramReader, &ownerData),
                         returned);
                QCOMPARE(recsOut, 202);
                QCOMPARE(paramReader.bytes(), QByteArray("ParamReader*"));
                QCOMPARE(ownerData.bytes(), QByteArray("OwnerDataStream*"));
            },
            [&] { QCOMPARE(proxy->AS_DataRequest(t("ProviderName"), QVariant(t("DataStream"))), returned); },
            [&] { QCOMPARE(proxy->AS_GetProviderNames(), t("ReturnParameter*")); },
            [&] {
                TDBXStreamValue ownerData = sv("OwnerDataStream");
                QCOMPARE(proxy->AS_GetParams(t("ProviderName"), &ownerData), returned);
                QCOMPARE(ownerData.bytes(), QByteArray("OwnerDataStream*"));
            },
            [&] {
                TDBXStreamValue ownerData = sv("OwnerDataStream");
                QCOMPARE(proxy->AS_RowRequest(t("ProviderName"), QVariant(t("RowStream")), 102, &ownerData), returned);
                QCOMPARE(ownerData.bytes(), QByteArray("OwnerDataStream*"));
            },
            [&] {
                TDBXStreamValue paramReader = sv("ParamReader"), ownerData = sv("OwnerDataStream");
                proxy->AS_Execute(t("ProviderName"), t("CommandText"), &paramReader, &ownerData);
                QCOMPARE(paramReader.bytes(), QByteArray("ParamReader*"));
                QCOMPARE(ownerData.bytes(), QByteArray("OwnerDataStream*"));
            },
        };
        QCOMPARE(calls.size(), table.size());
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < calls.size(); ++i) {
                const qsizetype before = server->pedidos().size();
                try {
                    calls[i]();
                } catch (const std::exception& error) {
                    QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(table[i].name), QString::fromUtf8(error.what()))));
                }
                if (QTest::currentTestFailed())
                    QFAIL(table[i].name);
                QCOMPARE(server->pedidos().size(), before + 1);
                QCOMPARE(server->pedidos().last().classeMetodo, M + QString::fromLatin1(table[i].name));
                const TDBXCommand* command = proxy->command(TdmConexaoServerClient::Metodo(i));
                QVERIFY(command);
                QCOMPARE(command->prepareCount(), 1);
                QCOMPARE(command->commandType(), QStringLiteral("DataSnap.ServerMethod"));
                QCOMPARE(command->text(), M + QString::fromLatin1(table[i].name));
            }
            QCOMPARE(connection->commandsCreated(), 52);
        }
    }

    void erroDoServidor()
    {
        const QString message = QStringLiteral("Violação de chave primária \"PK_ITC_LOG\" em 'ITC_LOG_PROCESSO'\nlinha 2");
        metodo("ConectaBanco", [&](const QJsonArray&) -> QJsonArray { throw std::runtime_error(message.toStdString()); });
        QString a = QStringLiteral("a"), b, c, d;
        try {
            proxy->ConectaBanco(true, a, b, c, d);
            QFAIL("no error");
        } catch (const ServerMethodError& error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(a, QStringLiteral("a"));  // the caller's variables stay as they were
        // A method the server does not know is the server's error too.
        QVERIFY_THROWS_EXCEPTION(ServerMethodError, proxy->CriadmServer());
    }

    void respostasInvalidas_data()
    {
        QTest::addColumn<RespostaHttp>("answer");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("truncated JSON") << RespostaHttp{200, "{\"result\":[\"a\",\"b\""} << "Resposta inválida";
        QTest::newRow("not an object") << RespostaHttp{200, "[1,2]"} << "sem a lista \"result\"";
        QTest::newRow("no result") << RespostaHttp{200, "{\"resultado\":[]}"} << "sem a lista \"result\"";
        QTest::newRow("result not a list") << RespostaHttp{200, "{\"result\":true}"} << "sem a lista \"result\"";
        QTest::newRow("result too short") << RespostaHttp{200, "{\"result\":[\"a\",\"b\",\"c\",\"d\"]}"} << "4 valores, esperados 5";
        QTest::newRow("result too long") << RespostaHttp{200, "{\"result\":[\"a\",\"b\",\"c\",\"d\",true,1]}"} << "6 valores, esperados 5";
        QTest::newRow("text as number") << RespostaHttp{200, "{\"result\":[\"a\",2,\"c\",\"d\",true]}"} << "pDriverBanco deveria ser texto";
        QTest::newRow("Boolean as text") << RespostaHttp{200, "{\"result\":[\"a\",\"b\",\"c\",\"d\",\"true\"]}"} << "deveria ser booleano";
        QTest::newRow("error not a text") << RespostaHttp{500, "{\"error\":{\"code\":1}}"} << "sem texto";
        QTest::newRow("HTTP 404 page") << RespostaHttp{404, "<html>não encontrado</html>"} << "HTTP 404";
        // A gateway or the server's own front answers with a page, not JSON: the page's text is
        // the reason the user needs.
        const QByteArray page = "<!DOCTYPE html><html><head><title>401 Unauthorized</title>"
                                "<style>body { color: red; }</style></head><body><h1>Acesso negado</h1>"
                                "<p>Usu\xc3\xa1rio bloqueado ap\xc3\xb3s 3 tentativas &amp; senha expirada</p></body></html>";
        QTest::newRow("401 with an HTML page")
            << RespostaHttp::bruta("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Ondara\"\r\n"
                                   "Content-Type: text/html; charset=utf-8\r\nContent-Length: "
                                   + QByteArray::number(page.size()) + "\r\n\r\n" + page)
            << QStringLiteral("HTTP 401 (Unauthorized) a TdmConexaoServer.ConectaBanco: 401 Unauthorized Acesso negado "
                              "Usuário bloqueado após 3 tentativas & senha expirada");
        const QByteArray text = "Servidor em manuten\xc3\xa7\xc3\xa3o\r\n ate 18h";
        QTest::newRow("503 with plain text")
            << RespostaHttp::bruta("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: "
                                   + QByteArray::number(text.size()) + "\r\n\r\n" + text)
            << QStringLiteral("HTTP 503 (Service Unavailable) a TdmConexaoServer.ConectaBanco: Servidor em manutenção ate 18h");
        // A redirect would take the credentials to another address: it is the call's error.
        QTest::newRow("redirect not followed")
            << RespostaHttp::bruta("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/datasnap/rest/TdmConexaoServer/ConectaBanco\r\n"
                                   "Content-Length: 0\r\n\r\n")
            << "HTTP 302 (Found) a TdmConexaoServer.ConectaBanco";
        QTest::newRow("empty body") << RespostaHttp{200, ""} << "Resposta inválida";
        QTest::newRow("deep nesting") << RespostaHttp{200, "{\"result\":" + QByteArray(100000, '[')} << "Resposta inválida";
        RespostaHttp declared{200, "{\"result\":[]}"};
        declared.declaredLength = qint64(1) << 40;
        QTest::newRow("huge declared body") << declared << "passa do limite de 1048576 bytes";
        RespostaHttp streamed{200, "{\"result\":[\"" + QByteArray(3 * 1024 * 1024, 'x') + "\"]}"};
        streamed.withoutLength = true;
        QTest::newRow("huge body without length") << streamed << "passa do limite de 1048576 bytes";
        // Answers cut off on the way: the bytes that arrived form a valid answer, but the
        // connection closed before the answer was whole.
        const QByteArray whole = "{\"result\":[\"a\",\"b\",\"c\",\"d\",true]}";
        QTest::newRow("body shorter than its length")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n" + whole)
            << "incompleta";
        QTest::newRow("chunked without the last chunk")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   + QByteArray::number(whole.size(), 16) + "\r\n" + whole + "\r\n")
            << "incompleta";
        QTest::newRow("error answer shorter than its length")
            << RespostaHttp::bruta("HTTP/1.1 500 Erro\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n"
                                   "{\"error\":\"parcial\"}")
            << "incompleta";
        // The framing of the body, as a hostile or broken server gets it wrong.
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("chunked with a bad chunk size")
            << RespostaHttp::bruta(chunked + "2g\r\n" + whole + "\r\n0\r\n\r\n") << "tamanho de bloco inválido: \"2g\"";
        QTest::newRow("chunked with an empty chunk size")
            << RespostaHttp::bruta(chunked + "\r\n" + whole + "\r\n0\r\n\r\n") << "tamanho de bloco inválido";
        QTest::newRow("chunk longer than announced")
            << RespostaHttp::bruta(chunked + "10\r\n" + whole + "\r\n0\r\n\r\n") << "maior que o tamanho anunciado";
        QTest::newRow("chunked without the blank line after the last chunk")
            << RespostaHttp::bruta(chunked + QByteArray::number(whole.size(), 16) + "\r\n" + whole + "\r\n0\r\n")
            << "incompleta";
        QTest::newRow("chunk size over the limit")
            << RespostaHttp::bruta(chunked + "7fffffffffffffff\r\n" + whole) << "passa do limite de 1048576 bytes";
        // Both framings at once (a way to split an answer in two): refused, whole or cut off.
        const QByteArray cutChunks = QByteArray::number(whole.size(), 16) + "\r\n" + whole + "\r\n";
        QTest::newRow("Content-Length and chunked, cut off")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                   + QByteArray::number(cutChunks.size()) + "\r\nTransfer-Encoding: chunked\r\n\r\n" + cutChunks)
            << "Content-Length e Transfer-Encoding";
        QTest::newRow("Content-Length and chunked")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 5\r\n"
                                   "Transfer-Encoding: chunked\r\n\r\n" + cutChunks + "0\r\n\r\n")
            << "Content-Length e Transfer-Encoding";
        QTest::newRow("two different lengths")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(whole.size())
                                   + "\r\nContent-Length: 1000\r\n\r\n" + whole)
            << "Content-Length inválido";
        QTest::newRow("a length that is not a number")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n" + whole) << "Content-Length inválido";
        QTest::newRow("a transfer coding besides chunked")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + cutChunks + "0\r\n\r\n")
            << "codificação de transferência não atendida";
        QTest::newRow("a compressed body")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
                                   + QByteArray::number(whole.size()) + "\r\n\r\n" + whole)
            << "Content-Encoding: gzip";
        QTest::newRow("not HTTP") << RespostaHttp::bruta("SSH-2.0-OpenSSH_9.2\r\n\r\n") << "linha de status HTTP/1.x";
        QTest::newRow("closed before the head ended")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Type: appl") << "Falha na comunicação";
        QTest::newRow("a head without end")
            << RespostaHttp::bruta("HTTP/1.1 200 OK\r\n" + QByteArray(70000, 'X')) << "cabeçalho da resposta passa de 65536 bytes";
    }
    void respostasInvalidas()
    {
        QFETCH(RespostaHttp, answer);
        QFETCH(QString, fragment);
        ConnectionSettings s = settings();
        s.maxAnswerBytes = 1024 * 1024;
        connectProxy(true, s);
        server->bruto([&](const PedidoHttp&) { return answer; });
        QString a = QStringLiteral("a"), b = QStringLiteral("b"), c, d;
        try {
            proxy->ConectaBanco(true, a, b, c, d);
            QFAIL("no error");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(fragment), qPrintable(error.message()));
        }
        QCOMPARE(a, QStringLiteral("a"));
        QCOMPARE(b, QStringLiteral("b"));
    }

    // Whole answers in every framing HTTP/1.1 allows: the result is read from each.
    void respostasEnquadradas_data()
    {
        QTest::addColumn<QByteArray>("answer");
        const QByteArray whole = "{\"result\":[\"a\",\"b\",\"c\",\"d\",true]}";
        const QByteArray json = "Content-Type: application/json\r\n";
        const QByteArray chunks = "5\r\n" + whole.left(5) + "\r\n" + QByteArray::number(whole.size() - 5, 16) + "\r\n"
                                  + whole.mid(5) + "\r\n";
        QTest::newRow("Content-Length") << "HTTP/1.1 200 OK\r\n" + json + "Content-Length: " + QByteArray::number(whole.size())
                                                + "\r\n\r\n" + whole;
        QTest::newRow("chunked") << "HTTP/1.1 200 OK\r\n" + json + "Transfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n";
        QTest::newRow("chunked with trailers")
            << "HTTP/1.1 200 OK\r\n" + json + "Transfer-Encoding: chunked\r\nTrailer: X-Soma\r\n\r\n" + chunks
                   + "0\r\nX-Soma: 3f2a\r\nX-Outro: sim\r\n\r\n";
        QTest::newRow("chunk extensions, chunk sizes in capitals and leading zeros")
            << "HTTP/1.1 200 OK\r\n" + json + "Transfer-Encoding: Chunked\r\n\r\n0005;nome=valor\r\n" + whole.left(5) + "\r\n"
                   + QByteArray::number(whole.size() - 5, 16).toUpper() + " ; x\r\n" + whole.mid(5) + "\r\n0;fim\r\n\r\n";
        QTest::newRow("close-delimited") << "HTTP/1.1 200 OK\r\n" + json + "Connection: close\r\n\r\n" + whole;
        QTest::newRow("HTTP/1.0, close-delimited") << "HTTP/1.0 200 OK\r\n" + json + "\r\n" + whole;
        QTest::newRow("an interim 100 Continue first")
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + json + "Content-Length: " + QByteArray::number(whole.size())
                   + "\r\n\r\n" + whole;
        QTest::newRow("lines ending in LF alone")
            << "HTTP/1.1 200 OK\nContent-Type: application/json\nTransfer-Encoding: chunked\n\n" + QByteArray(chunks).replace("\r\n", "\n")
                   + "0\n\n";
        QTest::newRow("a folded field and no reason phrase")
            << "HTTP/1.1 200\r\nContent-Type: application/json;\r\n charset=utf-8\r\nContent-Length: "
                   + QByteArray::number(whole.size()) + "\r\n\r\n" + whole;
    }
    void respostasEnquadradas()
    {
        QFETCH(QByteArray, answer);
        server->bruto([&](const PedidoHttp&) { return RespostaHttp::bruta(answer); });
        QString a = QStringLiteral("x"), b = QStringLiteral("y"), c, d;
        try {
            QVERIFY(proxy->ConectaBanco(true, a, b, c, d));
        } catch (const TransportError& error) {
            QFAIL(qPrintable(error.message()));
        }
        QCOMPARE(QStringList({a, b, c, d}), QStringList({"a", "b", "c", "d"}));
    }

    // An answer framed both by its length and in chunks is refused, and its connection is not
    // used again (what follows the refused answer on it could be read as the next answer).
    void ambosOsEnquadramentos()
    {
        const QByteArray whole = "{\"result\":[\"a\",\"b\",\"c\",\"d\",true]}";
        int pedidos = 0;
        server->bruto([&](const PedidoHttp&) {
            if (++pedidos > 1)
                return RespostaHttp(200, whole);
            RespostaHttp answer = RespostaHttp::bruta("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(whole.size())
                                                      + "\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(whole.size(), 16)
                                                      + "\r\n" + whole + "\r\n0\r\n\r\n");
            answer.keepOpen = true;
            return answer;
        });
        QString a, b, c, d;
        QVERIFY_THROWS_EXCEPTION(TransportError, proxy->ConectaBanco(true, a, b, c, d));
        QVERIFY(proxy->ConectaBanco(true, a, b, c, d));
        QCOMPARE(server->pedidos().size(), 2);
        QVERIFY(server->pedidos().at(1).conexao != server->pedidos().at(0).conexao);
    }

    // One rule for every value an answer carries, in a variant, a parameter or a data packet's
    // cell: a number is a 64-bit integer, or a double that holds it as written, or the answer is
    // refused naming where it was; an escaped lone surrogate is refused as raw invalid UTF-8
    // is; a key given twice is refused.
    void valoresExatos_data()
    {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("fragmento");  // empty: the answer is taken
        QTest::addColumn<QVariant>("valor");     // what it gives
        const QString variante = QStringLiteral("AS_DataRequest");
        const QString texto = QStringLiteral("GetMensagemErro");
        const QString real = QStringLiteral("RetornaIDSessaoUsuario");
        QTest::newRow("int64 max") << variante << QByteArray("{\"result\":[9223372036854775807]}") << ""
                                   << QVariant(qlonglong(9223372036854775807LL));
        QTest::newRow("beyond int64") << variante << QByteArray("{\"result\":[9223372036854775809]}")
                                      << "9223372036854775809" << QVariant();
        QTest::newRow("beyond uint64") << variante << QByteArray("{\"result\":[10000000000000000001]}")
                                       << "10000000000000000001" << QVariant();
        QTest::newRow("an integer a double cannot hold, as a double") << variante << QByteArray("{\"result\":[9007199254740993.0]}")
                                                                     << "9007199254740993.0" << QVariant();
        QTest::newRow("a double given with more digits than it holds")
            << real << QByteArray("{\"result\":[0.1000000000000000000001]}") << "0.1000000000000000000001" << QVariant();
        QTest::newRow("a double's 17 digits") << real << QByteArray("{\"result\":[0.10000000000000001]}") << "" << QVariant(0.1);
        QTest::newRow("a decimal fraction") << variante << QByteArray("{\"result\":[2.5e-3]}") << "" << QVariant(0.0025);
        QTest::newRow("an integral double") << variante << QByteArray("{\"result\":[1e19]}") << "" << QVariant(1e19);
        QTest::newRow("beyond a double") << variante << QByteArray("{\"result\":[1e400]}") << "1e400" << QVariant();
        QTest::newRow("deep in a variant") << variante << QByteArray("{\"result\":[{\"map\":{\"n\":[1,18446744073709551616]}}]}")
                                           << "18446744073709551616" << QVariant();
        QTest::newRow("escaped lone high surrogate") << texto << QByteArray("{\"result\":[\"a\\ud800b\"]}") << "substituto"
                                                     << QVariant();
        QTest::newRow("escaped lone low surrogate") << texto << QByteArray("{\"result\":[\"\\udc00\"]}") << "substituto"
                                                    << QVariant();
        QTest::newRow("escaped pair") << texto << QByteArray("{\"result\":[\"\\ud83d\\ude00\"]}") << ""
                                      << QVariant(QString::fromUtf8("\xf0\x9f\x98\x80"));
        QTest::newRow("raw surrogate (CESU)") << texto << QByteArray("{\"result\":[\"\xed\xa0\x80\"]}") << "UTF-8" << QVariant();
        QTest::newRow("result twice") << texto << QByteArray("{\"result\":[\"a\"],\"result\":[\"b\"]}") << "result"
                                      << QVariant();
        QTest::newRow("a key twice in a value") << variante << QByteArray("{\"result\":[{\"map\":{\"a\":1,\"a\":2}}]}")
                                                << "\"a\"" << QVariant();
    }
    void valoresExatos()
    {
        QFETCH(QString, metodo);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, fragmento);
        QFETCH(QVariant, valor);
        server->bruto([&](const PedidoHttp&) { return RespostaHttp(200, corpo); });
        QVariant lido;
        try {
            if (metodo == QLatin1String("AS_DataRequest"))
                lido = proxy->AS_DataRequest(QStringLiteral("dspAux"), QVariant());
            else if (metodo == QLatin1String("GetMensagemErro"))
                lido = proxy->GetMensagemErro();
            else
                lido = proxy->RetornaIDSessaoUsuario();
            QVERIFY2(fragmento.isEmpty(), qPrintable(QStringLiteral("taken as %1").arg(lido.toString())));
        } catch (const TransportError& error) {
            QVERIFY2(!fragmento.isEmpty() && error.message().contains(fragmento), qPrintable(error.message()));
            // The place is named: the parameter of the answer.
            QVERIFY2(error.message().contains(QStringLiteral("ReturnParameter")) || error.message().contains(QStringLiteral("result")),
                     qPrintable(error.message()));
            return;
        }
        QCOMPARE(lido, valor);
    }

    // The same rule for the cells of a data packet, naming the field.
    void pacoteExato_data()
    {
        QTest::addColumn<QByteArray>("celula");
        QTest::addColumn<QString>("fragmento");
        QTest::newRow("an integer a double cannot hold") << QByteArray("9007199254740993.0") << "9007199254740993.0";
        QTest::newRow("beyond int64") << QByteArray("9223372036854775809") << "9223372036854775809";
        QTest::newRow("escaped lone surrogate") << QByteArray("\"\\ud800\"") << "substituto";
        QTest::newRow("raw surrogate (CESU)") << QByteArray("\"\xed\xa0\x80\"") << "UTF-8";
        QTest::newRow("a key twice in a cell") << QByteArray("{\"map\":{\"a\":1,\"a\":2}}") << "\"a\"";
    }
    void pacoteExato()
    {
        QFETCH(QByteArray, celula);
        QFETCH(QString, fragmento);
        const QByteArray packet = "{\"fields\":[{\"name\":\"VALOR\",\"type\":\"\",\"size\":-1}],\"rows\":[[1],[" + celula + "]]}";
        try {
            dataPacketFromBytes(packet);
            QFAIL("taken");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(fragmento), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("VALOR")), qPrintable(error.message()));
        }
    }

    // The call's time covers every step: the TLS handshake, the head, the body.
    void prazoDeCadaEtapa_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("sent");  // what the server sends before it stops
        QTest::newRow("TLS handshake never answered") << true << QByteArray();
        QTest::newRow("head stops midway") << false << QByteArray("HTTP/1.1 200 OK\r\nContent-Le");
        QTest::newRow("body stops midway") << false << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"result\":");
        QTest::newRow("chunks stop midway")
            << false << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"re\r\n");
    }
    void prazoDeCadaEtapa()
    {
        QFETCH(bool, tls);
        QFETCH(QByteArray, sent);
        server->bruto([&](const PedidoHttp&) {
            RespostaHttp answer = RespostaHttp::bruta(sent);
            answer.keepOpen = true;
            return answer;
        });
        ConnectionSettings s = settings();
        s.timeoutMs = 300;
        s.useTls = tls;  // the test server speaks plain TCP: a TLS client waits for its handshake
        connectProxy(true, s);
        try {
            proxy->EmTransacao();
            QFAIL("no error");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("não respondeu em 300 ms")), qPrintable(error.message()));
        }
    }

    // What goes on the wire besides the call itself: the host and the body's length.
    void pedidoHttp()
    {
        metodo("EmTransacao", [](const QJsonArray&) { return QJsonArray{true}; });
        metodo("AS_GetParams", [](const QJsonArray&) { return QJsonArray{fluxo("p"), 1}; });
        QVERIFY(proxy->EmTransacao());
        TDBXStreamValue owner(QByteArray("dono"));
        proxy->AS_GetParams(QStringLiteral("dspAux"), &owner);
        QCOMPARE(server->pedidos().size(), 2);
        const QByteArray host = "127.0.0.1:" + QByteArray::number(server->porta());
        for (const PedidoHttp& pedido : server->pedidos()) {
            QCOMPARE(pedido.headers.value("host"), host);
            QVERIFY(!pedido.headers.contains("transfer-encoding"));
        }
        QVERIFY(!server->pedidos().at(0).headers.contains("content-length"));
        const PedidoHttp& post = server->pedidos().at(1);
        QCOMPARE(post.verb, QByteArray("POST"));
        QCOMPARE(post.headers.value("content-length"), QByteArray::number(post.body.size()));
        QCOMPARE(post.body, QByteArray("[100,111,110,111]"));
    }

    // Calls in a row share one connection; one is not used again once the server closed it,
    // asked for the close, sent what nobody asked for, left part of an answer, or sat idle; and
    // a call is never sent twice.
    void conexaoMantida()
    {
        QByteArray next;  // a raw answer for the next call, when set
        server->bruto([&](const PedidoHttp&) {
            return next.isEmpty() ? RespostaHttp(200, "{\"result\":[true]}") : RespostaHttp::bruta(std::exchange(next, {}));
        });
        const auto conexoes = [&] {
            QList<int> list;
            for (const PedidoHttp& pedido : server->pedidos())
                list.append(pedido.conexao);
            return list;
        };
        const QByteArray body = "{\"result\":[true]}";
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        QVERIFY(proxy->EmTransacao());
        QVERIFY(proxy->EmTransacao());
        next = head + "\r\n" + body;  // and the server closes
        QVERIFY(proxy->EmTransacao());
        QVERIFY(proxy->EmTransacao());
        next = head + "Connection: close\r\n\r\n" + body;
        QVERIFY(proxy->EmTransacao());
        QVERIFY(proxy->EmTransacao());
        QCOMPARE(conexoes(), (QList<int>{1, 1, 1, 2, 2, 3}));

        // Bytes after the answer: the connection is not trusted with the next one.
        server->bruto([&](const PedidoHttp&) {
            RespostaHttp answer = RespostaHttp::bruta(head + "\r\n" + body + "junk");
            answer.keepOpen = true;
            return answer;
        });
        QVERIFY(proxy->EmTransacao());
        server->bruto({});
        metodo("EmTransacao", [](const QJsonArray&) { return QJsonArray{true}; });
        QVERIFY(proxy->EmTransacao());
        QCOMPARE(conexoes().mid(6), (QList<int>{3, 4}));

        // Idle longer than a connection is kept.
        QTest::qWait(int(HttpClient::kKeepIdleMs) + 200);
        QVERIFY(proxy->EmTransacao());
        QCOMPARE(conexoes().mid(8), (QList<int>{5}));

        // The server closes the kept connection as the call arrives: the call fails, and it is
        // not sent again on another connection (the server may have run it).
        server->bruto([](const PedidoHttp&) { return RespostaHttp::bruta({}); });
        try {
            proxy->EmTransacao();
            QFAIL("no error");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("Falha na comunicação")), qPrintable(error.message()));
        }
        QCOMPARE(conexoes().mid(9), (QList<int>{5}));
    }

    void valoresInvalidos_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("int32 too big") << "int32" << QJsonValue(qint64(1) << 31) << "deveria ser inteiro de 32 bits";
        QTest::newRow("int32 with a fraction") << "int32" << QJsonValue(1.5) << "deveria ser inteiro de 32 bits";
        QTest::newRow("stream not Base64") << "stream" << QJsonValue("***") << "pFileStr deveria ser stream";
        QTest::newRow("stream as number") << "stream" << QJsonValue(12) << "pFileStr deveria ser stream";
        QTest::newRow("stream as Base64 text") << "stream" << QJsonValue("TVo=") << "pFileStr deveria ser stream";
        QTest::newRow("stream byte beyond 255") << "stream" << QJsonValue(QJsonArray{77, 256}) << "pFileStr deveria ser stream";
        QTest::newRow("stream byte below 0") << "stream" << QJsonValue(QJsonArray{-1}) << "pFileStr deveria ser stream";
        QTest::newRow("stream byte with a fraction") << "stream" << QJsonValue(QJsonArray{1.5}) << "pFileStr deveria ser stream";
        QTest::newRow("stream byte as text") << "stream" << QJsonValue(QJsonArray{"1"}) << "pFileStr deveria ser stream";
        QTest::newRow("bytes not Base64") << "variant" << QJsonValue(QJsonObject{{"bytes", "***"}}) << "não é Base64";
        QTest::newRow("unknown variant form") << "variant" << QJsonValue(QJsonObject{{"moeda", 1}}) << "forma de variante desconhecida";
        QTest::newRow("bad date-time") << "variant" << QJsonValue(QJsonObject{{"datetime", "ontem"}}) << "forma de variante desconhecida";
    }
    void valoresInvalidos()
    {
        QFETCH(QString, call);
        QFETCH(QJsonValue, value);
        QFETCH(QString, fragment);
        metodo("MostraMonitor", [&](const QJsonArray&) { return QJsonArray{value, true}; });
        metodo("ExecutaSQLInteger", [&](const QJsonArray&) { return QJsonArray{value}; });
        metodo("AS_DataRequest", [&](const QJsonArray&) { return QJsonArray{value}; });
        QIODevice* stream = nullptr;
        try {
            if (call == QLatin1String("stream"))
                proxy->MostraMonitor({}, stream);
            else if (call == QLatin1String("int32"))
                proxy->ExecutaSQLInteger({});
            else
                proxy->AS_DataRequest({}, {});
            QFAIL("no error");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(fragment), qPrintable(error.message()));
        }
        QCOMPARE(stream, nullptr);
    }

    void semResposta()
    {
        ConnectionSettings s = settings();
        s.timeoutMs = 300;
        connectProxy(true, s);
        server->bruto([](const PedidoHttp&) {
            RespostaHttp silent;
            silent.silent = true;
            return silent;
        });
        QElapsedTimer clock;
        clock.start();
        try {
            proxy->EmTransacao();
            QFAIL("no error");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("não respondeu em 300 ms")), qPrintable(error.message()));
        }
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(clock.elapsed() < 3000);

        // The next call on the same proxy works once the server answers again.
        server->bruto({});
        metodo("EmTransacao", [](const QJsonArray&) { return QJsonArray{true}; });
        QVERIFY(proxy->EmTransacao());
    }

    void servidorFechado()
    {
        ConnectionSettings s = settings();
        server.reset();  // nothing listens on the port any more
        connectProxy(true, s);
        QVERIFY_THROWS_EXCEPTION(TransportError, proxy->EmTransacao());
        server = std::make_unique<ServidorTeste>();
    }

    void autenticacao()
    {
        server->exigirUsuario(QStringLiteral("ondara"), QStringLiteral("s3nh@:ç"));
        metodo("EmTransacao", [](const QJsonArray&) { return QJsonArray{true}; });
        ConnectionSettings s = settings();
        s.userName = QStringLiteral("ondara");
        s.password = QStringLiteral("s3nh@:ç");
        s.allowCredentialsWithoutTls = true;  // this server speaks plain HTTP
        connectProxy(true, s);
        QVERIFY(proxy->EmTransacao());

        s.password = QStringLiteral("errada");
        connectProxy(true, s);
        QVERIFY_THROWS_EXCEPTION(Sentinela::Db::DbError, proxy->EmTransacao());
        s.userName.clear();
        connectProxy(true, s);
        QVERIFY_THROWS_EXCEPTION(Sentinela::Db::DbError, proxy->EmTransacao());
    }

    // A password crosses plain HTTP only when the program asks for it: otherwise the link is
    // not even made, and nothing reaches the server.
    void senhaSemTls_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("permitido");
        QTest::addColumn<bool>("feito");
        QTest::newRow("password over plain HTTP") << false << "ondara" << "s3nha" << false << false;
        QTest::newRow("password over plain HTTP, asked for") << false << "ondara" << "s3nha" << true << true;
        QTest::newRow("password over TLS") << true << "ondara" << "s3nha" << false << true;
        QTest::newRow("user without a password") << false << "ondara" << "" << false << true;
        QTest::newRow("no user") << false << "" << "" << false << true;
    }
    void senhaSemTls()
    {
        QFETCH(bool, tls);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(bool, permitido);
        QFETCH(bool, feito);
        ConnectionSettings s = settings();
        s.useTls = tls;
        s.userName = usuario;
        s.password = senha;
        s.allowCredentialsWithoutTls = permitido;
        if (feito) {
            TDBXConnection made(s);
            QCOMPARE(made.settings().userName, usuario);
            return;
        }
        try {
            TDBXConnection refused(s);
            QFAIL("made");
        } catch (const InvalidOperationError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("sem TLS")), qPrintable(error.message()));
        }
        QVERIFY(server->pedidos().isEmpty());
    }

    // The link is used on the thread that made it: a call from another thread is refused with
    // the reason, without touching the link's network objects.
    void outraThread()
    {
        metodo("EmTransacao", [](const QJsonArray&) { return QJsonArray{true}; });
        QVERIFY(proxy->EmTransacao());
        QVERIFY(connection->onOwnerThread());
        QString message;
        bool here = true;
        std::thread other([&] {
            here = connection->onOwnerThread();
            try {
                proxy->EmTransacao();
            } catch (const TransportError& error) {
                message = error.message();
            }
        });
        other.join();
        QVERIFY(!here);
        QCOMPARE(message, QStringLiteral("A ligação com o servidor de aplicação só pode ser usada na thread que a criou"));
        QCOMPARE(server->pedidos().size(), 1);
        QVERIFY(proxy->EmTransacao());
    }

    void sessao()
    {
        server->sessao("S-123.abc");
        metodo("EmTransacao", [](const QJsonArray&) { return QJsonArray{true}; });
        proxy->EmTransacao();
        QVERIFY(!server->pedidos().last().headers.contains("pragma"));
        proxy->EmTransacao();
        QCOMPARE(server->pedidos().last().headers.value("pragma"), QByteArray("dssession=S-123.abc"));
        QCOMPARE(connection->sessionId(), QByteArray("S-123.abc"));
    }

    void tls()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !QSslSocket::supportsSsl())
            QSKIP("no openssl to make a certificate, or no TLS backend");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess make;
        make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                             "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                             dir.filePath("cert.pem")});
        QVERIFY(make.waitForFinished(30000));
        QCOMPARE(make.exitCode(), 0);
        QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate cert(&certFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        QVERIFY(!cert.isNull() && !key.isNull());
        server->usarTls(cert, key);
        metodo("GetMensagemErro", [](const QJsonArray&) { return QJsonArray{"por TLS"}; });

        ConnectionSettings s = settings();
        s.useTls = true;
        connectProxy(true, s);
        QVERIFY_THROWS_EXCEPTION(TransportError, proxy->GetMensagemErro());  // a certificate nobody vouches for

        s.caCertificates = {cert};
        connectProxy(true, s);
        QCOMPARE(proxy->GetMensagemErro(), QStringLiteral("por TLS"));
    }
};

QTEST_MAIN(TestProxy)
#include "test_proxy.moc"
