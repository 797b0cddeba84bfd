// `sentinela journal`, run as a user runs it, on journals that the journal unit wrote.

#include "SentinelaProcess.h"
#include "Spool.h"
#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace ToolsTest;
using namespace Sentinela;

namespace {

Spool::Occurrence occurrence(qint32 run, qint32 sequencia, const QString& descricao)
{
    Spool::Occurrence o;
    o.run = run;
    o.sequencia = sequencia;
    o.execucao = {1767236400123, -10800};  // 01/01/2026 00:00:00.123 at -03:00
    o.descricao = descricao;
    o.tipo = QStringLiteral("E");
    return o;
}

QStringList entryLines(const QString& out)
{
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype header = lines.indexOf(QRegularExpression(QStringLiteral("^\\s+POSIÇÃO .*$")));
    return header < 0 ? QStringList() : lines.mid(header + 1);
}

}  // namespace

class TestJournalCommand : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // One line per pending entry: its kind, run, sequence, when the host made the call and the
    // start of its text on one line; those a replay wrote only with --all; a cut frame counted.
    void showListsWhatIsPending()
    {
        const QString path = m_dir.filePath(QStringLiteral("a.journal"));
        Spool::Journal journal = Spool::Journal::atPath(path);
        Spool::Registration registration;
        registration.provisionalRun = -4;
        registration.modulo = QStringLiteral("CENTRAL.EXE");
        registration.descricao = QStringLiteral("Pedidos");
        registration.inicio = {1767236400000, -10800};
        journal.append(registration);
        journal.append(occurrence(-4, 1, QStringLiteral("falhou\r\nna linha 2") + QChar(u'\0') + QStringLiteral("fim")));
        Spool::StatementRecord statement;
        statement.run = -4;
        statement.sequencia = 2;
        statement.descricao = QStringLiteral("Execução de SQL");
        statement.pieces = {QStringLiteral("select 1"), QStringLiteral(" from dual")};
        statement.data = {1767236401000, -10800};
        journal.append(statement);
        Spool::PayloadRecord payload;
        payload.run = -4;
        payload.sequencia = 3;
        payload.descricao = QStringLiteral("XML Envio");
        payload.xml = "<pedido numero=\"1\"/>";
        payload.data = {1767236402000, -10800};
        journal.append(payload);
        Spool::Closing closing;
        closing.run = -4;
        closing.status = QStringLiteral("E");
        closing.fim = {1767236403000, -10800};
        journal.append(closing);
        int taken = 0;
        journal.replay(
            [&](const Spool::Entry&) {
                if (taken == 0)
                    journal.settleRun(-4, 31);
                return ++taken == 1;
            },
            QDeadlineTimer::Forever);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("SNJ\x01", 4);  // an append cut short
        }

        Result r = runSentinela({QStringLiteral("journal"), QStringLiteral("show"), path});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("4 pendente(s), 1 já gravado(s)")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("4 bytes ilegíveis")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("-4 → 31")), qPrintable(r.out));
        // The file keeps the provisional run; the header says which number it was given.
        const QStringList expected{
            "ocorrência -4 1 01/01/2026 00:00:00.123 [E] falhou na linha 2 fim",
            "sql -4 2 01/01/2026 00:00:01.000 Execução de SQL: select 1",
            "xml -4 3 01/01/2026 00:00:02.000 XML Envio: <pedido numero=\"1\"/>",
            "encerramento -4 0 01/01/2026 00:00:03.000 status E",
        };
        QStringList lines = entryLines(r.out);
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList fields = lines.at(i).simplified().split(QLatin1Char(' '));
            bool isOffset = false;
            fields.first().toLongLong(&isOffset);
            QVERIFY2(isOffset && fields.mid(1).join(QLatin1Char(' ')) == expected.at(i), qPrintable(lines.at(i)));
        }

        r = runSentinela({QStringLiteral("journal"), QStringLiteral("show"), path, QStringLiteral("--all")});
        QCOMPARE(r.exitCode, 0);
        lines = entryLines(r.out);
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines.at(0).simplified().endsWith(
                     QStringLiteral(" processo -4 0 01/01/2026 00:00:00.000 CENTRAL.EXE - Pedidos (já gravado)")),
                 qPrintable(lines.at(0)));
        QVERIFY2(!lines.at(1).contains(QStringLiteral("(já gravado)")), qPrintable(lines.at(1)));
    }

    // `path` names the file a host would write for the log, in --folder, else in the folder
    // SENTINELA_JOURNAL names, else in the current one; `show --log` reads that file.
    void pathAndShowByLogFindTheHostsFile_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("identity");  // driver, host, port, database
        const QString db = m_dir.filePath(QStringLiteral("log.db"));
        QTest::newRow("sqlite") << "sqlite:" + db << QStringList{"QSQLITE", "", "0", db};
        QTest::newRow("sqlite, bare path") << db << QStringList{"QSQLITE", "", "0", db};
        QTest::newRow("firebird") << "firebird://SYSDBA@127.0.0.1:3051//var/lib/log.fdb"
                                  << QStringList{"QIBASE", "127.0.0.1", "3051", "/var/lib/log.fdb"};
        QTest::newRow("firebird, server in the database name") << "firebird://SYSDBA@127.0.0.1:3051//var/lib/log.fdb"
                                                               << QStringList{"QIBASE", "", "-1", "127.0.0.1/3051:/var/lib/log.fdb"};
        QTest::newRow("postgresql, default port") << "postgresql://postgres@LocalHost/integracao"
                                                  << QStringList{"QPSQL", "localhost", "5432", "integracao"};
    }
    void pathAndShowByLogFindTheHostsFile()
    {
        QFETCH(QString, log);
        QFETCH(QStringList, identity);
        const QString name = Spool::journalFileName(
            Spool::databaseIdentity(identity.at(0), identity.at(1), identity.at(2).toInt(), identity.at(3)));
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QVERIFY(QDir().mkpath(folder));

        Result r = runSentinela({QStringLiteral("journal"), QStringLiteral("path"), log, QStringLiteral("--folder"), folder});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, folder + QLatin1Char('/') + name + QLatin1Char('\n'));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SENTINELA_JOURNAL"), folder);
        r = runSentinela({QStringLiteral("journal"), QStringLiteral("path"), log}, env);
        QCOMPARE(r.out, folder + QLatin1Char('/') + name + QLatin1Char('\n'));
        env.insert(QStringLiteral("SENTINELA_JOURNAL"), QStringLiteral("1"));
        r = runSentinela({QStringLiteral("journal"), QStringLiteral("path"), log}, env);
        QCOMPARE(r.out, QDir::currentPath() + QLatin1Char('/') + name + QLatin1Char('\n'));

        const QStringList show{QStringLiteral("journal"), QStringLiteral("show"), QStringLiteral("--log"), log,
                               QStringLiteral("--folder"), folder};
        r = runSentinela(show);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Nenhum registro pendente para ")), qPrintable(r.out));
        Spool::Journal::atPath(folder + QLatin1Char('/') + name).append(occurrence(9, 9, QStringLiteral("pendente")));
        r = runSentinela(show);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(entryLines(r.out).size(), 1);
        QVERIFY2(entryLines(r.out).at(0).contains(QStringLiteral("[E] pendente")), qPrintable(r.out));
    }

    // `flush` writes what a journal holds into its log, as the hosts' next calls would: the run
    // registered into the journal under a real number with its records, then the journal gone.
    void flushWritesTheJournalIntoItsLog()
    {
        const QString db = m_dir.filePath(QStringLiteral("flush.db"));
        QCOMPARE(runSentinela({QStringLiteral("apply"), QStringLiteral("sqlite:") + db}).exitCode, 0);
        const QString folder = m_dir.filePath(QStringLiteral("flush"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') +
                             Spool::journalFileName(Spool::databaseIdentity(QStringLiteral("QSQLITE"), QString(), 0, db));
        Spool::Journal journal = Spool::Journal::atPath(path);
        constexpr qint32 kProvisional = 2013266001;
        Spool::Registration registration;
        registration.provisionalRun = kProvisional;
        registration.modulo = QStringLiteral("CENTRAL.EXE");
        registration.configuracao = QStringLiteral("Filial");
        registration.descricao = QStringLiteral("Pedidos");
        registration.inicio = {1767236400000, -10800};
        journal.append(registration);
        Spool::Occurrence first = occurrence(kProvisional, 1, QStringLiteral("primeira"));
        first.tipo = QStringLiteral("N");
        journal.append(first);
        Spool::StatementRecord statement;
        statement.run = kProvisional;
        statement.sequencia = 2;
        statement.occurrence = occurrence(kProvisional, 2, QStringLiteral("Consulta"));
        statement.occurrence->tipo = QStringLiteral("S");
        statement.descricao = QStringLiteral("Consulta");
        statement.pieces = {QStringLiteral("select 1"), QStringLiteral(" from dual")};
        statement.data = {1767236401000, -10800};
        journal.append(statement);
        Spool::Closing closing;
        closing.run = kProvisional;
        closing.status = QStringLiteral("C");
        closing.fim = {1767236402000, -10800};
        journal.append(closing);

        const QStringList flush{QStringLiteral("journal"), QStringLiteral("flush"), QStringLiteral("sqlite:") + db,
                                QStringLiteral("--folder"), folder};
        Result r = runSentinela(flush);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("4 registro(s) do diário ")), qPrintable(r.out));
        QVERIFY(!QFile::exists(path));
        {
            QSqlDatabase log = Test::openSqlite(db, QStringLiteral("flush"), false);
            QSqlQuery rows(log);
            QVERIFY(rows.exec(QStringLiteral("select PROCESSO, STATUS, INICIO from ITC_LOG_PROCESSO")));
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toInt(), 1);
            QCOMPARE(rows.value(1).toString(), QStringLiteral("C"));
            QVERIFY2(rows.value(2).toString().startsWith(QStringLiteral("2026-01-01T00:00:00.000")),
                     qPrintable(rows.value(2).toString()));
            QVERIFY(!rows.next());
            QVERIFY(rows.exec(QStringLiteral("select SEQUENCIA, TIPO from ITC_LOG_OCORRENCIA where PROCESSO = 1 order by 1")));
            QStringList occurrences;
            while (rows.next())
                occurrences << rows.value(0).toString() + rows.value(1).toString();
            QCOMPARE(occurrences, (QStringList{QStringLiteral("1N"), QStringLiteral("2S")}));
            QVERIFY(rows.exec(QStringLiteral("select group_concat(SQL, '') from ITC_LOG_SQL where PROCESSO = 1 and SEQUENCIA = 2")));
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toString(), QStringLiteral("select 1 from dual"));
        }
        Test::dropConnection(QStringLiteral("flush"));
        r = runSentinela(flush);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Nenhum registro pendente para ")), qPrintable(r.out));
    }

    // A wrong command line: status 2 and one line; a failed work: status 1 and one line.
    void mistakesAndFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        const QString notJournal = m_dir.filePath(QStringLiteral("not.journal"));
        QFile file(notJournal);
        file.open(QIODevice::WriteOnly);
        file.write("isto não é um diário");
        QTest::newRow("no subcommand") << QStringList{"journal"} << 2 << "faltam argumentos";
        QTest::newRow("unknown subcommand") << QStringList{"journal", "limpa"} << 2 << "subcomando desconhecido: limpa";
        QTest::newRow("show without a file") << QStringList{"journal", "show"} << 2 << "show espera um ARQUIVO ou --log LOG";
        QTest::newRow("show, a file and a log") << QStringList{"journal", "show", "x.journal", "--log", "x.db"} << 2
                                                << "show espera um ARQUIVO ou --log LOG";
        QTest::newRow("path without a log") << QStringList{"journal", "path"} << 2 << "path espera o LOG";
        QTest::newRow("flush without a log") << QStringList{"journal", "flush"} << 2 << "flush espera o LOG";
        QTest::newRow("path, bad log name") << QStringList{"journal", "path", "oracle://h/x"} << 2 << "tipo de banco desconhecido";
        QTest::newRow("folder without a value") << QStringList{"journal", "path", "x.db", "--folder"} << 2
                                                << "falta o valor da opção --folder";
        QTest::newRow("missing file") << QStringList{"journal", "show", m_dir.filePath("none.journal")} << 1
                                      << "o diário não existe";
        QTest::newRow("not a journal") << QStringList{"journal", "show", notJournal} << 1 << "não é um diário do Sentinela";
    }
    void mistakesAndFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, reason);
        const Result r = runSentinela(arguments);
        QCOMPARE(r.exitCode, status);
        QVERIFY2(r.err.startsWith(QStringLiteral("sentinela journal: ")) && r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(r.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestJournalCommand)
#include "test_journal_command.moc"
