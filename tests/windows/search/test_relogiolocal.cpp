// The log's date-times are the wall clock of the host that recorded them. In a time zone other
// than UTC (this program runs in America/Sao_Paulo, three hours behind), a run recorded through
// the library is found by the monitor's time window and by the search's period, and its times
// read back as they were recorded, on SQLite, on Firebird and on PostgreSQL - whose Qt driver
// would send a bound date-time as UTC, which a timestamp column then takes for its wall clock.

#include "ConsultaLog.h"
#include "LogFixture.h"
#include "ONDFuncoes.h"
#include "udmSentinela.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace Sentinela;
using namespace SearchTest;

namespace {

QDateTime agoraAoSegundo()
{
    const QDateTime agora = QDateTime::currentDateTime();
    return agora.addMSecs(-agora.time().msec());
}

// The wall clock of a value as the windows show it.
QString comoMostrado(const QDateTime& valor)
{
    return valor.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool entre(const QDateTime& valor, const QDateTime& de, const QDateTime& ate)
{
    const QString v = comoMostrado(valor);
    return v >= comoMostrado(de) && v <= comoMostrado(ate);
}

}  // namespace

class TestRelogioLocal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The monitor's connection settings for the test's log of a kind.
    struct Conexao {
        QString tipo, host, dataBase, user, password, hostConnection;
    };

