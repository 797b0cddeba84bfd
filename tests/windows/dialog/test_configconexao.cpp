// The connection dialog on a real data module: filling from ConexaoDB, the test button on a
// connection of its own, "Ok" reopening the monitor's connection, "Cancelar" changing nothing.

#include "ConfigConexao.h"
#include "WindowsFixture.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QUuid>

using namespace Sentinela;
using namespace WindowsTest;

// Drives the dialog with simulated mouse clicks and key presses and compares its widgets, the data
// module and the message boxes afterwards. Each test builds its DataModule before the dialog,
// because the dialog is handed no settings and fills itself from the module's connection. Answers
// of the test button are collected by a ModalHandler, which has to exist before the click, while
// warnings from "Ok" are read from module.avisos. Qt Test runs a slot ending in _data first and
// then calls its namesake once per row. Rows that need a Firebird or PostgreSQL server are guarded
// by SENTINELA_REQUIRE_SERVER.
class TestConfigConexao : public QObject {
    Q_OBJECT
private slots:
    void fillsFromConnection_data();
    void fillsFromConnection();
    void okKeepsUnknownKindAndDms();
    void testButton_data();
    void testButton();
    void silentServer_data();
    void silentServer();
    void cancelledTest();
    void okOnSilentServer();
    void okOnSomethingThatIsNoLog_data();
    void okOnSomethingThatIsNoLog();
    void okReopensOpenConnection();
    void okSwitchesToServer_data();
    void okSwitchesToServer();
    void clientAreaAndTabOrder();
    void screenshot();
};

// item and dmsItem are the button numbers expected in the two groups, with -1 for no button
// selected. The first six rows cover each kind in its stored spelling; the others hold texts that
// must select no kind.
void TestConfigConexao::fillsFromConnection_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("dms");
    QTest::addColumn<int>("dmsItem");
    QTest::newRow("Oracle") << "Oracle" << 0 << "0" << 0;
    QTest::newRow("SQL Server") << "SQL Server" << 1 << "1" << 1;
    QTest::newRow("Firebird") << "Firebird" << 2 << "2" << 2;
    // An empty DMS selects nothing, and so do "x" and "7" in later rows: just "0", "1" and "2"
    // have a button among the values tried.
    QTest::newRow("Informix") << "Informix" << 3 << "" << -1;
    QTest::newRow("SQLite") << "SQLite" << 4 << "x" << -1;
    QTest::newRow("PostgreSQL") << "PostgreSQL" << 5 << "2" << 2;
    // Differs from "Firebird" in case alone and still has to give -1, so the lookup of a kind is
    // case sensitive.
    QTest::newRow("capitals") << "FIREBIRD" << -1 << "1" << 1;
    QTest::newRow("PostgreSQL in small letters") << "postgresql" << -1 << "0" << 0;
    // This is the caption of button 1, whose stored text is "SQL Server". The lookup must go by
    // the stored text, so the caption finds nothing.
    QTest::newRow("caption text") << "Sql Server" << -1 << "7" << -1;
    QTest::newRow("empty") << "" << -1 << "" << -1;
}

// Stores every setting first and then constructs the dialog. No load call follows, so the
// constructor has to do the filling.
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
    // The DMS group is filled although it is hidden. isHidden() is asked because the dialog itself
    // is not shown here, so isVisible() would be false for all its controls.
    QVERIFY(dialog.rgbDMS->isHidden());
    QCOMPARE(dialog.edtHostT->text(), QStringLiteral("servidor"));
    QCOMPARE(dialog.edtDatabaseT->text(), QStringLiteral("/dados/log.fdb"));
    QCOMPARE(dialog.edtUsuarioT->text(), QStringLiteral("SYSDBA"));
    QCOMPARE(dialog.edtSenhaT->text(), QStringLiteral("s3nh@"));
    // The echo mode masks the password on screen only; text() above still returns the real
    // characters.
    QCOMPARE(dialog.edtSenhaT->echoMode(), QLineEdit::Password);
    // Button ids in the group equal the item numbers used by tipoSelecionado(), so button(1) is
    // the item that "SQL Server" selects.
    QCOMPARE(dialog.rgbTipoBDItens->button(1)->text(), QStringLiteral("Sql Server"));
    QCOMPARE(dialog.rgbTipoBDItens->button(4)->text(), QStringLiteral("SQLite"));
    QCOMPARE(dialog.rgbTipoBDItens->button(5)->text(), QStringLiteral("PostgreSQL"));
    QCOMPARE(dialog.rgbTipoBDItens->buttons().size(), 6);
    // Every kind's item stores the text that selects it again.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(TfrmConfigConexao::itemDoTipo(TfrmConfigConexao::tipoDoItem(i)), i);
    QCOMPARE(TfrmConfigConexao::tipoDoItem(5), QStringLiteral("PostgreSQL"));
    // Items run from 0 to 5, so 6 is one past the end and has to give an empty text.
    QCOMPARE(TfrmConfigConexao::tipoDoItem(6), QString());
}

