// The connection dialog on a real data module: filling from ConexaoDB, the test button on a
// connection of its own, "Ok" reopening the monitor's connection, "Cancelar" changing nothing.

#include "ConfigConexao.h"
#include "WindowsFixture.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>

using namespace Sentinela;
using namespace WindowsTest;

class TestConfigConexao : public QObject {
    Q_OBJECT
private slots:
    void fillsFromConnection_data();
    void fillsFromConnection();
    void okKeepsUnknownKindAndDms();
    void testButton_data();
    void testButton();
    void okReopensOpenConnection();
    void okSwitchesToServer_data();
    void okSwitchesToServer();
    void clientAreaAndTabOrder();
    void screenshot();
};

void TestConfigConexao::fillsFromConnection_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("dms");
    QTest::addColumn<int>("dmsItem");
    QTest::newRow("Oracle") << "Oracle" << 0 << "0" << 0;
    QTest::newRow("SQL Server") << "SQL Server" << 1 << "1" << 1;
    QTest::newRow("Firebird") << "Firebird" << 2 << "2" << 2;
    QTest::newRow("Informix") << "Informix" << 3 << "" << -1;
    QTest::newRow("SQLite") << "SQLite" << 4 << "x" << -1;
    QTest::newRow("PostgreSQL") << "PostgreSQL" << 5 << "2" << 2;
    QTest::newRow("capitals") << "FIREBIRD" << -1 << "1" << 1;
    QTest::newRow("PostgreSQL in small letters") << "postgresql" << -1 << "0" << 0;
    QTest::newRow("caption text") << "Sql Server" << -1 << "7" << -1;
    QTest::newRow("empty") << "" << -1 << "" << -1;
}

void TestConfigConexao::fillsFromConnection()
{
    QFETCH(QString, tipo);
    QFETCH(int, item);
    QFETCH(QString, dms);
    QFETCH(int, dmsItem);
    DataModule module;
    TBD& conexao = module.dm->ConexaoDB();
    conexao.setTipo(tipo);
    conexao.setHost(QStringLiteral("servidor"));
    conexao.setDataBase(QStringLiteral("/dados/log.fdb"));
    conexao.setUserName(QStringLiteral("SYSDBA"));
    conexao.setPasswd(QStringLiteral("s3nh@"));
    module.dm->setDMS(dms);

    TfrmConfigConexao dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuração de Conexão"));
    QCOMPARE(dialog.tipoSelecionado(), item);
    QCOMPARE(dialog.dmsSelecionado(), dmsItem);
    QVERIFY(dialog.rgbDMS->isHidden());
    QCOMPARE(dialog.edtHostT->text(), QStringLiteral("servidor"));
    QCOMPARE(dialog.edtDatabaseT->text(), QStringLiteral("/dados/log.fdb"));
    QCOMPARE(dialog.edtUsuarioT->text(), QStringLiteral("SYSDBA"));
    QCOMPARE(dialog.edtSenhaT->text(), QStringLiteral("s3nh@"));
    QCOMPARE(dialog.edtSenhaT->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.rgbTipoBDItens->button(1)->text(), QStringLiteral("Sql Server"));
    QCOMPARE(dialog.rgbTipoBDItens->button(4)->text(), QStringLiteral("SQLite"));
    QCOMPARE(dialog.rgbTipoBDItens->button(5)->text(), QStringLiteral("PostgreSQL"));
    QCOMPARE(dialog.rgbTipoBDItens->buttons().size(), 6);
    // Every kind's item stores the text that selects it again.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(TfrmConfigConexao::itemDoTipo(TfrmConfigConexao::tipoDoItem(i)), i);
    QCOMPARE(TfrmConfigConexao::tipoDoItem(5), QStringLiteral("PostgreSQL"));
    QCOMPARE(TfrmConfigConexao::tipoDoItem(6), QString());
}

