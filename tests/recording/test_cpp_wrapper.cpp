// The header-only C++ convenience: a run through it, and errors turned into exceptions.

#include "sentinela.hpp"

#include "TestDatabases.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>
#include <type_traits>

namespace {

// What the log holds of run `processo`: its status (empty while open: FIM is null) and its
// exception occurrences' texts.
struct Stored {
    QString status;
    QStringList excecoes;
};

Stored stored(QSqlDatabase& db, int processo)
{
    Stored s;
    QSqlQuery q(db);
    q.prepare(u"select FIM, STATUS from ITC_LOG_PROCESSO where PROCESSO = ?"_qs);
    q.addBindValue(processo);
    if (q.exec() && q.next())
        s.status = q.value(0).isNull() ? QString() : q.value(1).toString();
    q.prepare(u"select DESCRICAO from ITC_LOG_OCORRENCIA where PROCESSO = ? and TIPO = 'E' order by SEQUENCIA"_qs);
    q.addBindValue(processo);
    if (q.exec())
        while (q.next())
            s.excecoes << q.value(0).toString();
    return s;
}

}  // namespace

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

    // A Run closes its run however its scope is left: a throw through it, a return without
    // encerra(), work handed to executa() that throws or returns. The exception's text reaches
    // the log only through executa().
    void closesWhatItOpens_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("excecao");  // a text the exception occurrence holds; empty: none
        QTest::newRow("exception through its scope") << 0 << u"E"_qs << u"deixou o escopo"_qs;
        QTest::newRow("returned without encerra") << 1 << u"C"_qs << QString();
        QTest::newRow("executa, std::exception") << 2 << u"E"_qs << u"arquivo de pedidos ilegível"_qs;
        QTest::newRow("executa, sentinela::Error") << 3 << u"E"_qs << u"O processo não foi registrado"_qs;
        QTest::newRow("executa, not a std::exception") << 4 << u"E"_qs << u"exceção desconhecida"_qs;
        QTest::newRow("executa, returns") << 5 << u"C"_qs << QString();
    }
    void closesWhatItOpens()
    {
        QFETCH(int, how);
        QFETCH(QString, status);
        QFETCH(QString, excecao);
        QTemporaryDir dir;
        QSqlDatabase db = Sentinela::Test::openSqlite(dir.filePath(u"w.db"_qs), u"fecha"_qs);
        int processo = -1;
        bool thrown = false;
        try {
            sentinela::Run run(db, u"CENTRAL.EXE"_qs, u"cfg"_qs, u"Pedidos"_qs);
            processo = run.processo();
            run.ocorrencia(u"Iniciando"_qs);
            QCOMPARE(stored(db, processo).status, QString());  // open
            switch (how) {
            case 0:
                throw std::runtime_error("falhou");
            case 1:
                break;
            case 2:
                run.executa([](sentinela::Run&) { throw std::runtime_error("arquivo de pedidos ilegível"); });
                break;
            case 3:
                run.executa([](sentinela::Run&) { throw sentinela::Error(u"O processo não foi registrado no log"_qs); });
                break;
            case 4:
                run.executa([](sentinela::Run&) { throw 42; });
                break;
            case 5:
                QCOMPARE(run.executa([](sentinela::Run& r) {
                    r.ocorrencia(u"Trabalhando"_qs);
                    return 7;
                }),
                         7);
                QVERIFY(!run.aberto());
                break;
            }
        } catch (...) {
            thrown = true;
        }
        QCOMPARE(thrown, how != 1 && how != 5);
        const Stored s = stored(db, processo);
        QCOMPARE(s.status, status);
        if (excecao.isEmpty()) {
            QCOMPARE(s.excecoes, QStringList());
        } else {
            QCOMPARE(s.excecoes.size(), 1);
            QVERIFY2(s.excecoes.first().contains(excecao), qPrintable(s.excecoes.first()));
        }
        db = QSqlDatabase();
        Sentinela::Test::dropConnection(u"fecha"_qs);
    }

    // A Run moves and does not copy: the one moved from closes nothing, the one moved to closes
    // the run once; a Run assigned over closes its own run first.
    void moves()
    {
        static_assert(!std::is_copy_constructible_v<sentinela::Run> && !std::is_copy_assignable_v<sentinela::Run>);
        static_assert(std::is_nothrow_move_constructible_v<sentinela::Run>);
        QTemporaryDir dir;
        QSqlDatabase db = Sentinela::Test::openSqlite(dir.filePath(u"w.db"_qs), u"move"_qs);
        int first = -1;
        int second = -1;
        {
            std::optional<sentinela::Run> moved;
            {
                sentinela::Run run(db, u"M"_qs, u"C"_qs, u"primeira"_qs);
                first = run.processo();
                moved.emplace(std::move(run));
                QVERIFY(!run.aberto());
            }
            QCOMPARE(stored(db, first).status, QString());  // still open: the moved-from Run closed nothing
            moved->ocorrencia(u"depois de mover"_qs);
            QCOMPARE(moved->sequencia(), 2);
            sentinela::Run other(db, u"M"_qs, u"C"_qs, u"segunda"_qs);
            second = other.processo();
            *moved = std::move(other);  // closes the first run
            QCOMPARE(stored(db, first).status, u"C"_qs);
            QCOMPARE(stored(db, second).status, QString());
        }
        QCOMPARE(stored(db, second).status, u"C"_qs);
        QCOMPARE(stored(db, first).excecoes, QStringList());
        db = QSqlDatabase();
        Sentinela::Test::dropConnection(u"move"_qs);
    }
};

QTEST_GUILESS_MAIN(TestCppWrapper)
#include "test_cpp_wrapper.moc"