    Conexao novoLog(const QString& kind)
    {
        const QString nome = QStringLiteral("relogio_") + kind;
        if (kind == QLatin1String("firebird")) {
            const QString path = Test::FirebirdServer::freshLog(QStringLiteral("relogio.fdb"), nome).databaseName();
            return {QStringLiteral("Firebird"), QString(),
                    QStringLiteral("%1/%2:%3").arg(Test::FirebirdServer::host()).arg(Test::FirebirdServer::port()).arg(path),
                    Test::FirebirdServer::user(), Test::FirebirdServer::password(), nome};
        }
        if (kind == QLatin1String("postgresql")) {
            const QString banco = Test::PostgresServer::freshLog(QStringLiteral("relogio"), nome).databaseName();
            return {QStringLiteral("PostgreSQL"), Test::PostgresServer::address(), banco, Test::PostgresServer::user(),
                    Test::PostgresServer::password(), nome};
        }
        const QString path = m_dir.filePath(QStringLiteral("relogio.db"));
        QFile::remove(path);
        Test::openSqlite(path, nome);
        return {QStringLiteral("SQLite"), QString(), path, QString(), QString(), nome};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!TimeZone::installed("America/Sao_Paulo"))
            QSKIP("time zone data not installed");
        QCOMPARE(QDateTime::currentDateTime().offsetFromUtc(), -3 * 3600);
    }

    void gravadoEAchado_data() { Backends::addColumn(); }
    void gravadoEAchado()
    {
        QFETCH(QString, backend);
        SENTINELA_REQUIRE_SERVER(backend);
        const Conexao conexao = novoLog(backend);
        const auto fecha = qScopeGuard([&conexao] { Test::dropConnection(conexao.hostConnection); });

        // Recorded through the library, on the host's connection.
        const QDateTime antes = agoraAoSegundo();
        int32_t processo = 0;
        {
            QSqlDatabase db = QSqlDatabase::database(conexao.hostConnection);
            QVERIFY(db.isOpen());
            processo = IncluiProcesso(db, QStringLiteral("Relógio.dll"), QStringLiteral("Padrão"), QStringLiteral("Fuso"));
            QVERIFY(processo > 0);
            int32_t sequencia = 1;
            GravaOcorrencia(db, processo, sequencia, QStringLiteral("Iniciando processamento"), QStringLiteral("N"),
                            QStringLiteral("S"), QStringLiteral("N"));
            EncerraProcesso(db, processo, QStringLiteral("C"));
        }
        const QDateTime depois = agoraAoSegundo().addSecs(1);

        // The monitor on its own connection, over the last five minutes.
        TdmSentinela dm;
        QStringList avisos;
        dm.setAviso([&avisos](const QString& texto) { avisos << texto; });
        dm.ConexaoDB().setTipo(conexao.tipo);
        dm.ConexaoDB().setHost(conexao.host);
        dm.ConexaoDB().setDataBase(conexao.dataBase);
        dm.ConexaoDB().setUserName(conexao.user);
        dm.ConexaoDB().setPasswd(conexao.password);
        dm.AbreBanco();
        QVERIFY2(avisos.isEmpty(), qPrintable(avisos.join(u'\n')));

        TParConsulta par;
        par.TipoLog = QStringLiteral("C");
        par.Minutos = 5;
        dm.BuscaLogDia(par);
        Db::ClientDataSet& monitor = dm.cdsLogFinal();
        QStringList linhas;
        for (monitor.first(); !monitor.eof(); monitor.next()) {
            linhas << monitor.fieldAsText(QStringLiteral("ULTIMO_REGISTRO")) + QLatin1Char(' ') +
                          monitor.fieldAsText(QStringLiteral("DESCRICAO_OCORRENCIA")).left(23);
            QCOMPARE(monitor.fieldAsInteger(QStringLiteral("PROCESSO")), processo);
            const QDateTime execucao = monitor.fieldAsDateTime(QStringLiteral("EXECUCAO"));
            QVERIFY2(entre(execucao, antes, depois),
                     qPrintable(comoMostrado(execucao) + QStringLiteral(" fora de ") + comoMostrado(antes) +
                                QStringLiteral(" .. ") + comoMostrado(depois)));
        }
        QCOMPARE(linhas, QStringList({"S Processamento Concluído", "N Iniciando processamento"}));

        par.TipoLog = QStringLiteral("R");
        dm.BuscaLogDia(par);
        QCOMPARE(monitor.recordCount(), 1);
        QVERIFY(entre(monitor.fieldAsDateTime(QStringLiteral("INICIO")), antes, depois));
        QVERIFY(entre(monitor.fieldAsDateTime(QStringLiteral("FIM")), antes, depois));

        // The search on the monitor's data module, over a period around the run, then over
        // one that ends a minute before it.
        TFiltroPesquisa filtro;
        filtro.Modulos = {QStringLiteral("Relógio.dll")};
        filtro.DataIni = antes.addSecs(-60);
        filtro.DataFim = depois.addSecs(60);
        AbrePesquisa(dm.cdsAux(), filtro, dm.ConexaoDB().Tipo());
        QCOMPARE(dm.cdsAux().recordCount(), 1);
        const auto cdsLog = CriaCdsLog(dm.cdsAux());
        QCOMPARE(CopiaResultado(dm.cdsAux(), *cdsLog), QString());
        dm.cdsAux().close();
        QCOMPARE(cdsLog->fieldAsInteger(QStringLiteral("PROCESSO")), processo);
        for (const char* campo : {"INICIO", "FIM", "EXECUCAO"})
            QVERIFY2(entre(cdsLog->fieldAsDateTime(QLatin1String(campo)), antes, depois),
                     qPrintable(QLatin1String(campo) + QLatin1Char(' ') + cdsLog->fieldAsText(QLatin1String(campo))));

        filtro.DataIni = antes.addSecs(-3 * 3600);
        filtro.DataFim = antes.addSecs(-60);
        AbrePesquisa(dm.cdsAux(), filtro, dm.ConexaoDB().Tipo());
        QCOMPARE(dm.cdsAux().recordCount(), 0);
        dm.cdsAux().close();
    }
};

// The whole program in the zone, from its start: the recording writers, the windows' queries
// and the drivers all see the same local clock.
int main(int argc, char** argv)
{
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    QCoreApplication app(argc, argv);
    TestRelogioLocal test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_relogiolocal.moc"
