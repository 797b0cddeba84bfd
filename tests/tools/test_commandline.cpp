// The command line's own rules: how a log is named, how options are read, which values they take.

#include "CommandLine.h"
#include "LogLocation.h"

#include <QTest>

using namespace Sentinela;
using namespace Sentinela::Cli;

Q_DECLARE_METATYPE(Sentinela::LogDatabaseKind)

class TestCommandLine : public QObject {
    Q_OBJECT

    static CommandSyntax purgeLike()
    {
        CommandSyntax syntax;
        syntax.name = QStringLiteral("purge");
        syntax.arguments = QStringLiteral("LOG");
        syntax.options = {{QStringLiteral("older-than"), QStringLiteral("DIAS"), QStringLiteral("x")},
                        {QStringLiteral("dry-run"), QString(), QStringLiteral("x")},
                        {QStringLiteral("module"), QStringLiteral("NOME"), QStringLiteral("x"), true}};
        syntax.minPositional = syntax.maxPositional = 1;
        return syntax;
    }

private slots:
    void logNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Sentinela::LogDatabaseKind>("kind");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("described");

        QTest::newRow("sqlite relative") << "sqlite:out/log.db" << LogDatabaseKind::SQLite << "out/log.db" << ""
                                         << 0 << "" << "" << "sqlite:out/log.db";
        QTest::newRow("sqlite absolute") << "sqlite:/var/log/sentinela.db" << LogDatabaseKind::SQLite
                                         << "/var/log/sentinela.db" << "" << 0 << "" << ""
                                         << "sqlite:/var/log/sentinela.db";
        QTest::newRow("bare path") << "/tmp/log.db" << LogDatabaseKind::SQLite << "/tmp/log.db" << "" << 0 << ""
                                   << "" << "sqlite:/tmp/log.db";
        QTest::newRow("firebird absolute path")
            << "firebird://SYSDBA@127.0.0.1:3050//var/lib/log.fdb" << LogDatabaseKind::Firebird
            << "/var/lib/log.fdb" << "127.0.0.1" << 3050 << "SYSDBA" << ""
            << "firebird://SYSDBA@127.0.0.1:3050//var/lib/log.fdb";
        QTest::newRow("firebird alias, default user and port")
            << "firebird://servidor/logs" << LogDatabaseKind::Firebird << "logs" << "servidor" << 0 << "SYSDBA" << ""
            << "firebird://SYSDBA@servidor/logs";
        QTest::newRow("password in the name is kept out of the description")
            << "firebird://integra:s%40nh%3Aa@10.0.0.5:3051//dados/log.fdb" << LogDatabaseKind::Firebird
            << "/dados/log.fdb" << "10.0.0.5" << 3051 << "integra" << "s@nh:a"
            << "firebird://integra@10.0.0.5:3051//dados/log.fdb";
        QTest::newRow("postgresql") << "postgresql://ondara@db.local:5433/integracao" << LogDatabaseKind::PostgreSQL
                                    << "integracao" << "db.local" << 5433 << "ondara" << ""
                                    << "postgresql://ondara@db.local:5433/integracao";
        QTest::newRow("postgres scheme, default user") << "postgres://127.0.0.1/log" << LogDatabaseKind::PostgreSQL
                                                       << "log" << "127.0.0.1" << 0 << "postgres" << ""
                                                       << "postgresql://postgres@127.0.0.1/log";
        // Without a server, PostgreSQL connects through the local socket.
        QTest::newRow("postgresql, local socket") << "postgresql:///banco" << LogDatabaseKind::PostgreSQL << "banco"
                                                  << "" << 0 << "postgres" << "" << "postgresql://postgres@/banco";
        QTest::newRow("postgresql, local socket with a user and password")
            << "postgresql://integra:s%40nha@/banco" << LogDatabaseKind::PostgreSQL << "banco" << "" << 0 << "integra"
            << "s@nha" << "postgresql://integra@/banco";
        QTest::newRow("postgresql, local socket of a port") << "postgres://:5433/banco" << LogDatabaseKind::PostgreSQL
                                                            << "banco" << "" << 5433 << "postgres" << ""
                                                            << "postgresql://postgres@:5433/banco";
    }

    void logNames()
    {
        QFETCH(QString, name);
        QFETCH(Sentinela::LogDatabaseKind, kind);
        QFETCH(QString, database);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, described);
        qunsetenv("SENTINELA_USUARIO");
        const LogLocation location = parseLogLocation(name);
        QCOMPARE(location.kind, kind);
        QCOMPARE(location.database, database);
        QCOMPARE(location.host, host);
        QCOMPARE(location.port, port);
        QCOMPARE(location.user, user);
        QCOMPARE(location.password, password);
        QCOMPARE(location.passwordInName, !password.isEmpty());
        QCOMPARE(location.describe(), described);
        if (!password.isEmpty())
            QVERIFY(!location.describe().contains(password));
    }

    void passwordComesFromTheEnvironmentWhenNotInTheName()
    {
        qputenv("SENTINELA_SENHA", "do-ambiente");
        qputenv("SENTINELA_USUARIO", "integra");
        const LogLocation fromEnv = parseLogLocation(QStringLiteral("postgresql://127.0.0.1:5432/log"));
        QCOMPARE(fromEnv.user, QStringLiteral("integra"));
        QCOMPARE(resolvePassword(fromEnv), QStringLiteral("do-ambiente"));
        const LogLocation named = parseLogLocation(QStringLiteral("postgresql://u:do-nome@127.0.0.1:5432/log"));
        QCOMPARE(named.user, QStringLiteral("u"));
        QCOMPARE(resolvePassword(named), QStringLiteral("do-nome"));
        QCOMPARE(resolvePassword(parseLogLocation(QStringLiteral("sqlite:x.db"))), QString());
        qunsetenv("SENTINELA_SENHA");
        qunsetenv("SENTINELA_USUARIO");
    }

    void badLogNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "" << "vazio";
        QTest::newRow("sqlite without a file") << "sqlite:" << "falta o arquivo";
        QTest::newRow("unknown kind") << "mysql://h/db" << "tipo de banco desconhecido";
        QTest::newRow("sqlite as a URL") << "sqlite:///tmp/x.db" << "sqlite:CAMINHO";
        QTest::newRow("firebird without a database") << "firebird://127.0.0.1:3050" << "duas barras";
        QTest::newRow("firebird without a host") << "firebird:///var/log.fdb" << "inválido";
        QTest::newRow("firebird with a user and no host") << "firebird://SYSDBA@/var/log.fdb" << "inválido";
        QTest::newRow("postgresql local socket without a database") << "postgresql://integra@/" << "falta o nome do banco";
        QTest::newRow("postgresql without a database") << "postgresql://h:5432/" << "falta o nome do banco";
        QTest::newRow("port that is no number") << "postgresql://h:porta/db" << "inválido";
        QTest::newRow("port zero") << "postgresql://h:0/db" << "porta";
    }

    void badLogNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        try {
            parseLogLocation(name);
            QFAIL("accepted");
        } catch (const UsageError& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            QVERIFY(!error.message().contains(QLatin1Char('\n')));
        }
    }

    void optionForms()
    {
        const ParsedArguments args = parseArguments(
            purgeLike(), {QStringLiteral("--older-than"), QStringLiteral("30"), QStringLiteral("sqlite:x.db"),
                          QStringLiteral("--module=A"), QStringLiteral("--module"), QStringLiteral("B B"),
                          QStringLiteral("--dry-run")});
        QCOMPARE(args.positional, QStringList{QStringLiteral("sqlite:x.db")});
        QCOMPARE(args.value(QStringLiteral("older-than")), QStringLiteral("30"));
        QCOMPARE(args.values(QStringLiteral("module")), (QStringList{QStringLiteral("A"), QStringLiteral("B B")}));
        QVERIFY(args.has(QStringLiteral("dry-run")));
        QVERIFY(!args.has(QStringLiteral("before")));
        // After "--" everything is positional, also what looks like an option.
        const ParsedArguments rest = parseArguments(purgeLike(), {QStringLiteral("--"), QStringLiteral("-odd.db")});
        QCOMPARE(rest.positional, QStringList{QStringLiteral("-odd.db")});
        QVERIFY(wantsHelp({QStringLiteral("x"), QStringLiteral("-h")}));
        QVERIFY(!wantsHelp({QStringLiteral("--"), QStringLiteral("--help")}));
    }

    // A letter's value apart or joined to it, as getopt takes them ("-o FILE", "-oFILE").
    void shortOptionValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");  // empty: refused
        QTest::newRow("apart") << QStringList{"x.db", "-o", "a.csv"} << "a.csv";
        QTest::newRow("joined") << QStringList{"x.db", "-oa.csv"} << "a.csv";
        QTest::newRow("joined, before the log") << QStringList{"-o/tmp/b c.csv", "x.db"} << "/tmp/b c.csv";
        QTest::newRow("long, inline") << QStringList{"x.db", "--output=a.csv"} << "a.csv";
        QTest::newRow("a letter not an option") << QStringList{"x.db", "-xa.csv"} << "";
    }

    void shortOptionValues()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        CommandSyntax syntax = purgeLike();
        syntax.options.append({QStringLiteral("output"), QStringLiteral("ARQUIVO"), QStringLiteral("x"), false,
                               QStringLiteral("o")});
        try {
            const ParsedArguments args = parseArguments(syntax, arguments);
            QCOMPARE(args.value(QStringLiteral("output")), output);
            QCOMPARE(args.positional, QStringList{QStringLiteral("x.db")});
        } catch (const UsageError& error) {
            QVERIFY2(output.isEmpty(), qPrintable(error.message()));
        }
    }

    void optionMistakes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown long") << QStringList{"x.db", "--older"} << "opção desconhecida: --older";
        QTest::newRow("unknown short") << QStringList{"x.db", "-v"} << "opção desconhecida: -v";
        QTest::newRow("missing value") << QStringList{"x.db", "--older-than"} << "falta o valor da opção --older-than";
        QTest::newRow("value on a flag") << QStringList{"x.db", "--dry-run=sim"} << "não leva valor";
        QTest::newRow("given twice") << QStringList{"x.db", "--older-than", "1", "--older-than=2"}
                                     << "mais de uma vez";
        QTest::newRow("no log") << QStringList{"--dry-run"} << "falta o LOG";
        QTest::newRow("one too many") << QStringList{"a.db", "b.db"} << "argumento a mais: b.db";
    }

    void optionMistakes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        try {
            parseArguments(purgeLike(), arguments);
            QFAIL("accepted");
        } catch (const UsageError& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");  // -1: refused
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("the maximum") << "3650" << 3650;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("negative") << "-5" << -1;
        QTest::newRow("above the maximum") << "3651" << -1;
        QTest::newRow("not a number") << "trinta" << -1;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << -1;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        ParsedArguments args;
        args.add(QStringLiteral("older-than"), text);
        try {
            QCOMPARE(positiveInteger(args, QStringLiteral("older-than"), 7, 3650), expected);
        } catch (const UsageError& error) {
            QCOMPARE(expected, -1);
            QVERIFY(error.message().contains(QStringLiteral("--older-than")));
        }
        QCOMPARE(positiveInteger(ParsedArguments(), QStringLiteral("older-than"), 7), 7);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("endOfDay");
        QTest::addColumn<QDateTime>("expected");  // invalid: refused
        const QDate d(2026, 3, 5);
        QTest::newRow("iso date") << "2026-03-05" << false << QDateTime(d, QTime(0, 0));
        QTest::newRow("iso date, end of day") << "2026-03-05" << true << QDateTime(d, QTime(23, 59, 59, 999));
        QTest::newRow("brazilian date") << "05/03/2026" << false << QDateTime(d, QTime(0, 0));
        QTest::newRow("iso with minutes") << "2026-03-05 14:30" << true << QDateTime(d, QTime(14, 30));
        QTest::newRow("iso with T and seconds") << "2026-03-05T14:30:15" << false << QDateTime(d, QTime(14, 30, 15));
        QTest::newRow("brazilian with seconds") << "05/03/2026 14:30:15" << false << QDateTime(d, QTime(14, 30, 15));
        QTest::newRow("no such day") << "2026-02-30" << false << QDateTime();
        QTest::newRow("month and day swapped") << "03/25/2026" << false << QDateTime();
        QTest::newRow("words") << "ontem" << false << QDateTime();
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(bool, endOfDay);
        QFETCH(QDateTime, expected);
        try {
            QCOMPARE(dateTimeValue(text, QStringLiteral("before"), endOfDay), expected);
        } catch (const UsageError& error) {
            QVERIFY(!expected.isValid());
            QVERIFY(error.message().contains(QStringLiteral("--before")));
        }
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