void TestConfigConexao::okKeepsUnknownKindAndDms()
{
    DataModule module;
    module.dm->ConexaoDB().setTipo(QStringLiteral("FIREBIRD"));
    module.dm->setDMS(QStringLiteral("1"));
    TfrmConfigConexao dialog;
    dialog.edtHostT->setText(QStringLiteral(" host com espaços "));
    dialog.edtSenhaT->setText(QStringLiteral("nova"));
    ModalHandler boxes;  // AbreBanco's warning for a database that is not there
    QTest::mouseClick(dialog.btnClienteOk, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(module.dm->ConexaoDB().Tipo(), QStringLiteral("FIREBIRD"));
    QCOMPARE(module.dm->ConexaoDB().Host(), QStringLiteral(" host com espaços "));
    QCOMPARE(module.dm->ConexaoDB().Passwd(), QStringLiteral("nova"));
    QCOMPARE(module.dm->DMS(), QStringLiteral("1"));
    QCOMPARE(module.avisos.size(), 1);
    QVERIFY(module.avisos.first().startsWith(QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!\r\n")));
}

void TestConfigConexao::testButton_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("alvo");  // what the edits name (below)
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("motivo");  // in the reason of a failure, in Portuguese
    QTest::newRow("no kind") << -1 << "arquivo" << false
                             << "Conexão sem driver definido: escolha o tipo de banco de dados";
    QTest::newRow("SQLite file") << 4 << "arquivo" << true << "";
    QTest::newRow("SQLite file in a missing folder") << 4 << "pasta inexistente" << false
                                                     << "Erro ao abrir o banco de dados";
    QTest::newRow("Firebird, closed port") << 2 << "porta fechada" << false << "Erro ao abrir o banco de dados";
    QTest::newRow("Firebird, test server") << 2 << "servidor" << true << "";
    QTest::newRow("PostgreSQL, closed port") << 5 << "porta fechada" << false
                                             << "QPSQL: Não foi possível estabelecer a conexão";
    QTest::newRow("PostgreSQL, port that is no number") << 5 << "porta invalida" << false
                                                        << "Porta inválida em \"127.0.0.1:cinco\"";
    QTest::newRow("PostgreSQL, test server") << 5 << "servidor" << true << "";
}

void TestConfigConexao::testButton()
{
    QFETCH(int, item);
    QFETCH(QString, alvo);
    QFETCH(bool, ok);
    QFETCH(QString, motivo);
    const bool postgres = item == 5;
    if (alvo == QLatin1String("servidor"))
        SENTINELA_REQUIRE_SERVER(postgres ? QStringLiteral("postgresql") : QStringLiteral("firebird"));
    LogDb log;
    DataModule module;
    TBD& conexao = module.dm->ConexaoDB();
    conexao.setTipo(QStringLiteral("Oracle"));
    conexao.setDataBase(QStringLiteral("ORCL"));

    TfrmConfigConexao dialog;
    dialog.selecionaTipo(item);
    dialog.edtHostT->setText(QStringLiteral("127.0.0.1:1"));
    dialog.edtUsuarioT->setText(QStringLiteral("SYSDBA"));
    dialog.edtSenhaT->setText(QStringLiteral("x"));
    if (alvo == QLatin1String("arquivo")) {
        dialog.edtDatabaseT->setText(log.path);
    } else if (alvo == QLatin1String("pasta inexistente")) {
        dialog.edtDatabaseT->setText(QStringLiteral("/pasta/que/nao/existe/log.db"));
    } else if (alvo == QLatin1String("porta fechada")) {
        dialog.edtDatabaseT->setText(postgres ? QStringLiteral("log") : QStringLiteral("127.0.0.1/1:/nada/log.fdb"));
    } else if (alvo == QLatin1String("porta invalida")) {
        dialog.edtHostT->setText(QStringLiteral("127.0.0.1:cinco"));
        dialog.edtDatabaseT->setText(QStringLiteral("log"));
    } else if (postgres) {
        // A name of this run's own: the database goes when the program exits, and another run
        // may be testing at the same time.
        const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(12);
        dialog.edtHostT->setText(Test::PostgresServer::address());
        dialog.edtDatabaseT->setText(Test::PostgresServer::createDatabase(QStringLiteral("dialogo_teste_") + unique));
        dialog.edtUsuarioT->setText(Test::PostgresServer::user());
        dialog.edtSenhaT->setText(Test::PostgresServer::password());
    } else {
        const QString path = Test::FirebirdServer::createDatabase(
            QStringLiteral("dialogo-teste-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
        QVERIFY(!path.isEmpty());
        dialog.edtHostT->clear();
        dialog.edtDatabaseT->setText(
            QStringLiteral("%1/%2:%3").arg(Test::FirebirdServer::host()).arg(Test::FirebirdServer::port()).arg(path));
        dialog.edtUsuarioT->setText(Test::FirebirdServer::user());
        dialog.edtSenhaT->setText(Test::FirebirdServer::password());
    }
    {
        ModalHandler boxes;
        QTest::mouseClick(dialog.btnConexao, Qt::LeftButton);
        QCOMPARE(boxes.texts.size(), 1);
        if (ok) {
            QCOMPARE(boxes.texts.first(), QStringLiteral("Conexão com o Banco de Dados realizada com sucesso!"));
            QCOMPARE(boxes.icons.first(), QMessageBox::Information);
        } else {
            const QString prefix = QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!\r\n");
            QVERIFY2(boxes.texts.first().startsWith(prefix), qPrintable(boxes.texts.first()));
            QVERIFY2(boxes.texts.first().size() > prefix.size(), "the reason follows on the next line");
            QVERIFY2(boxes.texts.first().contains(motivo), qPrintable(boxes.texts.first()));
            QCOMPARE(boxes.icons.first(), QMessageBox::Warning);
        }
    }
    // The monitor's connection and the dialog are untouched; the dialog is still open to use.
    QCOMPARE(conexao.Tipo(), QStringLiteral("Oracle"));
    QCOMPARE(conexao.DataBase(), QStringLiteral("ORCL"));
    QVERIFY(!conexao.Conectado());
    QCOMPARE(dialog.tipoSelecionado(), item);

    // "Cancelar" after the test changes nothing either.
    QTest::mouseClick(dialog.btnClienteCancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(conexao.Tipo(), QStringLiteral("Oracle"));
    QVERIFY(!conexao.Conectado());
    // The test connection is gone: no Qt connection of it is left registered.
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(QSqlDatabase::database(name, false).databaseName() != log.path || name == log.connection,
                 qPrintable(name));
}

void TestConfigConexao::okReopensOpenConnection()
{
    LogDb first(QStringLiteral("primeiro"));
    LogDb second(QStringLiteral("segundo"));
    first.run(QStringLiteral("Primeiro"), QStringLiteral("P"), QStringLiteral("C"), {{"N", "a"}});
    second.run(QStringLiteral("Segundo"), QStringLiteral("P"), QStringLiteral("C"), {{"N", "b"}});
    DataModule module(first.path);
    QVERIFY(module.dm->ConexaoDB().Conectado());

    TfrmConfigConexao dialog;
    QCOMPARE(dialog.tipoSelecionado(), 4);
    dialog.edtDatabaseT->setText(second.path);
    QTest::mouseClick(dialog.btnClienteOk, Qt::LeftButton);
    QVERIFY(module.avisos.isEmpty());
    QVERIFY(module.dm->ConexaoDB().Conectado());
    QCOMPARE(module.dm->ConexaoDB().DataBase(), second.path);
    // The data module's datasets now read the second database.
    Db::SqlDataSet& sds = module.dm->sdsAux();
    sds.setCommandText(QStringLiteral("select MODULO from ITC_LOG_PROCESSO"));
    sds.open();
    QCOMPARE(sds.fieldAsText(QStringLiteral("MODULO")), QStringLiteral("Segundo"));
    sds.close();
}

// From an open SQLite log to a server's log, by choosing the kind and typing the settings: the
// monitor's datasets read the server's database afterwards.
void TestConfigConexao::okSwitchesToServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Firebird") << "firebird";
    QTest::newRow("PostgreSQL") << "postgresql";
}

void TestConfigConexao::okSwitchesToServer()
{
    QFETCH(QString, kind);
    SENTINELA_REQUIRE_SERVER(kind);
    LogDb sqlite;
    sqlite.run(QStringLiteral("NoSQLite"), QStringLiteral("P"), QStringLiteral("C"), {{"N", "a"}});
    LogDb servidor(QStringLiteral("dialogo_ok"), kind);
    servidor.run(QStringLiteral("NoServidor"), QStringLiteral("P"), QStringLiteral("C"), {});

    DataModule module(sqlite.path);
    QVERIFY(module.dm->ConexaoDB().Conectado());
    TfrmConfigConexao dialog;
    dialog.selecionaTipo(TfrmConfigConexao::itemDoTipo(servidor.tipo()));
    QCOMPARE(dialog.tipoSelecionado(), kind == QLatin1String("firebird") ? 2 : 5);
    dialog.edtHostT->setText(servidor.host());
    dialog.edtDatabaseT->setText(servidor.dataBase());
    dialog.edtUsuarioT->setText(servidor.user());
    dialog.edtSenhaT->setText(servidor.password());
    QTest::mouseClick(dialog.btnClienteOk, Qt::LeftButton);
    QVERIFY2(module.avisos.isEmpty(), qPrintable(module.avisos.join(QLatin1Char('\n'))));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    TBD& conexao = module.dm->ConexaoDB();
    QVERIFY(conexao.Conectado());
    QCOMPARE(conexao.Tipo(), servidor.tipo());
    QCOMPARE(conexao.Host(), servidor.host());
    QCOMPARE(Db::driverName(conexao.database()), servidor.tipo());
    Db::SqlDataSet& sds = module.dm->sdsAux();
    sds.setCommandText(QStringLiteral("select MODULO from ITC_LOG_PROCESSO"));
    sds.open();
    QCOMPARE(sds.fieldAsText(QStringLiteral("MODULO")).trimmed(), QStringLiteral("NoServidor"));
    sds.close();
}

// The window keeps its client area of 503 x 230 pixels with every control laid out, and Tab
// walks kind, host, database, user, password, test button, Ok and Cancel (the DMS group is
// hidden), then comes back to the kind.
void TestConfigConexao::clientAreaAndTabOrder()
{
    DataModule module;
    module.dm->ConexaoDB().setTipo(QStringLiteral("Firebird"));
    TfrmConfigConexao dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(503, 230));
    QVERIFY2(dialog.minimumSizeHint().height() <= 230, qPrintable(QString::number(dialog.minimumSizeHint().height())));

    dialog.rgbTipoBDItens->checkedButton()->setFocus();
    QStringList order;
    for (int i = 0; i < 9; ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        order << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(order, QStringList({"rgbTipoBDItem2", "edtHostT", "edtDatabaseT", "edtUsuarioT", "edtSenhaT", "btnConexao",
                                 "btnClienteOk", "btnClienteCancel", "rgbTipoBDItem2"}));
}

void TestConfigConexao::screenshot()
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        QSKIP("SENTINELA_SCREENSHOTS not set");
    DataModule module;
    module.dm->ConexaoDB().setTipo(QStringLiteral("Firebird"));
    module.dm->ConexaoDB().setDataBase(QStringLiteral("servidor/3050:/dados/ondara/LOG.FDB"));
    module.dm->ConexaoDB().setHost(QStringLiteral("servidor"));
    module.dm->ConexaoDB().setUserName(QStringLiteral("SYSDBA"));
    module.dm->ConexaoDB().setPasswd(QStringLiteral("masterkey"));
    TfrmConfigConexao dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/configconexao.png")));
}

QTEST_MAIN(TestConfigConexao)
#include "test_configconexao.moc"
