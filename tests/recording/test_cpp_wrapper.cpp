// The header-only C++ convenience: a run through it, and errors turned into exceptions.

#include "sentinela.hpp"

#include "TestDatabases.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestCppWrapper : public QObject {
    Q_OBJECT
private slots:
    void runAndErrors()
    {
        QTemporaryDir dir;
        {
            QSqlDatabase db = Sentinela::Test::openSqlite(dir.filePath(u"w.db"_qs), u"w"_qs);
            sentinela::Run run(db, u"CENTRAL.EXE"_qs, u"cfg"_qs, u"Pedidos"_qs);
            QCOMPARE(run.processo(), 1);
            run.ocorrencia(u"Iniciando processamento"_qs);
            run.sql(u"Consulta"_qs, u"select 1"_qs);
            run.xml(u"S"_qs, QString(), u"<a/>"_qs);
            run.excecao(u"falhou"_qs);
            run.encerra();
            QSqlQuery q(db);
            QVERIFY(q.exec(u"select STATUS from ITC_LOG_PROCESSO"_qs) && q.next());
            QCOMPARE(q.value(0).toString(), u"E"_qs);
            q.finish();

            // Closing fails without the occurrence table: the error arrives as an exception.
            QVERIFY(QSqlQuery(db).exec(u"drop table ITC_LOG_OCORRENCIA"_qs));
            QVERIFY_THROWS_EXCEPTION(sentinela::Error, run.encerra());
            QVERIFY(QSqlQuery(db).exec(u"drop table ITC_LOG_PROCESSO"_qs));
            QVERIFY_THROWS_EXCEPTION(sentinela::Error, sentinela::Run(db, u"M"_qs, u"C"_qs, u"D"_qs));
        }
        Sentinela::Test::dropConnection(u"w"_qs);
    }
};

QTEST_GUILESS_MAIN(TestCppWrapper)
#include "test_cpp_wrapper.moc"
