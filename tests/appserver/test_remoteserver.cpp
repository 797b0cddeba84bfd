// Client datasets bound to TCustomRemoteServer: the loopback application server runs the
// provider dspAux over a log written by the recording writers, and the client dataset finds
// the same fields and rows as the same statement through an in-process provider; the server's
// failures reach the client dataset with the server's message. On SQLite, and on Firebird and
// PostgreSQL when their test servers run.

#include "ClientDataSet.h"
#include "ONDFuncoes.h"
#include "RemoteServerHttp.h"
#include "ServidorTeste.h"
#include "TestDatabases.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;
using namespace Sentinela::DataSnap;
using Db::ClientDataSet;
using Db::DataPacket;
using Db::DataSetProvider;
using Db::DbError;
using Db::SqlDataSet;
using Test::ServidorTeste;

namespace {

// The bytes of a stream as it travels: the array of their values.
QByteArray deFluxo(const QJsonValue& json)
{
    QByteArray bytes;
    for (const QJsonValue& value : json.toArray())
        bytes.append(char(value.toInt()));
    return bytes;
}

// The server's side of the "DATASNAP" technology: AS_GetRecords runs the command text on the
// provider of that name.
class ModuloServidor {
public:
    explicit ModuloServidor(const QSqlDatabase& db) : m_sdsAux(db), m_dspAux(QStringLiteral("dspAux"))
    {
        m_dspAux.setDataSet(&m_sdsAux);
    }

    void publicar(ServidorTeste& server)
    {
        server.metodo(QStringLiteral("TdmConexaoServer.AS_GetRecords"), "TIITJJ", [this](const QJsonArray& p) {
            ++chamadas;
            if (p.size() != 6)
                throw std::runtime_error("AS_GetRecords recebe 6 parâmetros");
            if (p.at(0).toString() != m_dspAux.objectName())
                throw std::runtime_error(QStringLiteral("Provedor '%1' não encontrado").arg(p.at(0).toString()).toStdString());
            QList<Db::CommandParam> params;
            if (!p.at(4).isNull())
                params = paramsFromBytes(deFluxo(p.at(4)));
            ultimasOpcoes = p.at(2).toInt();
            const DataPacket packet = m_dspAux.fetch(p.at(3).toString(), params);
            const QByteArray bytes = dataPacketToBytes(packet);
            return QJsonArray{qint64(packet.rowCount()), QJsonValue::Null, QJsonValue::Null,
                              QJsonObject{{"bytes", QString::fromLatin1(bytes.toBase64())}}};
        });
        server.metodo(QStringLiteral("TdmConexaoServer.AS_GetProviderNames"),
                      [](const QJsonArray&) { return QJsonArray{"dspAux, dspGravaRegistro"}; });
    }

