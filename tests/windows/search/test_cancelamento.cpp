// "Pesquisar" on a statement the server takes long to answer: the window waits with a progress
// dialog, the user's Escape and click on "Sair" meanwhile do nothing, and "Cancelar" stops the
// statement on the server, leaving the previous result on screen. On PostgreSQL the statement
// waits for a table another connection locked; on Firebird it joins tables without an index.
//
// Set SENTINELA_SCREENSHOTS to a folder to have the test save the window under its progress
// dialog (pesquisa-progresso.png).

#include "EsperaComProgresso.h"
#include "LogFixture.h"
#include "PesquisaLog.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Sentinela;
using namespace SearchTest;

class TestCancelamento : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Backends m_bancos;

    // Firebird: the statement pieces without their index, many of them, and as many
    // occurrences: every occurrence scans every piece. (Before any window reads the tables:
    // Firebird's DDL waits for the statements prepared on them.)
    static bool firebirdLento(const LogDb& b)
    {
        {
            QSqlQuery q(b.db());
            if (!q.exec(QStringLiteral("drop index IX_LOG_SQL_PECA")))
                return false;
        }
        return b.exec(QStringLiteral(
            "execute block as declare i integer = 0; begin "
            "while (i < 40000) do begin "
            "insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, "
            "DETALHADO) values (2, :i, current_timestamp, 'carga', 'S', 'S', 'N'); "
            "insert into ITC_LOG_SQL values (2, :i, 0, current_timestamp, 'SQL', 'select 1'); "
            "i = i + 1; end end"));
    }
    // PostgreSQL: the runs' table locked by another connection until the returned call.
    static std::function<void()> postgresTravado(const LogDb& b)
    {
        QSqlDatabase trava = Test::PostgresServer::open(b.db().databaseName(), QStringLiteral("cancelamento_trava"));
        QSqlQuery q(trava);
        if (!trava.transaction() || !q.exec(QStringLiteral("lock table ITC_LOG_PROCESSO in access exclusive mode")))
            qWarning() << "lock failed";
        return [] { QSqlDatabase::database(QStringLiteral("cancelamento_trava")).rollback(); };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bancos.open(m_dir.filePath(QStringLiteral("cancelamento.db")), QStringLiteral("cancelamento"));
        EsperaComProgresso::SetAtrasoMs(200);
    }
    void cleanupTestCase()
    {
        m_bancos.close();
        Test::dropConnection(QStringLiteral("cancelamento_trava"));
    }

    void cancelaNoServidor_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("firebird") << QStringLiteral("firebird");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    void cancelaNoServidor()
    {
        QFETCH(QString, backend);
        SENTINELA_REQUIRE_SERVER(backend);
        const LogDb* b = m_bancos.get(backend);
        QVERIFY(b);
        b->clear();
        b->run(1, QStringLiteral("A.DLL"), QStringLiteral("Anterior"), as(8, 0));
        b->occurrence(1, 1, QStringLiteral("N"), QStringLiteral("primeira"));
        b->occurrence(1, 2, QStringLiteral("N"), QStringLiteral("segunda"));
        b->run(2, QStringLiteral("B.DLL"), QStringLiteral("Carga"), as(9, 0));
        const bool firebird = backend == QLatin1String("firebird");
        if (firebird)
            QVERIFY(firebirdLento(*b));

        TdmSentinela dm;
        setDmSentinela(&dm);
        const auto solta = qScopeGuard([] { setDmSentinela(nullptr); });
        TfrmPesquisaLog w;
        QStringList mensagens;
        w.SetMensageiro([&](QMessageBox::Icon, const QString& texto) { mensagens << texto; });
        QSqlDatabase db = b->db();
        w.AtribuiConexao(&db);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.edtMensagem->setText(QStringLiteral("primeira"));
        w.btnBuscaClick();
        QCOMPARE(w.dtsLog->rowCount(), 1);

        const std::function<void()> solto = firebird ? std::function<void()>() : postgresTravado(*b);
        w.edtMensagem->clear();
        bool dialogoVisto = false;
        bool liberadoSemCancelar = false;
        QElapsedTimer cancelado;
        // The user, once the progress dialog shows: Escape and "Sair" on the window behind,
        // then "Cancelar".
        QTimer usuario;
        connect(&usuario, &QTimer::timeout, this, [&] {
            EsperaComProgresso* espera = EsperaComProgresso::Atual();
            QProgressDialog* dialogo = espera ? espera->Dialogo() : nullptr;
            if (dialogoVisto || !dialogo || !dialogo->isVisible())
                return;
            dialogoVisto = true;
            if (const QString pasta = qEnvironmentVariable("SENTINELA_SCREENSHOTS"); !pasta.isEmpty()) {
                QPixmap foto = w.grab();
                QPainter pintor(&foto);
                const QPoint onde = dialogo->geometry().topLeft() - w.geometry().topLeft();
                pintor.drawPixmap(onde.x() > 0 ? onde : QPoint(40, 40), dialogo->grab());
                pintor.end();
                foto.save(pasta + QStringLiteral("/pesquisa-progresso.png"));
            }
            QTest::keyClick(&w, Qt::Key_Escape);
            QTest::mouseClick(w.btnFechar, Qt::LeftButton);
            QVERIFY(w.isVisible());
            cancelado.start();
            QTest::mouseClick(dialogo->findChild<QPushButton*>(), Qt::LeftButton);
        });
        usuario.start(20);
        // A cancel that does not reach the server: the lock goes after a while, or the slow
        // statement runs to its end.
        QTimer socorro;
        socorro.setSingleShot(true);
        connect(&socorro, &QTimer::timeout, this, [&] {
            liberadoSemCancelar = true;
            if (solto)
                solto();
        });
        socorro.start(30000);
        w.btnBuscaClick();
        socorro.stop();
        usuario.stop();
        if (solto)
            solto();

        QVERIFY(dialogoVisto);
        QVERIFY(!liberadoSemCancelar);
        QVERIFY2(cancelado.elapsed() < 10000, qPrintable(QString::number(cancelado.elapsed())));
        QVERIFY2(mensagens.isEmpty(), qPrintable(mensagens.join(QLatin1Char('|'))));
        // The window stays, with the previous result; the Escape and the click did nothing.
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), 0);
        QCOMPARE(w.dtsLog->rowCount(), 1);
        QVERIFY(w.btnImprimir->isEnabled());
        QTest::qWait(50);
        QVERIFY(w.isVisible());
    }

    // A PostgreSQL server that went away: the search says so in Portuguese (libpq's own words
    // are English) and the previous result stays.
    void servidorForaDoAr()
    {
        Test::PrivateServer servidor(Test::PrivateServer::Kind::PostgreSQL);
        if (!servidor.failure().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no private server: ") + servidor.failure()));
        const QString banco = servidor.createLog(QStringLiteral("fora"));
        QVERIFY(!banco.isEmpty());
        LogDb b;
        b.connection = QStringLiteral("cancelamento_fora");
        b.postgresql = true;
        QVERIFY(servidor.open(banco, b.connection).isOpen());
        const auto fecha = qScopeGuard([] { Test::dropConnection(QStringLiteral("cancelamento_fora")); });
        b.run(1, QStringLiteral("A.DLL"), QStringLiteral("Anterior"), as(8, 0));
        b.occurrence(1, 1, QStringLiteral("N"), QStringLiteral("primeira"));

        TdmSentinela dm;
        setDmSentinela(&dm);
        const auto solta = qScopeGuard([] { setDmSentinela(nullptr); });
        TfrmPesquisaLog w;
        QStringList mensagens;
        w.SetMensageiro([&](QMessageBox::Icon, const QString& texto) { mensagens << texto; });
        QSqlDatabase db = b.db();
        w.AtribuiConexao(&db);
        w.show();
        w.btnBuscaClick();
        QCOMPARE(w.dtsLog->rowCount(), 1);
        QVERIFY(mensagens.isEmpty());

        QVERIFY(servidor.kill());
        w.btnBuscaClick();
        QCOMPARE(mensagens.size(), 1);
        QVERIFY2(mensagens.first().startsWith(QStringLiteral("Não foi possível conectar ao servidor PostgreSQL")),
                 qPrintable(mensagens.first()));
        for (const char* ingles : {"connection", "server", "refused", "failed"})
            QVERIFY2(!mensagens.first().contains(QLatin1String(ingles), Qt::CaseInsensitive), qPrintable(mensagens.first()));
        QCOMPARE(w.dtsLog->rowCount(), 1);
    }
};

QTEST_MAIN(TestCancelamento)
#include "test_cancelamento.moc"
