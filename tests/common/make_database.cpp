// A test program that makes one database on a test server and keeps a connection to it open
// to the end, for test_createddatabases. Its one test passes or fails as told.
//   SENTINELA_MAKE_KIND  "firebird" or "postgresql"
//   SENTINELA_MAKE_NAME  the database's name (a file name on Firebird)
//   SENTINELA_MAKE_FAIL  "1": the test's last check fails
//   SENTINELA_MAKE_OUT   a file that gets what createDatabase returned

#include "TestDatabases.h"

#include <QFile>
#include <QTest>

using namespace Sentinela::Test;

class MakeDatabase : public QObject {
    Q_OBJECT

private slots:
    void makes()
    {
        const QString kind = qEnvironmentVariable("SENTINELA_MAKE_KIND");
        const QString name = qEnvironmentVariable("SENTINELA_MAKE_NAME");
        const QString database = kind == QLatin1String("firebird") ? FirebirdServer::createDatabase(name)
                                                                    : PostgresServer::createDatabase(name);
        QFile out(qEnvironmentVariable("SENTINELA_MAKE_OUT"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(database.toUtf8());
        out.close();
        // Left open on purpose: the program's own attachments must not keep its databases.
        QSqlDatabase db = kind == QLatin1String("firebird") ? FirebirdServer::open(database, QStringLiteral("kept"))
                                                             : PostgresServer::open(database, QStringLiteral("kept"));
        QVERIFY(db.isOpen());
        QVERIFY(qEnvironmentVariable("SENTINELA_MAKE_FAIL") != QLatin1String("1"));
    }
};

QTEST_GUILESS_MAIN(MakeDatabase)
#include "make_database.moc"