    int chamadas = 0;
    int ultimasOpcoes = 0;

private:
    SqlDataSet m_sdsAux;
    DataSetProvider m_dspAux;
};

// Two runs with occurrences of every kind, a statement and a payload.
void escreverLog(QSqlDatabase& db)
{
    const int32_t run1 = IncluiProcesso(db, QStringLiteral("CENTRAL.EXE"), QStringLiteral("Config 'A'"),
                                        QStringLiteral("Importação de pedidos"));
    int32_t seq = 1;
    GravaOcorrencia(db, run1, seq, QStringLiteral("Iniciando processamento"), QStringLiteral("N"), QStringLiteral("S"),
                    QStringLiteral("N"));
    GravaSQLLog(db, run1, seq, QStringLiteral("Consulta de pedidos"),
                QStringLiteral("select * from PEDIDO where SITUACAO = 'A' -- ") + QString(5000, QLatin1Char('x')), true);
    GravaXMLLog(db, run1, seq, QStringLiteral("E"), QStringLiteral("Retorno"), QStringLiteral("<a>ç</a>"), true);
    GravaExcecaoLog(db, run1, seq, QStringLiteral("Falha: chave duplicada 'PK'"));
    EncerraProcesso(db, run1, QStringLiteral("E"));
    const int32_t run2 = IncluiProcesso(db, QStringLiteral("VENDAS.DLL"), QString(), QStringLiteral("Exportação"));
    seq = 1;
    GravaOcorrencia(db, run2, seq, QStringLiteral("Detalhe"), QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("S"));
}

struct Parametro {
    QString nome;
    QVariant valor;
};

void aplicar(ClientDataSet& cds, const QString& sql, const QList<Parametro>& params)
{
    cds.setCommandText(sql);
    for (const Parametro& p : params) {
        if (p.valor.typeId() == QMetaType::QDateTime)
            cds.setParamDateTime(p.nome, p.valor.toDateTime());
        else if (p.valor.typeId() == QMetaType::QString)
            cds.setParamText(p.nome, p.valor.toString());
        else
            cds.setParamInteger(p.nome, p.valor.toLongLong());
    }
}

// Every visible row, cell by cell, as "null" or type and text.
QStringList linhas(ClientDataSet& cds)
{
    QStringList rows;
    for (int row = 0; row < cds.recordCount(); ++row) {
        QStringList cells;
        for (int field = 0; field < cds.fieldCount(); ++field) {
            const QVariant value = cds.value(row, field);
            cells << (value.isNull() ? QStringLiteral("null") : Db::displayText(value));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

Q_DECLARE_METATYPE(QList<Parametro>)

class TestRemoteServer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString kind;
    std::unique_ptr<ServidorTeste> server;
    std::unique_ptr<ModuloServidor> modulo;
    std::unique_ptr<TDBXConnection> connection;
    std::unique_ptr<TCustomRemoteServer> remote;

    // Connects again with these settings (the loopback server and its module stay).
    void religar(const ConnectionSettings& s)
    {
        remote.reset();
        connection = std::make_unique<TDBXConnection>(s);
        remote = std::make_unique<TCustomRemoteServer>(*connection);
    }

    QSqlDatabase abrir(const QString& k)
    {
        kind = k;
        QSqlDatabase client;
        QSqlDatabase serverDb;
        if (k == QLatin1String("firebird")) {
            client = Test::FirebirdServer::freshLog(QStringLiteral("appserver"), QStringLiteral("cliente"));
            serverDb = Test::FirebirdServer::open(client.databaseName(), QStringLiteral("servidor"));
        } else if (k == QLatin1String("postgresql")) {
            client = Test::PostgresServer::freshLog(QStringLiteral("appserver"), QStringLiteral("cliente"));
            serverDb = Test::PostgresServer::open(client.databaseName(), QStringLiteral("servidor"));
        } else {
            static int files = 0;
            const QString path = dir.filePath(QStringLiteral("log-%1.db").arg(++files));
            client = Test::openSqlite(path, QStringLiteral("cliente"));
            serverDb = Test::openSqlite(path, QStringLiteral("servidor"), false);
        }
        escreverLog(client);
        server = std::make_unique<ServidorTeste>();
        server->iniciar();
        modulo = std::make_unique<ModuloServidor>(serverDb);
        modulo->publicar(*server);
        ConnectionSettings s;
        s.port = server->porta();
        s.timeoutMs = 10000;
        connection = std::make_unique<TDBXConnection>(s);
        remote = std::make_unique<TCustomRemoteServer>(*connection);
        return client;
    }

private slots:
    void cleanup()
    {
        remote.reset();
        connection.reset();
        modulo.reset();
        server.reset();
        Test::dropConnection(QStringLiteral("servidor"));
        Test::dropConnection(QStringLiteral("cliente"));
    }

    void mesmasLinhas_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<Parametro>>("params");
        const QString all = QStringLiteral(
            "select o.PROCESSO, o.SEQUENCIA, o.EXECUCAO, o.DESCRICAO, o.TIPO, o.DETALHADO, p.MODULO, p.CONFIGURACAO, "
            "p.STATUS from ITC_LOG_OCORRENCIA o join ITC_LOG_PROCESSO p on p.PROCESSO = o.PROCESSO "
            "order by o.PROCESSO desc, o.SEQUENCIA desc");
        for (const QString& banco : {QStringLiteral("sqlite"), QStringLiteral("firebird"), QStringLiteral("postgresql")}) {
            const QByteArray tag = banco.toLatin1() + ' ';
            QTest::newRow(tag + "every occurrence") << banco << all << QList<Parametro>{};
            QTest::newRow(tag + "integer parameter")
                << banco << QStringLiteral("select PROCESSO, SEQUENCIA, DESCRICAO from ITC_LOG_OCORRENCIA where PROCESSO = :PROCESSO order by SEQUENCIA")
                << QList<Parametro>{{QStringLiteral("PROCESSO"), 1LL}};
            QTest::newRow(tag + "text parameter")
                << banco << QStringLiteral("select PROCESSO, DESCRICAO from ITC_LOG_PROCESSO where MODULO = :MODULO")
                << QList<Parametro>{{QStringLiteral("MODULO"), QStringLiteral("CENTRAL.EXE")}};
            QTest::newRow(tag + "date-time parameter")
                << banco << QStringLiteral("select PROCESSO, INICIO, FIM from ITC_LOG_PROCESSO where INICIO >= :INICIO order by PROCESSO")
                << QList<Parametro>{{QStringLiteral("INICIO"), QDateTime::currentDateTime().addDays(-1)}};
            QTest::newRow(tag + "statement pieces")
                << banco << QStringLiteral("select PROCESSO, SEQUENCIA, CONTADOR, SQL from ITC_LOG_SQL order by CONTADOR")
                << QList<Parametro>{};
            QTest::newRow(tag + "payload") << banco << QStringLiteral("select XML from ITC_LOG_XML") << QList<Parametro>{};
            QTest::newRow(tag + "no rows")
                << banco << QStringLiteral("select PROCESSO, STATUS from ITC_LOG_PROCESSO where PROCESSO < 0")
                << QList<Parametro>{};
        }
    }
    void mesmasLinhas()
    {
        QFETCH(QString, banco);
        QFETCH(QString, sql);
        QFETCH(QList<Parametro>, params);
        SENTINELA_REQUIRE_SERVER(banco);
        QSqlDatabase client = abrir(banco);
        QVERIFY(client.isOpen());

        QObject module;  // the client's data module: direct provider beside the client dataset
        SqlDataSet sdsAux(client);
        auto* dspAux = new DataSetProvider(QStringLiteral("dspAux"), &module);
        dspAux->setDataSet(&sdsAux);
        auto* direct = new ClientDataSet(&module);
        direct->setProviderName(QStringLiteral("dspAux"));
        aplicar(*direct, sql, params);
        direct->open();

        ClientDataSet cdsAux;
        cdsAux.setProviderName(QStringLiteral("dspAux"));
        cdsAux.setRemoteServer(remote.get());
        aplicar(cdsAux, sql, params);
        cdsAux.open();

        QCOMPARE(modulo->chamadas, 1);
        QCOMPARE(modulo->ultimasOpcoes, kGetRecordsMetaData | kGetRecordsReset);
        QCOMPARE(cdsAux.fieldCount(), direct->fieldCount());
        for (int i = 0; i < direct->fieldCount(); ++i) {
            QCOMPARE(cdsAux.fieldDefs().at(i).name, direct->fieldDefs().at(i).name);
            QCOMPARE(cdsAux.fieldDefs().at(i).type, direct->fieldDefs().at(i).type);
            QCOMPARE(cdsAux.fieldDefs().at(i).size, direct->fieldDefs().at(i).size);
        }
        QCOMPARE(linhas(cdsAux), linhas(*direct));
        if (!sql.contains(QLatin1String("< 0")))
            QVERIFY(cdsAux.recordCount() > 0);
        for (int row = 0; row < direct->recordCount(); ++row)
            for (int field = 0; field < direct->fieldCount(); ++field) {
                const QVariant here = direct->value(row, field);
                if (!here.isNull())
                    QVERIFY2(cdsAux.value(row, field).metaType() == here.metaType(), qPrintable(QStringLiteral("%1: %2 %3 / field %4").arg(direct->fieldDefs().at(field).name, QString::fromLatin1(cdsAux.value(row, field).metaType().name()), QString::fromLatin1(here.metaType().name()), QString::fromLatin1(QMetaType(direct->fieldDefs().at(field).type).name()))));
            }

        // The link keeps its prepared command for later opens.
        cdsAux.close();
        cdsAux.open();
        QCOMPARE(connection->commandsCreated(), 1);
    }

    void falhasDoServidor()
    {
        abrir(QStringLiteral("sqlite"));
        ClientDataSet cds;
        cds.setRemoteServer(remote.get());
        cds.setProviderName(QStringLiteral("dspOutro"));
        cds.setCommandText(QStringLiteral("select 1 as A"));
        try {
            cds.open();
            QFAIL("no error");
        } catch (const DbError& error) {
            QCOMPARE(error.message(), QStringLiteral("Provedor 'dspOutro' não encontrado"));
        }
        QVERIFY(!cds.active());

        cds.setProviderName(QStringLiteral("dspAux"));
        cds.setCommandText(QStringLiteral("select NADA from TABELA_QUE_NAO_EXISTE"));
        try {
            cds.open();
            QFAIL("no error");
        } catch (const ServerMethodError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("TABELA_QUE_NAO_EXISTE")), qPrintable(error.message()));
        }
        QVERIFY(!cds.active());

        // A server that answers with something other than a data packet.
        server->metodo(QStringLiteral("TdmConexaoServer.AS_GetRecords"), [](const QJsonArray&) {
            return QJsonArray{1, QJsonValue::Null, QJsonValue::Null, "não é um pacote"};
        });
        QVERIFY_THROWS_EXCEPTION(TransportError, cds.open());
        server->metodo(QStringLiteral("TdmConexaoServer.AS_GetRecords"), [](const QJsonArray&) {
            const QByteArray bad = R"({"fields":[{"name":"A","type":"int","size":0}],"rows":[[1],[2,3]]})";
            return QJsonArray{1, QJsonValue::Null, QJsonValue::Null, QJsonObject{{"bytes", QString::fromLatin1(bad.toBase64())}}};
        });
        try {
            cds.open();
            QFAIL("no error");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("2 valores para 1 campos")), qPrintable(error.message()));
        }
        QVERIFY(!cds.active());

        // Many fields and many empty rows: a small answer whose rows do not fit its fields is
        // refused as such, without first making room for every field of every row.
        server->metodo(QStringLiteral("TdmConexaoServer.AS_GetRecords"), [](const QJsonArray&) {
            const int count = 200000;
            QByteArray bad = R"({"fields":[)";
            for (int i = 0; i < count; ++i)
                bad += QByteArray(i ? "," : "") + R"({"name":"A","type":"","size":0})";
            bad += R"(],"rows":[)";
            for (int i = 0; i < count; ++i)
                bad += i ? ",[]" : "[]";
            bad += "]}";
            return QJsonArray{1, QJsonValue::Null, QJsonValue::Null, QJsonObject{{"bytes", QString::fromLatin1(bad.toBase64())}}};
        });
        try {
            cds.open();
            QFAIL("no error");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("0 valores para 200000 campos")), qPrintable(error.message()));
        }
        QVERIFY(!cds.active());
    }

    // A value that does not fit its field exactly is refused with the field's name; a value
    // that fits exactly arrives unchanged.
    void valoresExatos_data()
    {
        QTest::addColumn<QByteArray>("tipo");
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<QVariant>("esperado");  // invalid: refused
        const QVariant refused;
        QTest::newRow("int over its range") << QByteArray("int") << QByteArray("9999999999") << refused;
        QTest::newRow("int under its range") << QByteArray("int") << QByteArray("-3000000000") << refused;
        QTest::newRow("int given a fraction") << QByteArray("int") << QByteArray(R"({"double":2.75})") << refused;
        QTest::newRow("int given a bare fraction") << QByteArray("int") << QByteArray("2.75") << refused;
        QTest::newRow("int given a text") << QByteArray("int") << QByteArray(R"("12")") << refused;
        QTest::newRow("int given true") << QByteArray("int") << QByteArray("true") << refused;
        QTest::newRow("Boolean given 7") << QByteArray("bool") << QByteArray("7") << refused;
        QTest::newRow("Boolean given 1") << QByteArray("bool") << QByteArray("1") << refused;
        QTest::newRow("short over its range") << QByteArray("short") << QByteArray("40000") << refused;
        QTest::newRow("qlonglong given a fraction") << QByteArray("qlonglong") << QByteArray(R"({"double":0.5})") << refused;
        QTest::newRow("double given 2^63-1") << QByteArray("double") << QByteArray("9223372036854775807") << refused;
        QTest::newRow("text given a number") << QByteArray("QString") << QByteArray("5") << refused;
        QTest::newRow("date-time given a text") << QByteArray("QDateTime") << QByteArray(R"("2024-01-01")") << refused;
        QTest::newRow("int at its top") << QByteArray("int") << QByteArray("2147483647") << QVariant(2147483647);
        QTest::newRow("int at its bottom") << QByteArray("int") << QByteArray("-2147483648") << QVariant(int(-2147483647 - 1));
        QTest::newRow("int given an integral double") << QByteArray("int") << QByteArray(R"({"double":3})") << QVariant(3);
        QTest::newRow("qlonglong beyond doubles") << QByteArray("qlonglong") << QByteArray("9007199254740993")
                                                  << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("double given an integer") << QByteArray("double") << QByteArray("5") << QVariant(5.0);
        QTest::newRow("Boolean given true") << QByteArray("bool") << QByteArray("true") << QVariant(true);
        QTest::newRow("null in an int field") << QByteArray("int") << QByteArray("null") << QVariant::fromValue(nullptr);
    }
    void valoresExatos()
    {
        QFETCH(QByteArray, tipo);
        QFETCH(QByteArray, valor);
        QFETCH(QVariant, esperado);
        abrir(QStringLiteral("sqlite"));
        const QByteArray packet = "{\"fields\":[{\"name\":\"PROCESSO\",\"type\":\"qlonglong\",\"size\":0},"
                                  "{\"name\":\"VALOR\",\"type\":\"" + tipo + "\",\"size\":0,\"valueType\":\"" + tipo
                                  + "\"}],\"rows\":[[1,null],[2," + valor + "]]}";
        server->metodo(QStringLiteral("TdmConexaoServer.AS_GetRecords"), [&](const QJsonArray&) {
            return QJsonArray{2, QJsonValue::Null, QJsonValue::Null, QJsonObject{{"bytes", QString::fromLatin1(packet.toBase64())}}};
        });
        ClientDataSet cds;
        cds.setRemoteServer(remote.get());
        cds.setProviderName(QStringLiteral("dspAux"));
        cds.setCommandText(QStringLiteral("select PROCESSO, VALOR from X"));
        if (!esperado.isValid()) {
            try {
                cds.open();
                QFAIL(qPrintable(QStringLiteral("accepted: %1").arg(Db::displayText(cds.value(1, 1)))));
            } catch (const TransportError& error) {
                QVERIFY2(error.message().contains(QStringLiteral("VALOR")), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QString::fromLatin1(valor)), qPrintable(error.message()));
            }
            QVERIFY(!cds.active());
            return;
        }
        cds.open();
        const QVariant got = cds.value(1, 1);
        if (esperado.metaType() == QMetaType::fromType<std::nullptr_t>()) {
            QVERIFY(got.isNull());
            return;
        }
        QCOMPARE(got.metaType(), esperado.metaType());
        QCOMPARE(got, esperado);
    }

    // What a packet may decode to is capped: rows, cells and the memory its values take. A
    // packet beyond a cap is refused as such, before room is made for its cells.
    void pacotesAlemDosLimites_data()
    {
        QTest::addColumn<int>("campos");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<int>("texto");  // characters of each value, 0 for the number 1
        QTest::addColumn<QString>("fragmento");  // empty: decoded whole
        QTest::newRow("rows over their cap") << 1 << 1001 << 0 << "mais de 1000 linhas";
        QTest::newRow("cells over their cap") << 100 << 51 << 0 << "mais de 5000 valores";
        QTest::newRow("bytes over their cap") << 1 << 2 << 300000 << "mais de 1048576 bytes";
        QTest::newRow("rows at their cap") << 1 << 1000 << 0 << "";
        QTest::newRow("cells at their cap") << 100 << 50 << 0 << "";
        QTest::newRow("texts within the bytes") << 2 << 2 << 100000 << "";
    }
    void pacotesAlemDosLimites()
    {
        QFETCH(int, campos);
        QFETCH(int, linhas);
        QFETCH(int, texto);
        QFETCH(QString, fragmento);
        abrir(QStringLiteral("sqlite"));
        ConnectionSettings s = connection->settings();
        s.maxPacketRows = 1000;
        s.maxPacketCells = 5000;
        s.maxPacketBytes = 1024 * 1024;
        religar(s);
        QByteArray packet = "{\"fields\":[";
        for (int f = 0; f < campos; ++f)
            packet += QByteArray(f ? "," : "") + "{\"name\":\"C" + QByteArray::number(f) + "\",\"type\":\"\",\"size\":0}";
        packet += "],\"rows\":[";
        const QByteArray value = texto ? '"' + QByteArray(texto, 'x') + '"' : QByteArray("1");
        for (int r = 0; r < linhas; ++r) {
            packet += r ? ",[" : "[";
            for (int f = 0; f < campos; ++f)
                packet += (f ? "," : "") + value;
            packet += "]";
        }
        packet += "]}";
        server->metodo(QStringLiteral("TdmConexaoServer.AS_GetRecords"), [&](const QJsonArray&) {
            return QJsonArray{linhas, QJsonValue::Null, QJsonValue::Null, QJsonObject{{"bytes", QString::fromLatin1(packet.toBase64())}}};
        });
        ClientDataSet cds;
        cds.setRemoteServer(remote.get());
        cds.setProviderName(QStringLiteral("dspAux"));
        cds.setCommandText(QStringLiteral("select C0 from X"));
        if (fragmento.isEmpty()) {
            cds.open();
            QCOMPARE(cds.recordCount(), linhas);
            QCOMPARE(cds.fieldCount(), campos);
            return;
        }
        try {
            cds.open();
            QFAIL("decoded");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(fragmento), qPrintable(error.message()));
        }
        QVERIFY(!cds.active());
    }

    // A packet that is not strict JSON of that form is refused as such, whatever part of it
    // is wrong.
    void pacotesMalformados_data()
    {
        QTest::addColumn<QByteArray>("pacote");
        const QByteArray fields = "{\"fields\":[{\"name\":\"A\",\"type\":\"\",\"size\":0}],";
        QTest::newRow("trailing bytes") << fields + "\"rows\":[[1]]} x";
        QTest::newRow("unterminated text") << fields + "\"rows\":[[\"abc]]}";
        QTest::newRow("unknown escape") << fields + "\"rows\":[[\"a\\qb\"]]}";
        QTest::newRow("escape of a NUL byte") << fields + QByteArray("\"rows\":[[\"a\\") + '\0' + "b\"]]}";
        QTest::newRow("raw NUL byte in a text") << fields + QByteArray("\"rows\":[[\"a") + '\0' + "b\"]]}";
        QTest::newRow("control character in a text") << fields + "\"rows\":[[\"a\tb\"]]}";
        QTest::newRow("short unicode escape") << fields + "\"rows\":[[\"\\u12\"]]}";
        QTest::newRow("invalid UTF-8") << fields + "\"rows\":[[\"\xc3\x28\"]]}";
        QTest::newRow("lone minus") << fields + "\"rows\":[[-]]}";
        QTest::newRow("leading zero") << fields + "\"rows\":[[01]]}";
        QTest::newRow("number out of range") << fields + "\"rows\":[[1e400]]}";
        QTest::newRow("fraction without digits") << fields + "\"rows\":[[1.]]}";
        QTest::newRow("fields twice") << fields + "\"fields\":[],\"rows\":[]}";
        QTest::newRow("rows not a list") << fields + "\"rows\":{\"a\":1}}";
        QTest::newRow("row not a list") << fields + "\"rows\":[1]}";
        QTest::newRow("no rows") << QByteArray("{\"fields\":[]}");
        QTest::newRow("fields not a list") << QByteArray("{\"fields\":1,\"rows\":[]}");
        QTest::newRow("nested too deep") << fields + "\"rows\":[[" + QByteArray(100, '[') + QByteArray(100, ']') + "]]}";
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("empty") << QByteArray();
    }
    void pacotesMalformados()
    {
        QFETCH(QByteArray, pacote);
        try {
            const Db::DataPacket packet = dataPacketFromBytes(pacote);
            QFAIL(qPrintable(QStringLiteral("decoded %1 values").arg(packet.cells.size())));
        } catch (const TransportError& error) {
            QVERIFY(!error.message().isEmpty());
        }
    }

    // Decoding counts against the call's time: a packet whose time is up is not decoded.
    void decodificacaoNoPrazo()
    {
        Db::DataPacket packet;
        packet.fields = {{QStringLiteral("A"), QMetaType::Int, 0}};
        for (int i = 0; i < 10; ++i)
            packet.cells.append(i);
        const QByteArray bytes = dataPacketToBytes(packet);
        PacketLimits limits;
        QCOMPARE(dataPacketFromBytes(bytes, limits).cells, packet.cells);
        limits.deadline = QDeadlineTimer(0);
        try {
            dataPacketFromBytes(bytes, limits);
            QFAIL("decoded");
        } catch (const TransportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("tempo limite")), qPrintable(error.message()));
        }
    }

    void nomesDosProvedores_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QStringList>("nomes");
        QTest::newRow("as the server writes them") << "dspAux, dspGravaRegistro" << QStringList{"dspAux", "dspGravaRegistro"};
        QTest::newRow("blank entries") << " dspAux , ,dspX" << QStringList{"dspAux", "dspX"};
        QTest::newRow("tabs and line breaks") << "\tdspAux,\r\n,dspX\n" << QStringList{"dspAux", "dspX"};
        QTest::newRow("only blanks") << " , ," << QStringList{};
        QTest::newRow("none") << "" << QStringList{};
    }
    void nomesDosProvedores()
    {
        QFETCH(QString, lista);
        QFETCH(QStringList, nomes);
        abrir(QStringLiteral("sqlite"));
        server->metodo(QStringLiteral("TdmConexaoServer.AS_GetProviderNames"), [&](const QJsonArray&) { return QJsonArray{lista}; });
        QCOMPARE(remote->providerNames(), nomes);
    }
};

QTEST_GUILESS_MAIN(TestRemoteServer)
#include "test_remoteserver.moc"