// With a kind that matches no item the selection is -1, and "Ok" must then leave the stored kind
// alone instead of overwriting it with an empty text. The edits are stored all the same.
void TestConfigConexao::okKeepsUnknownKindAndDms()
{
    DataModule module;
    module.dm->ConexaoDB().setTipo(QStringLiteral("FIREBIRD"));
    module.dm->setDMS(QStringLiteral("1"));
    TfrmConfigConexao dialog;
    // Leading, inner and trailing spaces have to reach the connection as typed; trimming anywhere
    // on the way would fail the Host comparison below.
    dialog.edtHostT->setText(QStringLiteral(" host com espaços "));
    dialog.edtSenhaT->setText(QStringLiteral("nova"));
    ModalHandler boxes;  // AbreBanco's warning for a database that is not there
    QTest::mouseClick(dialog.btnClienteOk, Qt::LeftButton);
    // "Ok" closes the dialog as accepted even though the opening fails; the failure is reported by
    // the warning checked at the end.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(module.dm->ConexaoDB().Tipo(), QStringLiteral("FIREBIRD"));
    QCOMPARE(module.dm->ConexaoDB().Host(), QStringLiteral(" host com espaços "));
    QCOMPARE(module.dm->ConexaoDB().Passwd(), QStringLiteral("nova"));
    QCOMPARE(module.dm->DMS(), QStringLiteral("1"));
    QCOMPARE(module.avisos.size(), 1);
    QVERIFY(module.avisos.first().startsWith(QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!\r\n")));
}

// alvo picks the branch of testButton() that prepares the target. motivo is a fragment looked for
// in the box's text and is used just for rows with ok false.
void TestConfigConexao::testButton_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("alvo");  // what the edits name (below)
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("motivo");  // in the reason of a failure, in Portuguese
    // The path is that of a log the next row opens with success, so the missing kind is the one
    // thing that can fail here.
    QTest::newRow("no kind") << -1 << "arquivo" << false
                             << "Conexão sem driver definido: escolha o tipo de banco de dados";
    QTest::newRow("SQLite file") << 4 << "arquivo" << true << "";
    QTest::newRow("SQLite file in a missing folder") << 4 << "pasta inexistente" << false
                                                     << "O arquivo /pasta/que/nao/existe/log.db não existe.";
    // A mistyped path in a folder that is there: nothing is created.
    QTest::newRow("SQLite path of no file") << 4 << "arquivo inexistente" << false << "não existe.";
    // The file made for this row holds a single table, CLIENTE, so all four log tables are named
    // as missing.
    QTest::newRow("SQLite file without the log tables") << 4 << "sem tabelas" << false
                                                        << "O banco de dados não tem as tabelas do log (faltam ITC_LOG_PROCESSO, ITC_LOG_OCORRENCIA, ITC_LOG_SQL, ITC_LOG_XML).";
    QTest::newRow("SQLite path of a file that is no database") << 4 << "texto" << false
                                                               << "O arquivo não é um banco de dados SQLite";
    QTest::newRow("Firebird, closed port") << 2 << "porta fechada" << false << "Erro ao abrir o banco de dados";
    QTest::newRow("Firebird, test server") << 2 << "servidor" << true << "";
    QTest::newRow("Firebird, a database that is no log") << 2 << "servidor sem tabelas" << false
                                                         << "O banco de dados não tem as tabelas do log";
    QTest::newRow("PostgreSQL, closed port") << 5 << "porta fechada" << false
                                             << "QPSQL: Não foi possível estabelecer a conexão";
    // The text after the colon is not a number, and the message has to quote the whole host
    // setting, not just the port.
    QTest::newRow("PostgreSQL, port that is no number") << 5 << "porta invalida" << false
                                                        << "Porta inválida em \"127.0.0.1:cinco\"";
    QTest::newRow("PostgreSQL, test server") << 5 << "servidor" << true << "";
    QTest::newRow("PostgreSQL, a database that is no log") << 5 << "servidor sem tabelas" << false
                                                           << "O banco de dados não tem as tabelas do log";
}

// Prepares the target named by alvo, clicks the test button, waits for its one box and then checks
// that the target, the monitor's connection and the dialog are as before.
void TestConfigConexao::testButton()
{
    QFETCH(int, item);
    QFETCH(QString, alvo);
    QFETCH(bool, ok);
    QFETCH(QString, motivo);
    const bool postgres = item == 5;
    const QString servidor = postgres ? QStringLiteral("postgresql") : QStringLiteral("firebird");
    // The prefix matches both "servidor" and "servidor sem tabelas", so the other rows run without
    // any server.
    if (alvo.startsWith(QLatin1String("servidor")))
        SENTINELA_REQUIRE_SERVER(servidor);
    LogDb log;
    std::unique_ptr<LogDb> logServidor;
    // An exact comparison, unlike the prefix above: for "servidor sem tabelas" logServidor stays
    // null, which is what sends that row to the last two branches.
    if (alvo == QLatin1String("servidor"))
        logServidor = std::make_unique<LogDb>(QStringLiteral("dialogo_teste"), servidor);
    DataModule module;
    TBD& conexao = module.dm->ConexaoDB();
    // No row tests Oracle or the name ORCL, so any setting of the dialog that leaked into the
    // monitor's connection would show in the comparisons further down.
    conexao.setTipo(QStringLiteral("Oracle"));
    conexao.setDataBase(QStringLiteral("ORCL"));

    TfrmConfigConexao dialog;
    dialog.selecionaTipo(item);
    // Defaults for all rows, overwritten by the branches that need others. PostgreSQL's "porta
    // fechada" keeps this host, where port 1 is the closed one.
    dialog.edtHostT->setText(QStringLiteral("127.0.0.1:1"));
    dialog.edtUsuarioT->setText(QStringLiteral("SYSDBA"));
    dialog.edtSenhaT->setText(QStringLiteral("x"));
    if (alvo == QLatin1String("arquivo")) {
        dialog.edtDatabaseT->setText(log.path);
    } else if (alvo == QLatin1String("pasta inexistente")) {
        dialog.edtDatabaseT->setText(QStringLiteral("/pasta/que/nao/existe/log.db"));
    } else if (alvo == QLatin1String("arquivo inexistente")) {
        // The folder exists but no file of this name was made in it, unlike "pasta inexistente",
        // where the folder is missing too.
        dialog.edtDatabaseT->setText(log.dir.filePath(QStringLiteral("lgo.db")));
    } else if (alvo == QLatin1String("sem tabelas")) {
        const QString path = log.dir.filePath(QStringLiteral("outro.db"));
        Test::openSqlite(path, QStringLiteral("sem_tabelas"), false);
        // The query is a temporary that dies at the end of the statement. Qt wants no query or
        // QSqlDatabase copy alive when removeDatabase() runs, so a named variable here would have
        // to be scoped.
        QSqlQuery(QSqlDatabase::database(QStringLiteral("sem_tabelas"))).exec(QStringLiteral("create table CLIENTE (ID integer)"));
        QSqlDatabase::database(QStringLiteral("sem_tabelas")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("sem_tabelas"));
        dialog.edtDatabaseT->setText(path);
    } else if (alvo == QLatin1String("texto")) {
        QFile texto(log.dir.filePath(QStringLiteral("notas.txt")));
        QVERIFY(texto.open(QIODevice::WriteOnly));
        // Twenty copies make the file far longer than the 100-byte header SQLite reads, so it is
        // the content and not a short file that is rejected.
        texto.write(QByteArray("isto não é um banco de dados, só notas de uma reunião de sexta-feira\n").repeated(20));
        texto.close();
        dialog.edtDatabaseT->setText(texto.fileName());
    } else if (alvo == QLatin1String("porta fechada")) {
        // PostgreSQL takes host and port from the host edit, while Firebird's database text
        // carries them itself as host/port:path, here port 1.
        dialog.edtDatabaseT->setText(postgres ? QStringLiteral("log") : QStringLiteral("127.0.0.1/1:/nada/log.fdb"));
    } else if (alvo == QLatin1String("porta invalida")) {
        dialog.edtHostT->setText(QStringLiteral("127.0.0.1:cinco"));
        dialog.edtDatabaseT->setText(QStringLiteral("log"));
    } else if (logServidor) {
        // Reached when the row is "servidor" for either kind; the log's own settings replace all
        // the defaults.
        dialog.edtHostT->setText(logServidor->host());
        dialog.edtDatabaseT->setText(logServidor->dataBase());
        dialog.edtUsuarioT->setText(logServidor->user());
        dialog.edtSenhaT->setText(logServidor->password());
    } else if (postgres) {
        // A name of this run's own: the database goes when the program exits, and another run
        // may be testing at the same time.
        const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(12);
        dialog.edtHostT->setText(Test::PostgresServer::address());
        dialog.edtDatabaseT->setText(Test::PostgresServer::createDatabase(QStringLiteral("dialogo_teste_") + unique));
        dialog.edtUsuarioT->setText(Test::PostgresServer::user());
        dialog.edtSenhaT->setText(Test::PostgresServer::password());
    } else {
        // The name carries twelve hexadecimal digits of a new UUID, so two runs on the same server
        // do not meet on one file.
        const QString path = Test::FirebirdServer::createDatabase(
            QStringLiteral("dialogo-teste-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
        QVERIFY(!path.isEmpty());
        dialog.edtHostT->clear();
        dialog.edtDatabaseT->setText(
            QStringLiteral("%1/%2:%3").arg(Test::FirebirdServer::host()).arg(Test::FirebirdServer::port()).arg(path));
        dialog.edtUsuarioT->setText(Test::FirebirdServer::user());
        dialog.edtSenhaT->setText(Test::FirebirdServer::password());
    }
    // Read back from the edit after all the branches, so the checks below look at exactly the path
    // that was tested.
    const QString testado = dialog.edtDatabaseT->text();
    const bool existia = QFileInfo::exists(testado);
    // QFileInfo gives size 0 for a missing file, so a row whose path does not exist compares 0
    // with 0 later and relies on the existence check.
    const qint64 tamanho = QFileInfo(testado).size();
    {
        // Created before the click so that it is there when the box opens, and gone at the end of
        // the block, before "Cancelar" is clicked.
        ModalHandler boxes;
        QTest::mouseClick(dialog.btnConexao, Qt::LeftButton);
        // The answer comes after the click has returned. This macro keeps the event loop running
        // until one box was seen, for at most 30 s.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 30000);
        if (ok) {
            QCOMPARE(boxes.texts.first(), QStringLiteral("Conexão com o Banco de Dados realizada com sucesso!"));
            QCOMPARE(boxes.icons.first(), QMessageBox::Information);
        } else {
            const QString prefix = QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!\r\n");
            QVERIFY2(boxes.texts.first().startsWith(prefix), qPrintable(boxes.texts.first()));
            // A message made of the prefix alone would pass the check above, so the length proves
            // that a reason was added.
            QVERIFY2(boxes.texts.first().size() > prefix.size(), "the reason follows on the next line");
            QVERIFY2(boxes.texts.first().contains(motivo), qPrintable(boxes.texts.first()));
            QCOMPARE(boxes.icons.first(), QMessageBox::Warning);
        }
    }
    // Nothing was created or written at the path tested.
    if (item == 4) {
        // Just for SQLite, where the database text is a local path. The same existence and size
        // mean that neither a missing file was created nor an existing one grew.
        QCOMPARE(QFileInfo::exists(testado), existia);
        QCOMPARE(QFileInfo(testado).size(), tamanho);
    }
    // The monitor's connection and the dialog are untouched; the dialog is still open to use.
    QCOMPARE(conexao.Tipo(), QStringLiteral("Oracle"));
    QCOMPARE(conexao.DataBase(), QStringLiteral("ORCL"));
    // Holds for the successful rows too: a test that succeeds still leaves the monitor
    // disconnected.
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

namespace {

// A server on a loopback port that takes connections and never says a word (a server that is
// stopped, not dead), and the dialog's settings for it.
struct ServidorMudo {
    QTcpServer servidor;
    // No port is given, so the system picks a free one, and preenche() reads it back with
    // serverPort(). The clients' TCP connection succeeds; what they wait for is the first reply.
    ServidorMudo() { QVERIFY(servidor.listen(QHostAddress::LocalHost)); }
    void preenche(TfrmConfigConexao& dialog, const QString& kind) const
    {
        const quint16 porta = servidor.serverPort();
        if (kind == QLatin1String("firebird")) {
            dialog.selecionaTipo(2);
            dialog.edtHostT->clear();
            dialog.edtDatabaseT->setText(QStringLiteral("127.0.0.1/%1:/dados/log.fdb").arg(porta));
        } else {
            dialog.selecionaTipo(5);
            dialog.edtHostT->setText(QStringLiteral("127.0.0.1:%1").arg(porta));
            dialog.edtDatabaseT->setText(QStringLiteral("log"));
        }
        dialog.edtUsuarioT->setText(QStringLiteral("SYSDBA"));
        dialog.edtSenhaT->setText(QStringLiteral("x"));
    }
};

}  // namespace

// A server that does not answer: the test runs off the dialog's thread (before, the click held
// the dialog and the monitor 180 s on Firebird, 15 s on PostgreSQL), the row says what is tried
// and for how long, and the answer says the server did not answer.
void TestConfigConexao::silentServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Firebird") << "firebird";
    QTest::newRow("PostgreSQL") << "postgresql";
}

// Checks the dialog at three moments: right after the click, when the answer arrives, and once the
// test row has been put away again.
void TestConfigConexao::silentServer()
{
    QFETCH(QString, kind);
    ServidorMudo mudo;
    DataModule module;
    TfrmConfigConexao dialog;
    // The dialog has to be on screen, because isVisible() of the label and the cancel button is
    // false as long as their window is not shown.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    mudo.preenche(dialog, kind);
    ModalHandler boxes;
    QElapsedTimer relogio;
    relogio.start();
    QTest::mouseClick(dialog.btnConexao, Qt::LeftButton);
    // The announced limit is 5 s, so a click that waited for the server's answer could not return
    // within 2 s.
    QVERIFY2(relogio.elapsed() < 2000, qPrintable(QString::number(relogio.elapsed())));
    QVERIFY(dialog.testando());
    QVERIFY(dialog.lblTeste->isVisible());
    QCOMPARE(dialog.lblTeste->text(), QStringLiteral("Testando a conexão (até 5 s)..."));
    QVERIFY(dialog.btnCancelarTeste->isVisible());
    // Disabled while a test runs, so a second click cannot start another one beside it.
    QVERIFY(!dialog.btnConexao->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 30000);
    // The bound is wide on purpose of tolerance for slow machines, yet far below the 180 s named
    // above for Firebird.
    QVERIFY2(relogio.elapsed() < 30000, qPrintable(QString::number(relogio.elapsed())));
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("O servidor não respondeu")), qPrintable(boxes.texts.first()));
    QCOMPARE(boxes.icons.first(), QMessageBox::Warning);
    QVERIFY(!dialog.testando());
    QVERIFY(dialog.lblTeste->isHidden() && dialog.btnCancelarTeste->isHidden());
    QVERIFY(dialog.btnConexao->isEnabled());
}

// "Cancelar" lets go of a test at once: the dialog is as before it, and no answer comes later.
void TestConfigConexao::cancelledTest()
{
    // Declared before the dialog and so destroyed after it: the port stays open for as long as the
    // dialog may be using it.
    ServidorMudo mudo;
    DataModule module;
    TfrmConfigConexao dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    mudo.preenche(dialog, QStringLiteral("postgresql"));
    ModalHandler boxes;
    QTest::mouseClick(dialog.btnConexao, Qt::LeftButton);
    QVERIFY(dialog.testando());
    // This is the button beside the running test, not btnClienteCancel; it ends the test and must
    // leave the dialog open.
    QTest::mouseClick(dialog.btnCancelarTeste, Qt::LeftButton);
    QVERIFY(!dialog.testando());
    QVERIFY(dialog.lblTeste->isHidden() && dialog.btnCancelarTeste->isHidden());
    QVERIFY(dialog.btnConexao->isEnabled());
    QVERIFY(dialog.isVisible());
    // qWait() keeps processing events, so a late answer would still open its box and be caught in
    // boxes. A plain sleep would hide it.
    QTest::qWait(TfrmConfigConexao::kPrazoTesteMs + 2000);  // the worker's own end has come and gone
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
}

// "Ok" on a Firebird server that does not answer: the monitor's opening waits the settings' login
// time, not the client's 180 s, and says the server did not answer.
void TestConfigConexao::okOnSilentServer()
{
    ServidorMudo mudo;
    // A copy of the setup shared by the whole program, kept so that the short login time can be
    // undone.
    const DriverSetup antes = driverSetup();
    DriverSetup curto = antes;
    curto.loginTimeoutSeconds = 3;
    setDriverSetup(curto);
    DataModule module;
    TfrmConfigConexao dialog;
    mudo.preenche(dialog, QStringLiteral("firebird"));
    QElapsedTimer relogio;
    relogio.start();
    // "Ok" opens the connection within the click, unlike the test button, so the time taken by
    // this call is the time the opening waited.
    QTest::mouseClick(dialog.btnClienteOk, Qt::LeftButton);
    const qint64 esperou = relogio.elapsed();
    // Put back before the first check: a failing QVERIFY2 returns from the function and would
    // leave the 3 s to the tests that follow.
    setDriverSetup(antes);
    QVERIFY2(esperou < 30000, qPrintable(QString::number(esperou)));
    QCOMPARE(module.avisos.size(), 1);
    QVERIFY2(module.avisos.first().contains(QStringLiteral("O servidor não respondeu")), qPrintable(module.avisos.first()));
    QVERIFY(!module.dm->ConexaoDB().Conectado());
}

// "Ok" on a mistyped SQLite path or on a database that is no log: the monitor's connection is
// refused with the reason (before: the path was created as an empty file and opened "with
// success", and the grid kept the rows of the database before), and nothing is created.
void TestConfigConexao::okOnSomethingThatIsNoLog_data()
{
    // alvo is used as a file name in the first row, while "sem tabelas" is a keyword that makes
    // the test create a file of its own.
    QTest::addColumn<QString>("alvo");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("path of no file") << "lgo.db" << "não existe.";
    QTest::newRow("file without the log tables") << "sem tabelas" << "O banco de dados não tem as tabelas do log";
}

// Starts from an open log holding one row, so a connection that wrongly stayed on the old database
// would have something to show.
void TestConfigConexao::okOnSomethingThatIsNoLog()
{
    QFETCH(QString, alvo);
    QFETCH(QString, motivo);
    LogDb first(QStringLiteral("primeiro"));
    first.run(QStringLiteral("Primeiro"), QStringLiteral("P"), QStringLiteral("C"), {{"N", "a"}});
    DataModule module(first.path);
    QVERIFY(module.dm->ConexaoDB().Conectado());
    QString path = first.dir.filePath(alvo);
    if (alvo == QLatin1String("sem tabelas")) {
        path = first.dir.filePath(QStringLiteral("outro.db"));
        Test::openSqlite(path, QStringLiteral("ok_sem_tabelas"), false);
        QSqlQuery(QSqlDatabase::database(QStringLiteral("ok_sem_tabelas"))).exec(QStringLiteral("create table CLIENTE (ID integer)"));
        QSqlDatabase::database(QStringLiteral("ok_sem_tabelas")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("ok_sem_tabelas"));
    }
    // False for "lgo.db" and true for the file just created. It is compared twice, after "Ok" and
    // after the dataset's attempt to open.
    const bool existia = QFileInfo::exists(path);
    TfrmConfigConexao dialog;
    // The path is the one setting changed; the kind stays as the dialog filled it from the open
    // SQLite connection.
    dialog.edtDatabaseT->setText(path);
    QTest::mouseClick(dialog.btnClienteOk, Qt::LeftButton);
    QCOMPARE(QFileInfo::exists(path), existia);
    QCOMPARE(module.avisos.size(), 1);
    QVERIFY2(module.avisos.first().startsWith(QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!\r\n")),
             qPrintable(module.avisos.first()));
    QVERIFY2(module.avisos.first().contains(motivo), qPrintable(module.avisos.first()));
    QVERIFY(!module.dm->ConexaoDB().Conectado());
    // Nothing reads the database of before under the new name.
    Db::SqlDataSet& sds = module.dm->sdsAux();
    sds.setCommandText(QStringLiteral("select MODULO from ITC_LOG_PROCESSO"));
    // A connection left on the first log would return "Primeiro" here instead of throwing.
    QVERIFY_THROWS_EXCEPTION(Db::DbError, sds.open());
    QCOMPARE(QFileInfo::exists(path), existia);
}

// Both logs have the same tables and differ in MODULO, so the value read at the end tells which
// database answered.
void TestConfigConexao::okReopensOpenConnection()
{
    LogDb first(QStringLiteral("primeiro"));
    LogDb second(QStringLiteral("segundo"));
    first.run(QStringLiteral("Primeiro"), QStringLiteral("P"), QStringLiteral("C"), {{"N", "a"}});
    second.run(QStringLiteral("Segundo"), QStringLiteral("P"), QStringLiteral("C"), {{"N", "b"}});
    DataModule module(first.path);
    QVERIFY(module.dm->ConexaoDB().Conectado());

    TfrmConfigConexao dialog;
    // The module was opened by path alone, so this also shows that the connection stored "SQLite"
    // as its kind.
    QCOMPARE(dialog.tipoSelecionado(), 4);
    dialog.edtDatabaseT->setText(second.path);
    QTest::mouseClick(dialog.btnClienteOk, Qt::LeftButton);
    QVERIFY(module.avisos.isEmpty());
    QVERIFY(module.dm->ConexaoDB().Conectado());
    QCOMPARE(module.dm->ConexaoDB().DataBase(), second.path);
    // The data module's datasets now read the second database.
    Db::SqlDataSet& sds = module.dm->sdsAux();
    sds.setCommandText(QStringLiteral("select MODULO from ITC_LOG_PROCESSO"));
    // The dataset belongs to the data module and is not rebuilt by the test, so it has to follow
    // the connection to its new database by itself.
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

// Fills two logs with different MODULO values, one in SQLite and one on the server, and moves the
// monitor from the first to the second through the dialog.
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
    // Goes from the stored text to the item number, and the next line pins that number: 2 for
    // Firebird, 5 for PostgreSQL.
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
    // Asks the database connection itself for its driver, since Tipo() and Host() would match even
    // if just the settings had been stored.
    QCOMPARE(Db::driverName(conexao.database()), servidor.tipo());
    Db::SqlDataSet& sds = module.dm->sdsAux();
    sds.setCommandText(QStringLiteral("select MODULO from ITC_LOG_PROCESSO"));
    sds.open();
    // Trimmed so that blanks a server may add to the column's text do not matter.
    QCOMPARE(sds.fieldAsText(QStringLiteral("MODULO")).trimmed(), QStringLiteral("NoServidor"));
    sds.close();
}

// The window keeps its client area of 503 x 230 pixels with every control laid out, and Tab
// walks kind, host, database, user, password, test button, Ok and Cancel (the DMS group is
// hidden), then comes back to the kind.
void TestConfigConexao::clientAreaAndTabOrder()
{
    DataModule module;
    // Makes item 2 the checked button, which the expected order starts and ends with.
    module.dm->ConexaoDB().setTipo(QStringLiteral("Firebird"));
    TfrmConfigConexao dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(503, 230));
    // If the layout needed more than 230 pixels in height, the fixed size would squeeze the
    // controls, which the size comparison alone would not show.
    QVERIFY2(dialog.minimumSizeHint().height() <= 230, qPrintable(QString::number(dialog.minimumSizeHint().height())));

    // Tab stops once in a group of radio buttons, at the checked one, so the walk has to start
    // there to be able to come back to the same name.
    dialog.rgbTipoBDItens->checkedButton()->setFocus();
    QStringList order;
    // Eight stops and the return to the first make nine. Each name is noted before Tab is pressed,
    // so the key sent in the last round has no effect on the list.
    for (int i = 0; i < 9; ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        order << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(order, QStringList({"rgbTipoBDItem2", "edtHostT", "edtDatabaseT", "edtUsuarioT", "edtSenhaT", "btnConexao",
                                 "btnClienteOk", "btnClienteCancel", "rgbTipoBDItem2"}));
}

// Compares nothing; it saves a picture of the filled dialog when a folder is configured and is
// skipped otherwise.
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
    // save() returns false when the picture cannot be written, so an unusable folder fails the
    // test instead of passing unnoticed.
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/configconexao.png")));
}

// Generates main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestConfigConexao)
#include "test_configconexao.moc"
