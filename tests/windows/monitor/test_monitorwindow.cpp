// The monitor window driven as a user would, offscreen, on SQLite log databases written by
// the recording writers, with its configuration document in the test program's folder.

#include "ConfigConexao.h"
#include "ConfiguracaoMonitor.h"
#include "PaletaEscura.h"
#include "ViewText.h"
#include "WindowsFixture.h"
#include "monitor.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QTextBrowser>
#include <QTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QScreen>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Sentinela;
using namespace WindowsTest;

namespace {

// Saves a settings document with no host, user or password, which is enough for an SQLite file;
// the server kinds need the overload taking a LogDb. It has to run before Monitor::show(), because
// the window reads the document while it is being shown. With the default interval of 30 s the
// timer hardly gets to fire by itself inside a test, so refreshes come from refresh() and tick().
void writeDocument(const QString& tipo, const QString& dataBase, int intervalo = 30, bool detalhado = false)
{
    // The folder may not exist yet in the test program's directory. mkpath() creates the missing
    // levels and also succeeds when they are already there.
    QDir().mkpath(QFileInfo(caminhoConfiguracaoMonitor()).absolutePath());
    ConfiguracaoMonitor values;
    values.Tipo = tipo;
    values.DataBase = dataBase;
    // closeAndReopenRestoresSettings() expects this same "1" back, both in the document the window
    // writes on closing and from the data module of the next window.
    values.DMS = QStringLiteral("1");
    values.intervalo = intervalo;
    values.logDetalhado = detalhado;
    gravaConfiguracaoMonitor(caminhoConfiguracaoMonitor(), values);
}

// A document for the log database's own kind (SQLite file, Firebird or PostgreSQL server).
void writeDocument(const LogDb& log, int intervalo = 30, bool detalhado = false)
{
    QDir().mkpath(QFileInfo(caminhoConfiguracaoMonitor()).absolutePath());
    ConfiguracaoMonitor values;
    values.Tipo = log.tipo();
    // Kind, host and database come from the log itself, and statusLine() builds the connection
    // text it expects from the same three calls, so the document and the expectation can't drift
    // apart.
    values.Host = log.host();
    values.DataBase = log.dataBase();
    values.UserName = log.user();
    values.Passwd = log.password();
    values.DMS = QStringLiteral("1");
    values.intervalo = intervalo;
    values.logDetalhado = detalhado;
    gravaConfiguracaoMonitor(caminhoConfiguracaoMonitor(), values);
}

// Sample runs: two modules (one with a quote in its name), SQL, XML and error occurrences.
struct Sample {
    LogDb log;
    // The PROCESSO numbers of the runs, as log.run() returns them, for finding their rows again.
    // The runs are written in the order 1, 2, 3 and the monitor lists the newest first, so in the
    // summary they appear as 3, 2, 1.
    int run1 = 0, run2 = 0, run3 = 0;
    explicit Sample(const QString& kind = QStringLiteral("sqlite")) : log(QStringLiteral("log"), kind)
    {
        // Each pair is the type stored for an occurrence and its text; the complete grid shows the
        // types N, S, X and E as Normal, SQL, XML and Erro. The three runs hold 3 + 3 + 1 = 7
        // occurrences, and the two finished ones add a closing row each: the 9 rows that
        // parameters() counts.
        run1 = log.run(QStringLiteral("Financeiro"), QStringLiteral("Importação de títulos"), QStringLiteral("Matriz"),
                       {{"N", "Iniciando processamento"},
                        {"S", "select * from TITULO where VENCIMENTO < current_date"},
                        {"N", "120 títulos lidos"}});
        // Holds the sample's XML and error occurrences, one of each, and ends with status "E". The
        // run still counts as finished, so it gets a closing row just as run 1 does.
        run2 = log.run(QStringLiteral("Pedidos D'Ávila"), QStringLiteral("Envio de pedidos"), QStringLiteral("Filial 2"),
                       {{"N", "Iniciando processamento"},
                        {"X", "<Pedido numero=\"7\"><Cliente>Açougue</Cliente></Pedido>"},
                        {"E", "Falha ao enviar o pedido 7: tempo esgotado"}},
                       QStringLiteral("E"));
        // "A" leaves the run open: it shows as "Andamento", has no closing row and no final
        // duration. tickReadsWhatIsNew() adds its occurrence to this run and also closes it, so
        // changing its state here changes the counts expected there.
        run3 = log.run(QStringLiteral("Financeiro"), QStringLiteral("Baixa de títulos"), QStringLiteral("Filial 2"),
                       {{"N", "Iniciando processamento"}}, QStringLiteral("A"));
    }
};

// A monitor window together with the gestures the tests repeat. The usual order is
// writeDocument(), then show(), then selectView() followed by refresh(). The database work runs
// off the window's thread, so show(), refresh() and tick() wait for its result before returning; a
// test that calls the window directly must call settled() itself before it looks at the rows.
struct Monitor {
    std::unique_ptr<TfrmMonitor> window = std::make_unique<TfrmMonitor>();
    // Shows the window at a fixed size and waits for its first refresh, so a caller can count rows
    // as soon as this returns true. It returns false when the window is not exposed or the refresh
    // does not arrive in time.
    bool show()
    {
        // The constructor leaves the window maximized, as layoutAndInitialValues() checks. The
        // state is cleared first so that the size set next is the one the window is shown with.
        window->setWindowState(Qt::WindowNoState);
        window->resize(1100, 560);
        window->show();
        return QTest::qWaitForWindowExposed(window.get()) && settled();
    }
    // The refresh under way (off the window's thread) has arrived.
    bool settled() const
    {
        // qWaitFor() keeps processing events while it waits, which is what lets the finished
        // refresh be delivered to the window. The 20 s limit leaves room for a slow server and for
        // the 2 s lock of windowAnswersDuringASlowTick(); past it the result is false.
        return QTest::qWaitFor([this] { return !window->atualizando(); }, 20000);
    }
    // Item 0 is the complete form and item 1 the summary. The click only chooses the form: the
    // panels and the rows change at the next refresh, so a test that reads a grid calls refresh()
    // afterwards.
    void selectView(int item) { QTest::mouseClick(window->rgblogItens->button(item), Qt::LeftButton); }
    void refresh()
    {
        // A QVERIFY that fails inside this helper returns from the helper alone. The failure is
        // recorded, but the calling test carries on to its next check.
        QTest::mouseClick(window->jvbtbtnatualizalog, Qt::LeftButton);
        QVERIFY(settled());
    }
    void tick()
    {
        // Runs the timer's handler at once instead of waiting for the interval to pass, which
        // makes the moment of a timed refresh exact. While the monitor is paused the handler
        // leaves the rows as they are.
        window->tmrIntervaloTimer();
        QVERIFY(settled());
    }
    QTableView* complete() const { return window->gdrMonitorCompleto; }
    // The view row whose dataset values match, or -1.
    int rowWhere(const QString& field, const QVariant& value, const QString& field2 = {}, const QVariant& value2 = {}) const
    {
        // ds is numbered by dataset row, the grid by view row, and the filter row can hide some of
        // them. The loop walks the view rows and translates each with dataSetRow() before reading
        // the dataset.
        const Db::ClientDataSet& ds = window->dataModule()->cdsLogFinal();
        auto* grid = window->cxgrdMonitorCompleto;
        for (int r = 0; r < grid->filterModel()->rowCount(); ++r) {
            const int row = grid->dataSetRow(r);
            // Both sides are compared as text, so an int run number matches whatever numeric type
            // the database driver delivers. The first match in view order wins; with only a
            // finished run's number given, that is its closing row, since it sorts ahead of the
            // run's occurrences.
            if (ds.value(row, ds.fieldIndex(field)).toString() == value.toString() &&
                (field2.isEmpty() || ds.value(row, ds.fieldIndex(field2)).toString() == value2.toString()))
                return r;
        }
        // Some tests expect this result: rowsShowAsWritten() asks for a closing row of the open
        // run 3 and must get -1.
        return -1;
    }
    // Who is the program's window when a test clicks through it.
    bool activate()
    {
        // Needed by the tests that depend on keyboard focus, on shortcuts or on an open list. The
        // wait gives the platform time to make the window active, and returns false if it does
        // not.
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
    QString status(const char* label) const
    {
        const auto* l = window->findChild<QLabel*>(QLatin1String(label));
        // A label that can't be found yields a text such as "<no lblLinhas>", so the comparison
        // fails with the missing name in its message instead of the test crashing on a null
        // pointer.
        return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(label));
    }
    void doubleClick(QTableView* view, int row) const
    {
        // visualRect() answers in viewport coordinates, which is why the mouse events go to
        // viewport() and not to the view. The row has to be scrolled into view, or the point falls
        // outside the visible area.
        const QRect rect = view->visualRect(view->model()->index(row, 1));
        // A plain click comes first, as it does under a real mouse, so the row is already current
        // when the double click acts on it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

}  // namespace

// Each test builds its own log, writes the settings document, shows a Monitor and then acts
// through the widgets. The slots ending in _data supply the rows for the slot of the same name. A
// test during which a dialog or message box may open keeps a ModalHandler in scope from before
// that moment, because a modal window runs its own event loop and something has to answer it; the
// handler's texts then tell which messages appeared.
class TestMonitorWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before every test function and again before each of its data rows, so none of them
        // starts with settings left by another. Removing a file that is not there merely returns
        // false.
        QFile::remove(caminhoConfiguracaoMonitor());
    }
    // A window writes the document when it closes. Cleanup runs after the test function has
    // returned and its locals are gone, so it also removes what that last close has saved.
    void cleanup() { QFile::remove(caminhoConfiguracaoMonitor()); }
    void trackBar_data();
    void trackBar();
    void layoutAndInitialValues();
    void viewSwitch();
    void parameters_data();
    void parameters();
    void doubleClick_data();
    void doubleClick();
    void rowColours();
    void rowsShowAsWritten_data();
    void rowsShowAsWritten();
    void moduleWithQuote_data();
    void moduleWithQuote();
    void firstUseWithoutDocument_data();
    void firstUseWithoutDocument();
    void noWorkingConnection();
    void closeAndReopenRestoresSettings();
    void timedRefreshFailureShownOnce();
    void nextTickDueOneIntervalAfterQueryBegan();
    void firstQueryFailureWithTimerOn();
    void refreshKeepsSelectedRow();
    void closeWithFocusInList_data();
    void closeWithFocusInList();
    void searchButtonOpensSearchWindow();
    void checkListOpensWithoutTicking();
    void checkListPopupAsWideAsItsItems_data();
    void checkListPopupAsWideAsItsItems();
    void refreshKeepsThePlaceOrFollows_data();
    void refreshKeepsThePlaceOrFollows();
    void filterRowKeepsThePlace_data();
    void filterRowKeepsThePlace();
    void failedConnectionAfterOkClearsTheGrid();
    void statusLine_data();
    void statusLine();
    void pauseStopsTheTimedRefresh();
    void durationsInTheSummary();
    void rejectedDocumentReportedInPortuguese();
    void windowAnswersDuringASlowTick();
    void tickReadsWhatIsNew_data();
    void tickReadsWhatIsNew();
    void screenshot();
    void statusLineWithoutStaleHost();
    void detailSwitchFollowsTheForm();
    void listsFollowTheNewDatabase();
    void f5Refreshes();
    void darkPalette_data();
    void darkPalette();
    void escapeKeepsTheWindow_data();
    void escapeKeepsTheWindow();
};

// The search window has to open as a modal on top of the monitor while the monitor's data module
// stays the current one. The handler does its reading and closes the window from inside the
// modal's own event loop.
void TestMonitorWindow::searchButtonOpensSearchWindow()
{
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    QString opened;
    TdmSentinela* currentMeanwhile = nullptr;
    ModalHandler handler([&](QWidget* modal) {
        // Answering false leaves a message box to the handler's ordinary treatment, which records
        // its text. The last check can then require that no message appeared.
        if (qobject_cast<QMessageBox*>(modal))
            return false;
        // Both values are taken while the search window is open. After close() the object may be
        // gone, and the current data module would no longer show what the search window had seen.
        opened = QString::fromLatin1(modal->metaObject()->className());
        currentMeanwhile = dmSentinela();
        modal->close();
        return true;
    });
    QTest::mouseClick(m.window->btnPesquisar, Qt::LeftButton);
    QTRY_VERIFY(!opened.isEmpty());
    QCOMPARE(opened, QStringLiteral("Sentinela::TfrmPesquisaLog"));
    QCOMPARE(currentMeanwhile, m.window->dataModule());
    QVERIFY(handler.texts.isEmpty());
}


// The label changes its shape at 60: below it, seconds with "seg"; from it on, minutes and
// two-digit seconds with "min" and a trailing space. 61 is 1 minute and 1 second, so "1:01 min ";
// 1200 is 20 times 60, so "20:00 min ". The rows also cover both ends of the bar's range, 1 and
// 1200.
void TestMonitorWindow::trackBar_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::newRow("1") << 1 << "1 seg";
    QTest::newRow("45") << 45 << "45 seg";
    QTest::newRow("59") << 59 << "59 seg";
    QTest::newRow("60") << 60 << "1:00 min ";
    QTest::newRow("61") << 61 << "1:01 min ";
    QTest::newRow("1200") << 1200 << "20:00 min ";
}

void TestMonitorWindow::trackBar()
{
    QFETCH(int, position);
    QFETCH(QString, label);
    TfrmMonitor monitor;
    // The bar starts at 1, and a slider announces a value only when it changes. Without moving
    // away first, the row for position 1 would set nothing and test only the initial label.
    monitor.trIntervalo->setValue(600);
    monitor.trIntervalo->setValue(position);
    QCOMPARE(monitor.pnltempo->text(), label);
    // The position is in seconds and the timer's interval in milliseconds: 45 gives 45000.
    QCOMPARE(monitor.tmrIntervalo->interval(), position * 1000);
}

// The window is built but never shown, so these are the values the constructor alone leaves: the
// processing flag still set, the timer off, the summary form chosen. viewSwitch() checks how
// showing the window changes the first two.
void TestMonitorWindow::layoutAndInitialValues()
{
    TfrmMonitor monitor;
    QCOMPARE(monitor.windowTitle(), QStringLiteral("Monitor do Log de Execução do Ondara"));
    QVERIFY(monitor.windowState() & Qt::WindowMaximized);
    QVERIFY(monitor.bLcProcessando);
    QVERIFY(!monitor.tmrIntervalo->isActive());
    QCOMPARE(monitor.trIntervalo->minimum(), 1);
    QCOMPARE(monitor.trIntervalo->maximum(), 1200);
    QCOMPARE(monitor.trIntervalo->tickInterval(), 12);
    QCOMPARE(monitor.trIntervalo->value(), 1);
    QCOMPARE(monitor.tipoLogSelecionado(), 1);
    QCOMPARE(monitor.edtmin->minimum(), 1);
    QCOMPARE(monitor.edtmin->maximum(), 1440);
    QCOMPARE(monitor.edtmin->value(), 60);
    QCOMPARE(monitor.edtReg->text(), QStringLiteral("100"));
    QVERIFY(!monitor.chkDetalhado->isChecked());
    // isHidden() tells whether the panel itself was hidden. isVisible() would be false for both
    // panels here, because their window has not been shown.
    QVERIFY(!monitor.pnlLogResumido->isHidden());
    QVERIFY(monitor.pnlLogCompleto->isHidden());
    // The names are looked up as QObject and not as QWidget, because the list also holds objects
    // such as the timer, the data source and the grid columns. Passing the name to QVERIFY2 makes
    // a failure say which one is missing.
    for (const char* name : {"pnlgeral", "pnlCabecalho", "pnltitulo", "jvbtbtnatualizalog", "pnlConfig", "pnlbarra",
                             "trIntervalo", "pnltempo", "rgblog", "cxgrpbxmodulo", "cbbModulos", "cxgrpbxProcessos",
                             "cbbProcessos", "cbbConfig", "cbbConfiguracao", "cbbminutos", "cxlbl1", "edtmin", "cxlbl2",
                             "cxlbllbl1", "edtReg", "cxlbllbl2", "chkDetalhado", "pnlLogCompleto", "cxgrdMonitorCompleto",
                             "gdrMonitorCompleto", "gdrlwMonitorCompleto", "pnlLogResumido", "cxgrdLogResumido",
                             "gdrLogResumido", "gdrlwLogResumido", "pnlrodape", "btnPesquisar", "btnConexao",
                             "tmrIntervalo", "dtsLog", "cxclEXECUCAO", "cxcldescricao_ocorrencia", "cxclStatus"})
        QVERIFY2(monitor.findChild<QObject*>(QLatin1String(name)), name);
    QCOMPARE(monitor.cbbminutos->title(), QStringLiteral("Retrição de Log"));
    QCOMPARE(monitor.btnPesquisar->text(), QStringLiteral("Pesquisar em logs anteriores"));
    QCOMPARE(monitor.btnPesquisar->size(), QSize(194, 33));
    QCOMPARE(monitor.gdrMonitorCompleto->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Mensagem Log"));
    QCOMPARE(monitor.gdrMonitorCompleto->columnWidth(4), 550);
    // The two columns stay in the model and are only hidden in the view, so column numbers keep
    // their meaning. Column 5, "Tipo", is the last one the user sees.
    QVERIFY(monitor.gdrMonitorCompleto->isColumnHidden(6));
    QVERIFY(monitor.gdrMonitorCompleto->isColumnHidden(7));
    QCOMPARE(monitor.gdrLogResumido->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Início"));
}

// Goes from the summary to the complete form and back, checking after each step which panel shows
// and how many rows it has. The choice and the change of panel are checked separately, because a
// click on the form takes effect only at the following refresh.
void TestMonitorWindow::viewSwitch()
{
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    // Showing the window has finished its first work: the flag that was set after construction is
    // cleared and the timer runs.
    QVERIFY(!m.window->bLcProcessando);
    QVERIFY(m.window->tmrIntervalo->isActive());
    QVERIFY(m.window->pnltitulo->text().startsWith(QStringLiteral(" Monitorando processamento do dia ")));
    // Summary first: one row per run.
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 3);

    m.selectView(0);
    QVERIFY(m.window->chkDetalhado->isEnabled());
    QVERIFY(m.window->pnlLogCompleto->isHidden());  // the view changes at the next refresh
    m.refresh();
    QVERIFY(!m.window->pnlLogCompleto->isHidden());
    QVERIFY(m.window->pnlLogResumido->isHidden());
    // The occurrences not marked as detailed, and one closing row for each of the two
    // finished runs.
    const int naoDetalhadas = sample.log.scalar(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA where DETALHADO = 'N'")).toInt();
    // Guards the next comparison. If the count query failed it would give 0, and a grid holding
    // nothing but the two closing rows would then pass.
    QVERIFY(naoDetalhadas >= 4);
    QCOMPARE(m.complete()->model()->rowCount(), naoDetalhadas + 2);

    m.selectView(1);
    QVERIFY(!m.window->chkDetalhado->isEnabled());
    m.refresh();
    QVERIFY(!m.window->pnlLogResumido->isHidden());
    QVERIFY(m.window->pnlLogCompleto->isHidden());
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 3);
    // The same dataset serves both forms and is refilled with the fields of the one chosen. Seven
    // fields show that it holds the summary again; the complete form has at least ten, since
    // refreshKeepsThePlaceOrFollows() reads its field 9.
    QCOMPARE(m.window->dataModule()->cdsLogFinal().fieldCount(), 7);
}

// Nine rows is the whole sample with detailed rows included: seven occurrences and two closing
// rows. The limit counts rows of the grid and not runs, so "2" leaves two rows. Letters, an empty
// text and zero all mean no limit, and a cleared minutes box falls back to 60, which still covers
// runs written a moment ago.
void TestMonitorWindow::parameters_data()
{
    QTest::addColumn<QString>("registros");
    QTest::addColumn<bool>("limpaMinutos");
    QTest::addColumn<int>("linhas");
    QTest::newRow("limit 2") << "2" << false << 2;
    QTest::newRow("letters: no limit") << "abc" << false << 9;
    QTest::newRow("empty: no limit") << "" << false << 9;
    QTest::newRow("zero: no limit") << "0" << false << 9;
    QTest::newRow("cleared minutes: 60") << "100" << true << 9;
}

void TestMonitorWindow::parameters()
{
    QFETCH(QString, registros);
    QFETCH(bool, limpaMinutos);
    QFETCH(int, linhas);
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path, 30, true);
    Monitor m;
    QVERIFY(m.show());
    QVERIFY(m.window->chkDetalhado->isChecked());  // from the document: detailed rows too
    m.selectView(0);
    // setText() puts the text in without the checks a validator makes on typed keys, so "abc" does
    // reach the refresh.
    m.window->edtReg->setText(registros);
    // The spin box has no call that leaves its text empty by way of a value, so the line edit
    // inside it is cleared, as a user would do by deleting the digits.
    if (limpaMinutos)
        m.window->edtmin->findChild<QLineEdit*>()->clear();
    m.refresh();
    QCOMPARE(m.complete()->model()->rowCount(), linhas);
}

// A row to click is found by two values, its type and its closing mark. The mark is needed because
// closing rows also carry the type "Normal": "Normal" with "N" is an occurrence, "Normal" with "S"
// a closing row. An empty type means the double click goes to the summary grid.
void TestMonitorWindow::doubleClick_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<bool>("abre");
    QTest::addColumn<QString>("kind");
    QTest::newRow("SQL") << "SQL" << "N" << true << "sqlite";
    QTest::newRow("XML") << "XML" << "N" << true << "sqlite";
    QTest::newRow("Normal") << "Normal" << "N" << false << "sqlite";
    QTest::newRow("Erro") << "Erro" << "N" << false << "sqlite";
    QTest::newRow("closing row") << "Normal" << "S" << false << "sqlite";
    QTest::newRow("summary view") << "" << "" << false << "sqlite";
    // The viewer reads through the monitor's own connection.
    QTest::newRow("SQL on PostgreSQL") << "SQL" << "N" << true << "postgresql";
    QTest::newRow("XML on PostgreSQL") << "XML" << "N" << true << "postgresql";
}

// Double-clicks one row and checks whether the text viewer opens, and when it does, that it was
// given the run, the sequence and the type of that row. Everything about the viewer is collected
// in the handler, while it is open, and compared afterwards.
void TestMonitorWindow::doubleClick()
{
    QFETCH(QString, tipo);
    QFETCH(QString, ultimo);
    QFETCH(bool, abre);
    QFETCH(QString, kind);
    // Comes before the Sample is built, since building one for a server kind already needs that
    // server.
    SENTINELA_REQUIRE_SERVER(kind);
    Sample sample(kind);
    // The detailed switch is turned on in the document, so the SQL and XML rows are in the grid
    // whether or not they are marked as detailed.
    writeDocument(sample.log, 30, true);
    Monitor m;
    QVERIFY(m.show());
    QString viewerTipo, viewerText;
    int viewerProcesso = -1, viewerSequencia = -1, opened = 0;
    ModalHandler handler([&](QWidget* modal) {
        auto* viewer = qobject_cast<TfrmViewText*>(modal);
        if (!viewer)
            return false;
        ++opened;
        // The viewer reads its text after it has opened, so the handler waits for the end of that
        // reading; otherwise the text taken below could still be empty. A timeout is only a
        // warning here, and the comparisons at the end then show what was missing.
        if (!QTest::qWaitFor([viewer] { return viewer->leituraTerminada(); }, 30000))
            qWarning("the viewer did not end its reading");
        viewerTipo = viewer->sPbTipo;
        viewerProcesso = viewer->iPbProcesso;
        viewerSequencia = viewer->iPbSequencia;
        // The viewer shows one of two widgets depending on the content, and the one that is not
        // hidden holds the text to compare.
        viewerText = viewer->edtSQL->isHidden() ? viewer->wbView->toPlainText() : viewer->edtSQL->toPlainText();
        viewer->accept();
        return true;
    });
    if (tipo.isEmpty()) {
        m.doubleClick(m.window->gdrLogResumido, 0);
    } else {
        m.selectView(0);
        m.refresh();
        const int row = m.rowWhere(QStringLiteral("TIPO"), tipo, QStringLiteral("ULTIMO_REGISTRO"), ultimo);
        QVERIFY(row >= 0);
        m.doubleClick(m.complete(), row);
    }
    // In the cases where nothing should open there is no event to wait for. This pause gives a
    // viewer or a message box that should not be there the time to appear and be counted.
    QTest::qWait(50);
    QVERIFY(handler.texts.isEmpty());
    QCOMPARE(opened, abre ? 1 : 0);
    if (!abre)
        return;
    QCOMPARE(viewerTipo, tipo);
    // In the sample the SQL occurrence belongs to run 1 and the XML one to run 2.
    const int expectedRun = tipo == QLatin1String("SQL") ? sample.run1 : sample.run2;
    QCOMPARE(viewerProcesso, expectedRun);
    // The database stores the one-letter type, while the grid and the viewer use the word, hence
    // "S" for SQL and "X" for XML. Reading the sequence from the log keeps the test from assuming
    // how occurrences are numbered.
    const int expectedSeq = sample.log.scalar(QStringLiteral("select SEQUENCIA from ITC_LOG_OCORRENCIA where PROCESSO = %1 and TIPO = '%2'")
                                                  .arg(expectedRun).arg(tipo == QLatin1String("SQL") ? "S" : "X")).toInt();
    QCOMPARE(viewerSequencia, expectedSeq);
    QVERIFY2(viewerText.contains(tipo == QLatin1String("SQL") ? QStringLiteral("from TITULO") : QStringLiteral("<Cliente>Açougue</Cliente>")),
             qPrintable(viewerText));
}

// Takes one row of each kind and checks its colours and font through the model's roles, the way
// the view asks for them. A role that returns an invalid value means the row keeps the view's own
// palette or font.
void TestMonitorWindow::rowColours()
{
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    m.selectView(0);
    m.refresh();
    const QAbstractItemModel* model = m.complete()->model();
    const auto at = [&](int row, int role) { return model->index(row, 0).data(role); };

    const int first = m.rowWhere(QStringLiteral("PROCESSO"), sample.run1, QStringLiteral("SEQUENCIA"), 1);
    QCOMPARE(at(first, Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
    QVERIFY(at(first, Qt::FontRole).value<QFont>().bold());

    // ULTIMO_REGISTRO is "S" on the closing row alone, so this finds it without relying on its
    // position. The comparison that follows checks the position separately.
    const int closing = m.rowWhere(QStringLiteral("PROCESSO"), sample.run1, QStringLiteral("ULTIMO_REGISTRO"), "S");
    QCOMPARE(closing, m.rowWhere(QStringLiteral("PROCESSO"), sample.run1) );  // sorts first in its run
    QCOMPARE(at(closing, Qt::BackgroundRole).value<QColor>(), MonitorUi::GridViewModel::inactiveCaptionColour());
    QVERIFY(at(closing, Qt::FontRole).value<QFont>().bold());

    // The error is the third occurrence of run 2, neither a first nor a closing row. Red text is
    // therefore its only mark, and background and font must stay unset.
    const int error = m.rowWhere(QStringLiteral("TIPO"), "Erro");
    QCOMPARE(at(error, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(!at(error, Qt::BackgroundRole).isValid());
    QVERIFY(!at(error, Qt::FontRole).isValid());

    // Occurrence 3 of run 1 is "120 títulos lidos", which is not first, not closing and not an
    // error, so no colour applies to it.
    const int plain = m.rowWhere(QStringLiteral("PROCESSO"), sample.run1, QStringLiteral("SEQUENCIA"), 3);
    QVERIFY(!at(plain, Qt::ForegroundRole).isValid());
    QVERIFY(!at(plain, Qt::BackgroundRole).isValid());
    // The summary view has no colours of its own.
    m.selectView(1);
    m.refresh();
    QVERIFY(!m.window->gdrLogResumido->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
}

void TestMonitorWindow::rowsShowAsWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("firebird") << QStringLiteral("firebird");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// Whatever the database pads its fixed-width results with, the status words are shown whole
// and the closing rows of finished runs keep their look.
void TestMonitorWindow::rowsShowAsWritten()
{
    // The summary is checked first, for the text and the room it has in its column, then the
    // complete form, for the text and look of the closing rows. Texts are compared exactly, so
    // blanks added by a database at the end of a word make the comparison fail.
    QFETCH(QString, kind);
    SENTINELA_REQUIRE_SERVER(kind);
    Sample sample(kind);
    writeDocument(sample.log);
    Monitor m;
    // In place before the window is shown, so that a warning raised while the connection is opened
    // is caught and printed by the check that follows.
    ModalHandler boxes;
    QVERIFY(m.show());
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));

    QTableView* summary = m.window->gdrLogResumido;
    const int statusColumn = 5;
    // Item views draw text with the style's focus margin plus one pixel on each side. With a
    // margin of 2 that is 2 * (2 + 1) = 6 pixels, which the column needs beyond the text itself or
    // the word is cut short.
    const int margins = 2 * (summary->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, summary) + 1);
    QStringList status;
    for (int r = 0; r < summary->model()->rowCount(); ++r) {
        const QString shown = summary->model()->index(r, statusColumn).data().toString();
        status << shown;
        QVERIFY2(summary->fontMetrics().horizontalAdvance(shown) + margins <= summary->columnWidth(statusColumn),
                 qPrintable(shown));
    }
    // Newest first: run 3 is still open, run 2 ended with an error, run 1 finished.
    QCOMPARE(status, QStringList({"Andamento", "Erro", "Concluído"}));

    m.selectView(0);
    m.refresh();
    const QAbstractItemModel* model = m.complete()->model();
    // Only runs 1 and 2 are finished. The closing row says "Processamento Concluído" for both,
    // although run 2 ended with status "E".
    for (int run : {sample.run1, sample.run2}) {
        const int closing = m.rowWhere(QStringLiteral("PROCESSO"), run, QStringLiteral("ULTIMO_REGISTRO"), "S");
        QVERIFY(closing >= 0);
        QCOMPARE(model->index(closing, 4).data().toString(), QStringLiteral("Processamento Concluído"));
        QCOMPARE(model->index(closing, 4).data(Qt::BackgroundRole).value<QColor>(),
                 MonitorUi::GridViewModel::inactiveCaptionColour());
        QVERIFY(model->index(closing, 4).data(Qt::FontRole).value<QFont>().bold());
    }
    QCOMPARE(m.rowWhere(QStringLiteral("PROCESSO"), sample.run3, QStringLiteral("ULTIMO_REGISTRO"), "S"), -1);
}

// Expected lists are those of the ticked modules only, in alphabetical order and without repeats.
// In the second row "Filial 2" is used by a run of each module and is still listed once, and the
// three runs come from two of "Financeiro" and one of "Pedidos D'Ávila".
void TestMonitorWindow::moduleWithQuote_data()
{
    QTest::addColumn<QStringList>("modulos");
    QTest::addColumn<QStringList>("processos");
    QTest::addColumn<QStringList>("configuracoes");
    QTest::addColumn<int>("execucoes");
    QTest::newRow("quote") << QStringList{"Pedidos D'Ávila"} << QStringList{"Envio de pedidos"}
                           << QStringList{"Filial 2"} << 1;
    QTest::newRow("two modules") << QStringList{"Financeiro", "Pedidos D'Ávila"}
                                 << QStringList{"Baixa de títulos", "Envio de pedidos", "Importação de títulos"}
                                 << QStringList{"Filial 2", "Matriz"} << 3;
}

void TestMonitorWindow::moduleWithQuote()
{
    QFETCH(QStringList, modulos);
    QFETCH(QStringList, processos);
    QFETCH(QStringList, configuracoes);
    QFETCH(int, execucoes);
    Sample sample;
    // A fourth run that no data row ticks. It brings the module list to 3 and the process list to
    // 4 before anything is ticked, and it must be gone from the lists and from the result
    // afterwards.
    sample.log.run(QStringLiteral("Outro"), QStringLiteral("Outro processo"), QStringLiteral("Outra"), {{"N", "x"}});
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    // The process and configuration lists are rebuilt when the module list loses the focus, and
    // focus moves between widgets only in an active window.
    m.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.window.get()));
    auto* lista = m.window->cbbModulos;
    QCOMPARE(lista->itemCount(), 3);
    QCOMPARE(m.window->cbbProcessos->itemCount(), 4);

    // Tick in the open list: each click ticks an item and the list stays open.
    lista->setFocus();
    lista->showPopup();
    QAbstractItemView* popup = lista->view();
    QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
    for (int i = 0; i < lista->itemCount(); ++i) {
        if (!modulos.contains(lista->itemTextAt(i)))
            continue;
        // The popup is a separate window, so the click is aimed at its viewport, at the middle of
        // the item's rectangle. The two checks after it would catch a click that ticks nothing or
        // one that closes the list like an ordinary combo box.
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(popup->model()->index(i, 0)).center());
        QVERIFY(lista->isTicked(i));
        QVERIFY(popup->isVisible());
    }
    lista->hidePopup();
    QCOMPARE(lista->tickedTexts(), modulos);
    QCOMPARE(lista->shownText(), modulos.join(QStringLiteral("; ")));
    // Leaving the module list rebuilds the process and configuration lists, none ticked.
    m.window->edtReg->setFocus();
    // The lists are refilled as a result of the focus change, which may come through the event
    // loop, so the count is retried and not read just once. The texts are read only after it is
    // right.
    QTRY_COMPARE(m.window->cbbProcessos->itemCount(), int(processos.size()));
    QStringList shownProcesses, shownConfigurations;
    for (int i = 0; i < m.window->cbbProcessos->itemCount(); ++i) {
        shownProcesses << m.window->cbbProcessos->itemTextAt(i);
        QVERIFY(!m.window->cbbProcessos->isTicked(i));
    }
    for (int i = 0; i < m.window->cbbConfiguracao->itemCount(); ++i)
        shownConfigurations << m.window->cbbConfiguracao->itemTextAt(i);
    QCOMPARE(shownProcesses, processos);
    QCOMPARE(shownConfigurations, configuracoes);

    // The refresh matches the ticked modules, the quoted one included.
    ModalHandler boxes;
    m.refresh();
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
    // The expected number of runs leaves out "Outro", so a filter that ignored the ticks would
    // give 4 rows in either case.
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), execucoes);
}

// "Cancelar" and "Ok" are both tried because the document is written in either case; what differs
// is its content and what the window shows next.
void TestMonitorWindow::firstUseWithoutDocument_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("kind");
    QTest::newRow("Cancelar") << false << "sqlite";
    QTest::newRow("Ok with an SQLite file") << true << "sqlite";
    QTest::newRow("Ok with the PostgreSQL server") << true << "postgresql";
}

void TestMonitorWindow::firstUseWithoutDocument()
{
    QFETCH(bool, ok);
    QFETCH(QString, kind);
    SENTINELA_REQUIRE_SERVER(kind);
    Sample sample(kind);
    // The host's installation has its "Configuracoes" folder; the document is not there yet.
    QDir().mkpath(QFileInfo(caminhoConfiguracaoMonitor()).absolutePath());
    QFile::remove(caminhoConfiguracaoMonitor());
    // Built before the handler, which looks at m.window while the dialog is open. Nothing is read
    // from the settings yet: that starts with show().
    Monitor m;
    // Starts as true so that the check further down fails if the handler never runs.
    bool monitorVisibleMeanwhile = true;
    int dialogs = 0;
    ModalHandler handler([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmConfigConexao*>(modal);
        if (!dialog)
            return false;
        ++dialogs;
        // Taken while the dialog is open: the settings are asked for before the monitor itself
        // appears.
        monitorVisibleMeanwhile = m.window->isVisible();
        if (ok) {
            // The kind is chosen before the fields are filled in. itemDoTipo() turns the name
            // stored in the document into the number of the matching choice, so the test does not
            // repeat that numbering.
            dialog->selecionaTipo(TfrmConfigConexao::itemDoTipo(sample.log.tipo()));
            dialog->edtHostT->setText(sample.log.host());
            dialog->edtDatabaseT->setText(sample.log.dataBase());
            dialog->edtUsuarioT->setText(sample.log.user());
            dialog->edtSenhaT->setText(sample.log.password());
            dialog->btnClienteOk->click();
        } else {
            dialog->btnClienteCancel->click();
        }
        return true;
    });
    QVERIFY(m.show());
    // Exactly one dialog: a second would mean the window asked again after the answer was given.
    QCOMPARE(dialogs, 1);
    QVERIFY(!monitorVisibleMeanwhile);
    // The document exists after "Cancelar" too, with an empty database name, so its presence alone
    // does not mean that a connection was configured.
    QVERIFY(QFileInfo::exists(caminhoConfiguracaoMonitor()));
    const auto saved = leConfiguracaoMonitor(caminhoConfiguracaoMonitor());
    QVERIFY(saved.has_value());
    QCOMPARE(saved->DataBase, ok ? sample.log.dataBase() : QString());
    if (ok) {
        // The document holds the kind, the server and the password the dialog was given.
        QCOMPARE(saved->Tipo, sample.log.tipo());
        QCOMPARE(saved->Host, sample.log.host());
        QCOMPARE(saved->UserName, sample.log.user());
        QCOMPARE(saved->Passwd, sample.log.password());
        QVERIFY(handler.texts.isEmpty());
        // The sample has two distinct modules and three runs. Both are already on screen, so the
        // settings given in the dialog were used for the first refresh without a restart.
        QCOMPARE(m.window->cbbModulos->itemCount(), 2);
        QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 3);
    } else {
        // The failed opening is reported once, and the window opens empty.
        QCOMPARE(handler.texts.size(), 1);
        QVERIFY(handler.texts.first().startsWith(QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!")));
        QCOMPARE(m.window->cbbModulos->itemCount(), 0);
        QVERIFY(m.window->btnConexao->isEnabled());
    }
}

void TestMonitorWindow::noWorkingConnection()
{
    Sample sample;
    // The folder is missing and not just the file: SQLite creates a missing database file by
    // itself, but not a missing folder, so this opening is certain to fail.
    writeDocument(QStringLiteral("SQLite"), QStringLiteral("/pasta/que/nao/existe/log.db"));
    Monitor m;
    {
        ModalHandler boxes;
        QVERIFY(m.show());
        // Leaves time for a second message to appear before the count is taken.
        QTest::qWait(20);
        QCOMPARE(boxes.texts.size(), 1);  // AbreBanco's warning, nothing more
        QCOMPARE(boxes.icons.first(), QMessageBox::Warning);
    }
    // The flag is cleared on the failing path as well, and the connection button stays enabled, so
    // the user can still repair the settings from this state.
    QVERIFY(!m.window->bLcProcessando);
    QCOMPARE(m.window->cbbModulos->itemCount(), 0);
    QVERIFY(m.window->btnConexao->isEnabled());
    // A tick with no connection stays quiet.
    {
        // A new handler in its own scope starts with no texts, so the warning from the opening is
        // not counted again.
        ModalHandler boxes;
        m.tick();
        QTest::qWait(20);
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(m.window->tmrIntervalo->isActive());
    }
    // "Configurar Conexão" repairs it: the document is written and the lists come.
    ModalHandler handler([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmConfigConexao*>(modal);
        if (!dialog)
            return false;
        // Only the path is changed. The dialog keeps "SQLite" from the document written at the
        // start of the test.
        dialog->edtDatabaseT->setText(sample.log.path);
        dialog->btnClienteOk->click();
        return true;
    });
    QTest::mouseClick(m.window->btnConexao, Qt::LeftButton);
    QVERIFY(handler.texts.isEmpty());
    QCOMPARE(leConfiguracaoMonitor(caminhoConfiguracaoMonitor())->DataBase, sample.log.path);
    QCOMPARE(m.window->cbbModulos->itemCount(), 2);
    // The lists were filled as soon as the dialog closed; the tick makes sure that a refresh has
    // run over the repaired connection before the rows are counted.
    m.tick();
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 3);
}

void TestMonitorWindow::closeAndReopenRestoresSettings()
{
    Sample sample;
    // Starts at an interval of 1 with the detailed switch off, so both values saved later differ
    // from what was in the document.
    writeDocument(QStringLiteral("SQLite"), sample.log.path, 1, false);
    {
        Monitor m;
        QVERIFY(m.show());
        QCOMPARE(m.window->trIntervalo->value(), 1);
        m.window->trIntervalo->setValue(75);
        m.window->chkDetalhado->setChecked(true);
        m.selectView(0);
        m.refresh();
        // Closing saves the settings and takes the data module down. The two checks below look at
        // the window's pointer and at the global one, since neither may keep pointing at it.
        m.window->close();
        QVERIFY(!m.window->dataModule());
        QVERIFY(!dmSentinela());
    }
    const auto saved = leConfiguracaoMonitor(caminhoConfiguracaoMonitor());
    QCOMPARE(saved->intervalo, 75);
    QVERIFY(saved->logDetalhado);
    QCOMPARE(saved->DataBase, sample.log.path);
    QCOMPARE(saved->DMS, QStringLiteral("1"));

    Monitor again;
    QVERIFY(again.show());
    QCOMPARE(again.window->trIntervalo->value(), 75);
    QCOMPARE(again.window->pnltempo->text(), QStringLiteral("1:15 min "));
    QCOMPARE(again.window->tmrIntervalo->interval(), 75000);
    QVERIFY(again.window->chkDetalhado->isChecked());
    // The chosen form is not among the settings kept: the first window closed in the complete
    // form, and the new one opens in the summary again.
    QCOMPARE(again.window->tipoLogSelecionado(), 1);
    QVERIFY(!again.window->pnlLogResumido->isHidden());
    QCOMPARE(again.window->dataModule()->DMS(), QStringLiteral("1"));
}

void TestMonitorWindow::timedRefreshFailureShownOnce()
{
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    // Renaming the table makes the query fail while the connection stays open. This is a different
    // failure from having no connection at all, for which a tick stays quiet.
    QVERIFY(sample.log.exec(QStringLiteral("alter table ITC_LOG_PROCESSO rename to ITC_LOG_PROCESSO_FORA")));
    {
        ModalHandler boxes;
        // Three failing ticks in a row, and one message for all of them. After each the timer must
        // still be active and the flag cleared, or the monitor would not recover by itself once
        // the log can be read again.
        for (int i = 0; i < 3; ++i) {
            m.tick();
            QVERIFY(m.window->tmrIntervalo->isActive());
            QVERIFY(!m.window->bLcProcessando);
        }
        QTest::qWait(20);
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.icons.first(), QMessageBox::Critical);
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("ITC_LOG_PROCESSO")), qPrintable(boxes.texts.first()));
        QVERIFY(m.window->isVisible());
    }
    // Once a refresh works again, a new failure is reported again.
    QVERIFY(sample.log.exec(QStringLiteral("alter table ITC_LOG_PROCESSO_FORA rename to ITC_LOG_PROCESSO")));
    // This tick succeeds, and that is what makes the window ready to report the next failure.
    // Without it the failure provoked below would pass as a repeat of the first.
    m.tick();
    QVERIFY(sample.log.exec(QStringLiteral("alter table ITC_LOG_PROCESSO rename to ITC_LOG_PROCESSO_FORA")));
    ModalHandler boxes;
    m.tick();
    QTest::qWait(20);
    QCOMPARE(boxes.texts.size(), 1);
    // The button's refresh reports its error too, and the window stays open.
    m.refresh();
    QTest::qWait(20);
    // The button reported the same failure that the tick had just shown, so the rule of showing it
    // once applies to timed refreshes and not to a refresh the user asked for.
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(m.window->isVisible());
}

// A slow query does not push the next tick back: the timer runs from the query's start.
void TestMonitorWindow::nextTickDueOneIntervalAfterQueryBegan()
{
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path, 1);
    Monitor m;
    QVERIFY(m.show());
    QCOMPARE(m.window->tmrIntervalo->interval(), 1000);
    // The refresh reads the clock at least once: the query takes at least 700 ms.
    m.window->dataModule()->setRelogio([] {
        // Delays every reading of the clock, and with it the refresh, by 700 ms, without needing a
        // large log or a slow server.
        QThread::msleep(700);
        return QDateTime::currentDateTime();
    });
    // Stopped first, so finding it active after the tick proves that the tick itself started it.
    m.window->tmrIntervalo->stop();
    m.tick();
    QVERIFY(m.window->tmrIntervalo->isActive());
    const int remaining = m.window->tmrIntervalo->remainingTime();
    // With an interval of 1000 ms started before a query of at least 700 ms, at most about 300 ms
    // are left; 400 allows for some imprecision. A timer started after the query would still have
    // nearly the whole 1000. remainingTime() is -1 for a stopped timer, hence the lower bound.
    QVERIFY2(remaining >= 0 && remaining <= 400, qPrintable(QString::number(remaining)));
}

// The first query fails after AtualizaLog has turned the timer on: while its error is shown,
// the timer already runs at the track bar's interval (a zero interval would spin).
void TestMonitorWindow::firstQueryFailureWithTimerOn()
{
    LogDb log;
    // Every log table is there (the opening checks it), one without the columns the query reads.
    QVERIFY(log.exec(QStringLiteral("drop table ITC_LOG_PROCESSO")));
    // The new table has only four columns. INICIO is missing, so the query fails at the database
    // and its name appears in the message checked below.
    QVERIFY(log.exec(QStringLiteral(
        "create table ITC_LOG_PROCESSO (PROCESSO integer, MODULO varchar(50), DESCRICAO varchar(400), "
        "CONFIGURACAO varchar(250))")));
    writeDocument(QStringLiteral("SQLite"), log.path, 1);
    Monitor m;
    int intervalMeanwhile = -1;
    bool activeMeanwhile = false;
    ModalHandler boxes([&](QWidget* modal) {
        // The starting value -1 means "not read yet", so only the first message box is sampled.
        // The function returns false in every case, which leaves the box to be recorded and closed
        // as usual.
        if (qobject_cast<QMessageBox*>(modal) && intervalMeanwhile < 0) {
            intervalMeanwhile = m.window->tmrIntervalo->interval();
            activeMeanwhile = m.window->tmrIntervalo->isActive();
        }
        return false;
    });
    QVERIFY(m.show());
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("INICIO"), Qt::CaseInsensitive), qPrintable(boxes.texts.first()));
    QVERIFY(activeMeanwhile);
    QCOMPARE(intervalMeanwhile, 1000);
}

void TestMonitorWindow::refreshKeepsSelectedRow()
{
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    m.selectView(0);
    m.refresh();
    const int row = m.rowWhere(QStringLiteral("TIPO"), "Erro");
    // Column 4 and not 0, to see that the column of the current cell is kept along with its row.
    m.complete()->setCurrentIndex(m.complete()->model()->index(row, 4));
    // New runs arrive in front of the rows shown.
    sample.log.run(QStringLiteral("Financeiro"), QStringLiteral("Nova"), QStringLiteral("Matriz"),
                   {{"N", "a"}, {"N", "b"}});
    m.tick();
    const QModelIndex current = m.complete()->currentIndex();
    QVERIFY(current.isValid());
    // The row is looked up again by its content. A refresh that kept just the row number would
    // leave the current cell on a different record.
    QCOMPARE(current.row(), m.rowWhere(QStringLiteral("TIPO"), "Erro"));
    // Proves that the new run did push the rows down; if it had not arrived, the comparison before
    // this one would pass without testing anything.
    QVERIFY(current.row() > row);
    QCOMPARE(current.column(), 4);
    // The data module's cursor follows the focused row.
    QCOMPARE(m.window->dataModule()->cdsLogFinal().fieldAsText(QStringLiteral("TIPO")), QStringLiteral("Erro"));
}

void TestMonitorWindow::closeWithFocusInList_data()
{
    QTest::addColumn<QString>("lista");
    QTest::newRow("modulos") << QStringLiteral("cbbModulos");
    QTest::newRow("processos") << QStringLiteral("cbbProcessos");
}

// The list that has the focus when the window closes loses it after the data module is gone.
void TestMonitorWindow::closeWithFocusInList()
{
    QFETCH(QString, lista);
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    // Makes the window active directly, so that the list can take the keyboard focus that the test
    // needs it to hold at the moment of closing.
    QApplication::setActiveWindow(m.window.get());
    QWidget* list = m.window->findChild<QWidget*>(lista);
    QVERIFY(list);
    list->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(list->hasFocus());
    // Losing the focus normally makes the module list rebuild the others from the data module.
    // Here that happens during the close, when the module no longer exists, and the handler has to
    // cope with its absence.
    m.window->close();
    QVERIFY(!m.window->dataModule());
    QVERIFY(m.window->isHidden());
    QVERIFY(QFileInfo::exists(caminhoConfiguracaoMonitor()));
}

// The press that opens a check list and its release over the item that then lies under the
// pointer tick nothing; only a click inside the open list toggles an item.
void TestMonitorWindow::checkListOpensWithoutTicking()
{
    Sample sample;
    writeDocument(sample.log);
    Monitor m;
    QVERIFY(m.show());
    QVERIFY(m.activate());
    auto* lista = m.window->cbbModulos;
    QCOMPARE(lista->itemCount(), 2);
    // Press and release are sent separately: the press goes to the closed list and opens the
    // popup, the release to the popup that now lies under the pointer.
    QTest::mousePress(lista, Qt::LeftButton, {}, lista->rect().center());
    QAbstractItemView* popup = lista->view();
    QTRY_VERIFY(popup->isVisible());
    const auto centro = [popup](int row) { return popup->visualRect(popup->model()->index(row, 0)).center(); };
    QTest::mouseRelease(popup->viewport(), Qt::LeftButton, {}, centro(0));
    QCOMPARE(lista->tickedTexts(), QStringList());
    QVERIFY(popup->isVisible());

    // A click on an item's text ticks it, the next unticks it, one on its box ticks it again.
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, centro(1));
    QCOMPARE(lista->tickedTexts(), QStringList{lista->itemTextAt(1)});
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, centro(1));
    QCOMPARE(lista->tickedTexts(), QStringList());
    // Six pixels from the item's left edge is over its check box, while the middle of the item,
    // used by centro(), is over its text. Both places have to toggle the item.
    const QRect item0 = popup->visualRect(popup->model()->index(0, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, QPoint(item0.left() + 6, item0.center().y()));
    QCOMPARE(lista->tickedTexts(), QStringList{lista->itemTextAt(0)});
    QVERIFY(popup->isVisible());

    // A press on one item released on another toggles neither.
    QTest::mousePress(popup->viewport(), Qt::LeftButton, {}, centro(0));
    QTest::mouseRelease(popup->viewport(), Qt::LeftButton, {}, centro(1));
    // Item 0 was ticked before this gesture and item 1 was not, so a toggle of either one would
    // change the list compared here.
    QCOMPARE(lista->tickedTexts(), QStringList{lista->itemTextAt(0)});
    lista->hidePopup();
}

// The second name is 30 characters repeated 12 times, 360 in all, so that the popup can't show it
// whole. SQLite does not enforce the declared length of a text column, so the log takes it.
void TestMonitorWindow::checkListPopupAsWideAsItsItems_data()
{
    QTest::addColumn<QString>("modulo");
    QTest::newRow("long name") << QStringLiteral("AGENDADOR_INTEGRACAO_SERVIDOR.EXE");
    QTest::newRow("wider than the screen") << QStringLiteral("MODULO_DE_NOME_MUITO_COMPRIDO_").repeated(12);
}

// A check list's popup shows its longest item whole, as far as the screen allows, and stays
// on the screen.
void TestMonitorWindow::checkListPopupAsWideAsItsItems()
{
    QFETCH(QString, modulo);
    Sample sample;
    sample.log.run(modulo, QStringLiteral("Agenda"), QStringLiteral("Matriz"), {{"N", "x"}});
    writeDocument(sample.log);
    Monitor m;
    QVERIFY(m.show());
    auto* lista = m.window->cbbModulos;
    QCOMPARE(lista->itemCount(), 3);
    lista->showPopup();
    QAbstractItemView* popup = lista->view();
    QTRY_VERIFY(popup->isVisible());
    const QRect tela = lista->screen()->availableGeometry();
    const QRect janela = popup->window()->geometry();
    // availableGeometry() leaves out panels and task bars. The whole popup has to lie inside it,
    // and a failure prints the position and size it had.
    QVERIFY2(tela.contains(janela), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(janela.x()).arg(janela.y()).arg(janela.width()).arg(janela.height())));
    // The width the style needs to draw the longest item - a checkable menu item - whole.
    QStyleOptionMenuItem item;
    // The width is asked of the style, for an option filled in as a checkable menu item, because
    // the space for the check mark and the margins depends on the style in use.
    item.initFrom(popup);
    item.text = modulo;
    item.checkType = QStyleOptionMenuItem::NonExclusive;
    const QSize texto(popup->fontMetrics().horizontalAdvance(modulo), popup->fontMetrics().height());
    const int necessaria = popup->style()->sizeFromContents(QStyle::CT_MenuItem, &item, texto, popup).width();
    // Decides which rule applies. With 300 pixels needed and a frame of 1, a screen of 800 has
    // room for 302 and the viewport must be at least 300 wide; when the sum exceeds the screen,
    // the popup must take exactly the screen's width.
    if (necessaria + 2 * popup->frameWidth() <= tela.width())
        QVERIFY2(popup->viewport()->width() >= necessaria,
                 qPrintable(QStringLiteral("%1 < %2").arg(popup->viewport()->width()).arg(necessaria)));
    else
        QCOMPARE(janela.width(), tela.width());
    QVERIFY(janela.width() >= lista->width());
    lista->hidePopup();
}

void TestMonitorWindow::refreshKeepsThePlaceOrFollows_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("at the top: new runs come into view") << QStringLiteral("top");
    QTest::newRow("at the bottom right: stays there") << QStringLiteral("bottom");
    QTest::newRow("in the middle: the top row stays on top") << QStringLiteral("middle");
    QTest::newRow("Ctrl+Home after reading the end") << QStringLiteral("home");
}

// Timed refreshes keep the place the reader scrolled to - or, at the top, follow the newest
// rows - and the scroll bars always stand where the rows shown are.
void TestMonitorWindow::refreshKeepsThePlaceOrFollows()
{
    QFETCH(QString, where);
    LogDb log;
    // The 30 runs go in as one transaction, which avoids a separate commit for each insert.
    QVERIFY(log.db().transaction());
    // 30 runs of 8 occurrences with a closing row each give 30 * 9 = 270 rows, far more than fit
    // in the view, so there is a place to lose.
    for (int r = 0; r < 30; ++r) {
        QList<QPair<QString, QString>> occurrences;
        for (int i = 0; i < 8; ++i)
            occurrences.append({QStringLiteral("N"),
                                QStringLiteral("Lote %1 da execução %2 processado sem divergências; ").arg(i).arg(r).repeated(4)});
        log.run(QStringLiteral("Financeiro"), QStringLiteral("Carga %1").arg(r), QStringLiteral("Matriz"), occurrences);
    }
    QVERIFY(log.db().commit());
    writeDocument(log);
    Monitor m;
    QVERIFY(m.show());
    // Zero removes the limit of 100 rows that the box starts with. With the limit on, rows
    // arriving at the top would push others out at the end and the positions below would not hold.
    m.window->edtReg->setText(QStringLiteral("0"));
    m.selectView(0);
    m.refresh();
    QTableView* view = m.complete();
    QScrollBar* vertical = view->verticalScrollBar();
    QScrollBar* horizontal = view->horizontalScrollBar();
    QVERIFY(vertical->maximum() > 100);
    QVERIFY(horizontal->maximum() > 0);
    view->setFocus();
    // The current cell stays at the top left even when the view is scrolled elsewhere. In the
    // "middle" case, a refresh that scrolled to the current cell while restoring it would take the
    // reader away from row 40.
    view->setCurrentIndex(view->model()->index(0, 0));
    const auto newRun = [&log] {
        return log.run(QStringLiteral("Financeiro"), QStringLiteral("Nova"), QStringLiteral("Matriz"), {{"N", "a"}, {"N", "b"}});
    };
    const auto tick = [&m] {
        m.tick();
        // Lets pending layout work finish, so the scroll bars have their new ranges when they are
        // read.
        QApplication::processEvents();
    };
    // The rows shown are those the scroll bars say: the top row at the vertical value (one row
    // a step), the leftmost column at the horizontal one.
    const auto consistent = [&] {
        const int lastRow = view->model()->rowCount() - 1;
        // At the end of its range the bar no longer names the top row, since the last row is
        // aligned with the bottom edge; there the last row is checked instead. Everywhere else the
        // top row must equal the bar's value.
        const bool rowsOk = vertical->value() == vertical->maximum()
                                ? view->rowAt(view->viewport()->height() - 1) == lastRow
                                : view->rowAt(0) == vertical->value();
        // Columns hidden at the right end can't be found by columnAt(), so the last one still
        // shown is used.
        int lastColumn = view->model()->columnCount() - 1;
        while (lastColumn > 0 && view->isColumnHidden(lastColumn))
            --lastColumn;
        const bool columnsOk = horizontal->value() == 0                     ? view->columnAt(0) == 0
                               : horizontal->value() == horizontal->maximum() ? view->columnAt(view->viewport()->width() - 1) == lastColumn
                                                                              : view->columnAt(0) > 0;
        if (!rowsOk || !columnsOk)
            qWarning() << "rows" << view->rowAt(0) << view->rowAt(view->viewport()->height() - 1) << lastRow << "vertical"
                       << vertical->value() << vertical->maximum() << "columns" << view->columnAt(0) << horizontal->value();
        return rowsOk && columnsOk;
    };

    if (where == QLatin1String("top")) {
        tick();
        const int run = newRun();
        tick();
        QCOMPARE(vertical->value(), 0);
        QCOMPARE(view->model()->index(0, 0).siblingAtColumn(0).isValid(), true);
        QCOMPARE(m.rowWhere(QStringLiteral("PROCESSO"), run), 0);
    } else if (where == QLatin1String("bottom")) {
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(vertical->value(), vertical->maximum());
        QCOMPARE(horizontal->value(), horizontal->maximum());
        // Repeated, because a small shift at each refresh could go unnoticed after a single one.
        for (int i = 0; i < 3; ++i) {
            tick();
            QCOMPARE(vertical->value(), vertical->maximum());
            QCOMPARE(horizontal->value(), horizontal->maximum());
            QVERIFY(consistent());
        }
    } else if (where == QLatin1String("middle")) {
        vertical->setValue(40);
        // Field 9 of the complete form is read as the run's number. It is taken before the tick,
        // while row 40 is still the top one.
        const int processo = m.window->dataModule()->cdsLogFinal().value(m.window->cxgrdMonitorCompleto->dataSetRow(40), 9).toInt();
        const QString texto = view->model()->index(40, 4).data().toString();
        newRun();  // three rows in front: two occurrences and the closing row
        tick();
        // 40 plus the three rows that came in front. The row that was on top is now number 43, and
        // its text is compared to make sure it is the same one.
        QCOMPARE(vertical->value(), 43);
        QCOMPARE(view->model()->index(43, 4).data().toString(), texto);
        QCOMPARE(m.rowWhere(QStringLiteral("PROCESSO"), processo) <= 43, true);
    } else {
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_End);
        tick();
        tick();
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        // After Ctrl+Home the view counts as being at the top again, even though earlier ticks
        // found it at the end: the run written next must come into view as row 0.
        QCOMPARE(vertical->value(), 0);
        QCOMPARE(horizontal->value(), 0);
        const int run = newRun();
        tick();
        QCOMPARE(vertical->value(), 0);
        QCOMPARE(horizontal->value(), 0);
        QCOMPARE(m.rowWhere(QStringLiteral("PROCESSO"), run), 0);
    }
    QVERIFY(consistent());
}

void TestMonitorWindow::filterRowKeepsThePlace_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("widened");   // the column the user widens, so that the grid scrolls
    QTest::addColumn<int>("filtered");  // a right-hand column, whose edit the user types in
    QTest::addColumn<QString>("current");  // the text of the current row in that column
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("left");      // rows the filter lets through
    // Complete form: "Tipo" is the last column; summary form: "Status".
    QTest::newRow("complete, the current row filtered out") << true << 4 << 5 << "Erro" << "norm" << 6;
    // "norm" matches "Normal" without regard to case: the four ordinary occurrences of the sample
    // and the two closing rows, six in all.
    QTest::newRow("complete, the current row passes") << true << 4 << 5 << "Normal" << "norm" << 6;
    // "d" is in "Andamento" and "Concluído" but not in "Erro", so two of the three runs stay and
    // the current one is filtered out.
    QTest::newRow("summary, the current row filtered out") << false << 3 << 5 << "Erro" << "d" << 2;
    QTest::newRow("summary, the current row passes") << false << 3 << 5 << "Concluído" << "d" << 2;
}

// Typing in the filter row of a grid scrolled to the side: the grid stays where the user
// scrolled it and the edit typed in stays over its column, in view; the current row stays
// current while it passes, and when it is filtered out the first row left becomes current.
void TestMonitorWindow::filterRowKeepsThePlace()
{
    QFETCH(bool, complete);
    QFETCH(int, widened);
    QFETCH(int, filtered);
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(int, left);
    Sample sample;
    writeDocument(sample.log);
    Monitor m;
    QVERIFY(m.show());
    if (complete) {
        m.selectView(0);
        m.refresh();
    }
    FilterRowGrid* grid = complete ? m.window->cxgrdMonitorCompleto : m.window->cxgrdLogResumido;
    QTableView* view = grid->view();
    QAbstractItemModel* model = view->model();
    QScrollBar* bar = view->horizontalScrollBar();
    // A column of 900 pixels in a window 1100 wide makes the grid wider than its view, which the
    // scroll bar check below confirms.
    view->setColumnWidth(widened, 900);  // as the user widens it
    QApplication::processEvents();
    QVERIFY2(bar->maximum() > 0, "the grid is wider than its view");

    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        if (model->index(r, filtered).data().toString() == current)
            row = r;
    QVERIFY2(row >= 0, qPrintable(current));
    // The dataset row identifies the record. Its view row changes as soon as the filter hides rows
    // above it.
    const int dataSetRow = grid->dataSetRow(row);
    // Repeats the filter's own rule, a part of the text in either case, to know which of the two
    // outcomes to expect.
    const bool passes = current.contains(typed, Qt::CaseInsensitive);
    // The user clicked a row at the left, then scrolled the grid to its right end.
    view->setFocus();
    // The current cell is put in column 0 and then scrolled out of sight. Setting it again while
    // filtering could make the view scroll back to the left, and the edit being typed in would
    // leave the screen.
    view->setCurrentIndex(model->index(row, 0));
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);

    QLineEdit* edit = grid->filterEdit(filtered);
    QVERIFY(edit);
    QVERIFY(edit->isVisible());
    edit->setFocus();
    // Each key filters again, so the position has to survive one filtering per letter and not just
    // the last.
    QTest::keyClicks(edit, typed);
    QApplication::processEvents();
    QCOMPARE(model->rowCount(), left);
    QCOMPARE(bar->value(), scrolled);
    QVERIFY(edit->isVisible());
    QWidget* filterRow = grid->filterBar();
    QVERIFY2(filterRow->rect().intersects(edit->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3").arg(edit->x()).arg(edit->width()).arg(filterRow->width())));
    // The header gives the column's place within the viewport, while the edit's place is relative
    // to the filter row. So the viewport's offset inside the grid is added and the filter row's
    // taken away: a column at 300, a viewport at 1 and a filter row at 0 put the edit at 301.
    QCOMPARE(edit->geometry().left(), view->horizontalHeader()->sectionViewportPosition(filtered) +
                                          view->viewport()->mapTo(grid, QPoint(0, 0)).x() - filterRow->x());
    QVERIFY(view->currentIndex().isValid());
    // The current row is compared by record when it passes the filter. When it does not, the first
    // remaining view row has to take over.
    if (passes)
        QCOMPARE(grid->dataSetRow(view->currentIndex().row()), dataSetRow);
    else
        QCOMPARE(view->currentIndex().row(), 0);
    // The data module's cursor follows the current row (a double click opens its run).
    QCOMPARE(m.window->dataModule()->cdsLogFinal().recNo(), grid->dataSetRow(view->currentIndex().row()));

    // Nothing left, then emptied again: every row back, a current row again, the grid where
    // it was.
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    // No row contains the text with "xyz" added, so there is no current row left to remember;
    // clearing the edit has to choose one again, which is row 0.
    QCOMPARE(model->rowCount(), 0);
    edit->clear();
    QApplication::processEvents();
    QVERIFY(model->rowCount() > left);
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(bar->value(), scrolled);
}

// "Ok" with settings that do not connect: the rows of the database before are no longer
// shown, and the status line says there is no connection, until one works again.
void TestMonitorWindow::failedConnectionAfterOkClearsTheGrid()
{
    Sample sample;
    writeDocument(sample.log);
    Monitor m;
    QVERIFY(m.show());
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 3);
    // The handler reads this variable each time a dialog opens. Changing it later in the test
    // makes the same handler type a path that works.
    QString database = QStringLiteral("/pasta/que/nao/existe/log.db");
    ModalHandler handler([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmConfigConexao*>(modal);
        if (!dialog)
            return false;
        dialog->edtDatabaseT->setText(database);
        // Clicked once this handler has returned: the warning it leads to is a modal of its own.
        QTimer::singleShot(0, dialog->btnClienteOk, &QPushButton::click);
        return true;
    });
    QTest::mouseClick(m.window->btnConexao, Qt::LeftButton);
    // The dialog's opening and the monitor's reading of the document both warn.
    QTRY_COMPARE(handler.texts.size(), 2);
    for (const QString& aviso : handler.texts)
        QVERIFY(aviso.startsWith(QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!")));
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 0);
    QVERIFY2(m.status("lblAtualizacao").startsWith(QStringLiteral("Sem conexão com o banco de dados")),
             qPrintable(m.status("lblAtualizacao")));
    // A tick without a connection neither brings the old rows back nor adds a message; the count
    // of three texts further down includes only the one from the button.
    m.tick();
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 0);
    // "Atualizar Log" says there is no connection instead of querying nothing.
    m.selectView(0);
    m.refresh();
    QTRY_COMPARE(handler.texts.size(), 3);
    QVERIFY2(handler.texts.last().startsWith(QStringLiteral("Sem conexão com o banco de dados.")),
             qPrintable(handler.texts.last()));
    // The complete grid is empty too, although it was never filled from the first log: changing
    // the form does not reveal old rows.
    QCOMPARE(m.complete()->model()->rowCount(), 0);

    database = sample.log.path;
    QTest::mouseClick(m.window->btnConexao, Qt::LeftButton);
    m.tick();
    QVERIFY(m.complete()->model()->rowCount() > 0);
    QVERIFY(m.status("lblAtualizacao").startsWith(QStringLiteral("Atualizado às ")));
    // Still the three messages from before: connecting again and refreshing raised none.
    QCOMPARE(handler.texts.size(), 3);
}

void TestMonitorWindow::statusLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("firebird") << QStringLiteral("firebird");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// The status line: the time of the last refresh, the rows shown, the connection; a failing
// refresh shows there too.
void TestMonitorWindow::statusLine()
{
    QFETCH(QString, kind);
    SENTINELA_REQUIRE_SERVER(kind);
    Sample sample(kind);
    writeDocument(sample.log);
    Monitor m;
    QVERIFY(m.show());
    // Anchored at both ends, so an added reason or a missing second makes the match fail.
    const QRegularExpression hora(QStringLiteral("^Atualizado às \\d\\d:\\d\\d:\\d\\d$"));
    QVERIFY2(hora.match(m.status("lblAtualizacao")).hasMatch(), qPrintable(m.status("lblAtualizacao")));
    QCOMPARE(m.status("lblLinhas"), QStringLiteral("3 linhas"));
    // The host and its separator appear only when there is a host, so an SQLite log shows just its
    // kind and path.
    const QString host = sample.log.host().isEmpty() ? QString() : sample.log.host() + QStringLiteral(" / ");
    QCOMPARE(m.status("lblConexao"), sample.log.tipo() + QStringLiteral(" · ") + host + sample.log.dataBase());

    // The filter row hides some rows; the line counts what is shown.
    QLineEdit* filtro = m.window->cxgrdLogResumido->filterEdit(2);
    // Runs 1 and 3 belong to "Financeiro", which gives 2 of the 3 rows. The count changes with the
    // filter alone, without a refresh.
    filtro->setText(QStringLiteral("Financeiro"));
    QCOMPARE(m.status("lblLinhas"), QStringLiteral("2 de 3 linhas"));
    filtro->setText(QStringLiteral("Pedidos"));
    QCOMPARE(m.status("lblLinhas"), QStringLiteral("1 de 3 linhas"));
    filtro->clear();
    m.window->edtReg->setText(QStringLiteral("1"));
    m.refresh();
    // With a limit of 1 the refresh brings a single row. The filter is empty again, so there is no
    // "de", and the word is in the singular.
    QCOMPARE(m.status("lblLinhas"), QStringLiteral("1 linha"));

    // A refresh that fails says so, with the reason, and the next good one clears it.
    m.window->dataModule()->AtribuiConexao(QSqlDatabase());  // the datasets lose their connection
    QString mensagem;
    {
        ModalHandler boxes;
        m.tick();
        QTRY_COMPARE(boxes.texts.size(), 1);
        mensagem = boxes.texts.first();
    }
    const QString falha = m.status("lblAtualizacao");
    QVERIFY2(falha.startsWith(QStringLiteral("Falha na atualização às ")), qPrintable(falha));
    // The status line has room for one line, so it carries the first line of the message the box
    // showed. Comparing it with the text actually caught avoids depending on the wording of a
    // driver.
    QVERIFY2(falha.endsWith(QStringLiteral(": ") + mensagem.section(u'\n', 0, 0).trimmed()), qPrintable(falha + " / " + mensagem));
    // Opens the connection again from the data module's own settings, after which a normal tick is
    // enough to replace the failure with the time.
    m.window->dataModule()->AbreBanco();
    m.tick();
    QVERIFY2(hora.match(m.status("lblAtualizacao")).hasMatch(), qPrintable(m.status("lblAtualizacao")));
}

// "Pausar" stops the timed refresh while the user reads; "Continuar" brings the view up to
// date at once and the timer back. The track bar keeps setting the interval meanwhile.
void TestMonitorWindow::pauseStopsTheTimedRefresh()
{
    Sample sample;
    writeDocument(sample.log, 5);
    Monitor m;
    QVERIFY(m.show());
    auto* pausa = m.window->findChild<QPushButton*>(QStringLiteral("btnPausa"));
    QVERIFY(pausa);
    QCOMPARE(pausa->text(), QStringLiteral("Pausar"));
    QVERIFY(m.window->tmrIntervalo->isActive());

    QTest::mouseClick(pausa, Qt::LeftButton);
    QVERIFY(pausa->isChecked());
    QCOMPARE(pausa->text(), QStringLiteral("Continuar"));
    QVERIFY(!m.window->tmrIntervalo->isActive());
    QVERIFY2(m.status("lblAtualizacao").startsWith(QStringLiteral("Pausado")), qPrintable(m.status("lblAtualizacao")));
    sample.log.run(QStringLiteral("Financeiro"), QStringLiteral("Nova"), QStringLiteral("Matriz"), {{"N", "a"}});
    m.tick();  // a tick already under way changes nothing
    // The log already holds a fourth run, so three rows show that the tick read nothing while
    // paused.
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 3);
    m.window->trIntervalo->setValue(75);
    QCOMPARE(m.window->pnltempo->text(), QStringLiteral("1:15 min "));
    // Setting the interval of a stopped timer does not start it. The new value is stored and takes
    // effect when the user continues.
    QCOMPARE(m.window->tmrIntervalo->interval(), 75000);
    QVERIFY(!m.window->tmrIntervalo->isActive());
    m.refresh();  // the button still refreshes
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 4);
    // A refresh restarts the timer in normal running, so it is checked that one asked for by the
    // button during a pause leaves it off.
    QVERIFY(!m.window->tmrIntervalo->isActive());

    sample.log.run(QStringLiteral("Financeiro"), QStringLiteral("Outra"), QStringLiteral("Matriz"), {{"N", "a"}});
    QTest::mouseClick(pausa, Qt::LeftButton);
    QVERIFY(m.settled());
    QVERIFY(!pausa->isChecked());
    QCOMPARE(pausa->text(), QStringLiteral("Pausar"));
    // The three runs of the sample, the one already brought in by the button and the one written
    // just before "Continuar": the rows are current without waiting 75 s.
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 5);
    QVERIFY(m.window->tmrIntervalo->isActive());
    QCOMPARE(m.window->tmrIntervalo->interval(), 75000);
    QVERIFY(m.status("lblAtualizacao").startsWith(QStringLiteral("Atualizado às ")));
}

// The summary form shows each run's duration after the Part's own columns.
void TestMonitorWindow::durationsInTheSummary()
{
    Sample sample;
    // Sets the end of a run to a given number of seconds after the start stored in the log, so the
    // duration is exact however long writing the sample took.
    const auto fimDepois = [&sample](int run, qint64 segundos) {
        QSqlQuery q(sample.log.db());
        QVERIFY(q.exec(QStringLiteral("select INICIO from ITC_LOG_PROCESSO where PROCESSO = %1").arg(run)) && q.next());
        QDateTime inicio = q.value(0).toDateTime();
        // SQLite has no date type of its own and may hand the start back as text. It is then read
        // as an ISO date with milliseconds.
        if (!inicio.isValid())
            inicio = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs);
        QVERIFY(inicio.isValid());
        // Ends the select before the same query object is prepared for the update.
        q.finish();
        QVERIFY(q.prepare(QStringLiteral("update ITC_LOG_PROCESSO set FIM = :fim where PROCESSO = :p")));
        q.bindValue(QStringLiteral(":fim"), inicio.addSecs(segundos));
        q.bindValue(QStringLiteral(":p"), run);
        QVERIFY(q.exec());
    };
    // 3725 seconds are 3600 + 2 * 60 + 5, shown as "1:02:05".
    fimDepois(sample.run1, 3725);
    // 90061 seconds are 86400 + 3600 + 60 + 1, shown as "1 d 01:01:01"; the hours get two digits
    // once there is a day in front of them.
    fimDepois(sample.run2, 90061);
    writeDocument(sample.log);
    Monitor m;
    QVERIFY(m.show());
    QAbstractItemModel* model = m.window->gdrLogResumido->model();
    const QStringList parte{"Início", "Fim", "Módulo", "Descrição do Processo", "Configuração", "Status"};
    for (int c = 0; c < parte.size(); ++c)
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), parte.at(c));
    // One column more than the six listed above. It comes last, so the numbers of the others are
    // the same as without it.
    QCOMPARE(model->columnCount(), 7);
    QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Duração"));
    QStringList duracoes;
    for (int r = 0; r < model->rowCount(); ++r)
        duracoes << model->index(r, 6).data().toString();
    QCOMPARE(duracoes, QStringList({"em andamento", "1 d 01:01:01", "1:02:05"}));  // runs 3, 2, 1
    QVERIFY(!m.window->gdrLogResumido->isColumnHidden(6));

    // The computed text can be filtered like any other column; only the open run 3 contains
    // "andamento".
    m.window->cxgrdLogResumido->filterEdit(6)->setText(QStringLiteral("andamento"));
    QCOMPARE(model->rowCount(), 1);
}

// A configuration document the XML parser rejects: the window says why, in Portuguese, and
// opens without a connection.
// The database work of a tick runs off the window's thread: while a tick waits 2 s for a log
// another program holds locked, the window's timers run and what the user types goes in; the
// tick then brings the rows in.
void TestMonitorWindow::windowAnswersDuringASlowTick()
{
    Sample sample;
    writeDocument(sample.log);
    Monitor m;
    QVERIFY(m.show());
    m.selectView(1);
    m.refresh();
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 3);
    sample.log.run(QStringLiteral("Financeiro"), QStringLiteral("Nova"), QStringLiteral("Matriz"), {{"N", "a"}});

    // Another program holds the file locked for 2 s (SQLite then makes every reader wait).
    std::atomic<bool> locked{false};
    // The lock is held from a second thread with a connection of its own name, because a
    // QSqlDatabase connection may be used only in the thread that created it.
    std::thread holder([&] {
        {
            // The connection and its query live in this inner block so that both are destroyed
            // before removeDatabase(), which expects nobody to be using the connection any more.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            other.setDatabaseName(sample.log.path);
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
            locked = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            // Cleared before the commit and not after it. Whoever reads true can then be sure that
            // the lock was still held at that moment.
            locked = false;
            QVERIFY(lock.exec(QStringLiteral("commit")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    });
    // The tick must not start before the file is locked, or it could finish without waiting and
    // the test would prove nothing.
    while (!locked)
        std::this_thread::yield();

    bool answered = false;
    bool duringTheTick = false;
    bool stillLocked = false;
    // Fires in the window's thread 50 ms later, well within the 2 s. It types a key and notes
    // whether the lock was still held and the tick still running; if the tick blocked this thread,
    // the callback would run only after the lock had been released.
    QTimer::singleShot(50, m.window.get(), [&] {
        QTest::keyClicks(m.window->edtReg, QStringLiteral("7"));
        answered = true;
        stillLocked = locked;
        duringTheTick = m.window->atualizando();
    });
    m.window->edtReg->clear();
    m.window->edtReg->setFocus();
    // Called directly and not through tick(), which would also wait for the end of the refresh.
    // Here the time during the refresh is what is being examined.
    m.window->tmrIntervaloTimer();
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    // The thread is joined before these checks because a failing one returns from the test, and
    // destroying a std::thread that is still joinable ends the program.
    holder.join();
    QVERIFY2(stillLocked && duringTheTick, "the window answered only after the tick");
    QCOMPARE(m.window->edtReg->text(), QStringLiteral("7"));
    QVERIFY(m.settled());
    // The run written before the lock arrives with this same tick, which waited for the file
    // instead of failing.
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), 4);
}

// rowsAdded is how the grid grows, mostRead the most rows the tick may fetch. A new run adds two
// rows to the complete form, its occurrence and its closing row, and one to the summary. Closing a
// run adds a row to the complete form only; in the summary it changes one that is already there.
// Even with nothing new, one row may be read.
void TestMonitorWindow::tickReadsWhatIsNew_data()
{
    QTest::addColumn<int>("view");  // 0 complete, 1 summary
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rowsAdded");
    QTest::addColumn<int>("mostRead");
    QTest::newRow("complete: an occurrence") << 0 << "occurrence" << 1 << 2;
    QTest::newRow("complete: a run closes") << 0 << "close" << 1 << 2;
    QTest::newRow("complete: a new run") << 0 << "run" << 2 << 4;
    QTest::newRow("complete: nothing") << 0 << "none" << 0 << 1;
    QTest::newRow("summary: an occurrence") << 1 << "occurrence" << 0 << 1;
    QTest::newRow("summary: a run closes") << 1 << "close" << 0 << 2;
    QTest::newRow("summary: a new run") << 1 << "run" << 1 << 3;
}

// A tick reads what was written since the last one, not the window again: on a window of some
// 170 rows, a new occurrence costs the running run's row and the occurrence. What it reads
// still shows as a whole refresh would show it.
void TestMonitorWindow::tickReadsWhatIsNew()
{
    QFETCH(int, view);
    QFETCH(QString, change);
    QFETCH(int, rowsAdded);
    QFETCH(int, mostRead);
    Sample sample;
    for (int i = 0; i < 40; ++i)
        sample.log.run(QStringLiteral("Estoque"), QStringLiteral("Contagem"), QStringLiteral("Matriz"),
                       {{"N", "um"}, {"N", "dois"}, {"N", "três"}});
    writeDocument(sample.log, 30, true);
    Monitor m;
    QVERIFY(m.show());
    m.selectView(view);
    // Without this the limit of 100 would cut the complete form short: it has 40 runs of 4 rows
    // plus the 9 of the sample, 169 in all.
    m.window->edtReg->clear();  // every row of the window
    m.refresh();
    QTableView* grid = view == 0 ? m.window->gdrMonitorCompleto : m.window->gdrLogResumido;
    const int before = grid->model()->rowCount();
    QVERIFY(before >= 41);
    // Run before the change is made, so that the tick measured below covers nothing but that
    // change.
    m.tick();  // the first tick after the whole read
    QSqlDatabase conexao = sample.log.db();
    if (change == QLatin1String("occurrence")) {
        // Run 3 has a single occurrence, so the next number is 2. The writer takes the sequence as
        // a variable and moves it on.
        int32_t sequencia = 2;
        GravaOcorrencia(conexao, sample.run3, sequencia, QStringLiteral("Mais um título"), QStringLiteral("N"),
                        QStringLiteral("S"), QStringLiteral("N"));
    } else if (change == QLatin1String("close")) {
        EncerraProcesso(conexao, sample.run3, QStringLiteral("C"));
    } else if (change == QLatin1String("run")) {
        sample.log.run(QStringLiteral("Financeiro"), QStringLiteral("Nova"), QStringLiteral("Matriz"), {{"N", "novo"}});
    }
    m.tick();
    // Read right after the tick, before the whole read at the end of the test counts rows of its
    // own.
    const qint64 read = m.window->dataModule()->LinhasLidas();
    QVERIFY2(read <= mostRead, qPrintable(QStringLiteral("the tick read %1 rows").arg(read)));
    QCOMPARE(grid->model()->rowCount(), before + rowsAdded);

    // The same rows as a whole read of the window.
    QStringList seen;
    // A reference to the live dataset, which the whole read below fills again. The rows are
    // therefore copied out as text first, and the same reference serves for the second copy.
    const Db::ClientDataSet& ds = m.window->dataModule()->cdsLogFinal();
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds.fieldCount(); ++c)
            cells << Db::displayText(ds.value(r, c));
        seen << cells.join(QLatin1Char('|'));
    }
    m.window->dataModule()->BuscaLogDia(
        [&] {
            // The same choices the window used: its form, its minutes, detailed rows included and
            // no row limit. A difference here would make the two lists differ for a reason that
            // has nothing to do with the tick.
            TParConsulta par;
            par.TipoLog = view == 0 ? QStringLiteral("C") : QStringLiteral("R");
            par.Minutos = m.window->edtmin->value();
            par.Detalhado = true;
            return par;
        }());
    QStringList whole;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds.fieldCount(); ++c)
            cells << Db::displayText(ds.value(r, c));
        whole << cells.join(QLatin1Char('|'));
    }
    // Compares order as well as content, so a new row merged in at the wrong place fails too.
    QCOMPARE(seen, whole);
}

void TestMonitorWindow::rejectedDocumentReportedInPortuguese()
{
    QDir().mkpath(QFileInfo(caminhoConfiguracaoMonitor()).absolutePath());
    {
        // The inner block closes the file, and so writes it out, before the window reads it.
        QFile file(caminhoConfiguracaoMonitor());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // "Nome" is opened and "Selecao" is closed in its place, so the parser stops at mismatched
        // tags. The document cannot be written with gravaConfiguracaoMonitor(), which would
        // produce a well-formed one.
        file.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Selecao><Nome>x</Selecao>\r\n");
    }
    Monitor m;
    ModalHandler boxes;
    QVERIFY(m.show());
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(
                 QStringLiteral("Documento de configuração inválido: Incompatibilidade de etiqueta de início e fim.")),
             qPrintable(boxes.texts.first()));
    QCOMPARE(boxes.icons.first(), QMessageBox::Critical);
    QVERIFY(m.status("lblAtualizacao").startsWith(QStringLiteral("Sem conexão com o banco de dados")));
    // With the document rejected there is no kind or path to name, so the label says that no
    // connection is configured instead of showing an empty one.
    QCOMPARE(m.status("lblConexao"), QStringLiteral("Nenhuma conexão configurada"));
}

void TestMonitorWindow::screenshot()
{
    const QString folder = screenshotFolder();
    // Saves a picture only when a folder was given through the environment variable; otherwise the
    // test is reported as skipped and not as passed.
    if (folder.isEmpty())
        QSKIP("SENTINELA_SCREENSHOTS not set");
    Sample sample;
    sample.log.run(QStringLiteral("Estoque"), QStringLiteral("Sincronização de saldos"), QStringLiteral("Matriz"),
                   {{"N", "Iniciando processamento"}, {"N", "Saldos de 430 produtos enviados"}});
    writeDocument(QStringLiteral("SQLite"), sample.log.path, 90, true);
    Monitor m;
    QVERIFY(m.show());
    m.window->resize(1280, 600);
    m.selectView(0);
    m.refresh();
    m.complete()->setCurrentIndex(m.complete()->model()->index(2, 4));
    // Lets the selection and the layout be processed before the window is grabbed.
    QTest::qWait(50);
    QVERIFY(m.window->grab().save(folder + QStringLiteral("/monitor.png")));
}

// An SQLite log after a PostgreSQL setting: the document still holds the server's host, which the
// status line does not name (before: "SQLite · servidor-pg:5432 / /tmp/.../log.db").
void TestMonitorWindow::statusLineWithoutStaleHost()
{
    Sample sample;
    QDir().mkpath(QFileInfo(caminhoConfiguracaoMonitor()).absolutePath());
    // Filled in by hand, because the helper for SQLite leaves the host empty, and a host together
    // with an SQLite path is the case being tested.
    ConfiguracaoMonitor values;
    values.Tipo = QStringLiteral("SQLite");
    values.Host = QStringLiteral("servidor-pg:5432");
    values.DataBase = sample.log.path;
    values.DMS = QStringLiteral("1");
    gravaConfiguracaoMonitor(caminhoConfiguracaoMonitor(), values);
    Monitor m;
    QVERIFY(m.show());
    QCOMPARE(m.status("lblConexao"), QStringLiteral("SQLite · ") + sample.log.path);
}

// "Exibir Log Detalhado" acts on the complete form only: it is enabled with it and disabled with
// the summary, from the first show on (before, enabled at first in the summary form).
void TestMonitorWindow::detailSwitchFollowsTheForm()
{
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    // Checked before any click, so it covers the state the window opens in and not the one the
    // click handler sets.
    QCOMPARE(m.window->chkDetalhado->isEnabled(), m.window->tipoLogSelecionado() == 0);
    // Each form is chosen twice, to see the switch go both ways more than once. No refresh is
    // needed: it follows the click immediately.
    for (const int vista : {0, 1, 0, 1}) {
        m.selectView(vista);
        QCOMPARE(m.window->tipoLogSelecionado(), vista);
        QCOMPARE(m.window->chkDetalhado->isEnabled(), vista == 0);
    }
}

// After the dialog switches to another log, the module, process and configuration lists are that
// log's (before, the old database's names stayed); "Cancelar" keeps them, ticks included.
void TestMonitorWindow::listsFollowTheNewDatabase()
{
    Sample sample;
    // A second log with one run, whose module, process and configuration appear nowhere in the
    // sample, so a name left over from the first log shows up in the comparisons.
    LogDb outro(QStringLiteral("outro"));
    outro.run(QStringLiteral("Estoque"), QStringLiteral("Sincronização de saldos"), QStringLiteral("Depósito"),
              {{"N", "Iniciando processamento"}});
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    const auto itens = [](MonitorUi::CheckListDropDown* lista) {
        QStringList textos;
        for (int i = 0; i < lista->itemCount(); ++i)
            textos << lista->itemTextAt(i);
        return textos;
    };
    QCOMPARE(m.window->cbbModulos->itemCount(), 2);
    // Ticked before the dialog opens: a list that was rebuilt after "Cancelar" would still have
    // two items but would have lost this tick.
    m.window->cbbModulos->setTicked(0, true);
    // banco and ok steer the handler from outside. The first click leaves the path alone and
    // cancels, the second types the other log's path and accepts.
    QString banco;
    bool ok = false;
    ModalHandler handler([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmConfigConexao*>(modal);
        if (!dialog)
            return false;
        if (!banco.isEmpty())
            dialog->edtDatabaseT->setText(banco);
        (ok ? dialog->btnClienteOk : dialog->btnClienteCancel)->click();
        return true;
    });
    QTest::mouseClick(m.window->btnConexao, Qt::LeftButton);  // "Cancelar"
    QCOMPARE(m.window->cbbModulos->itemCount(), 2);
    QVERIFY(m.window->cbbModulos->isTicked(0));

    banco = outro.path;
    ok = true;
    QTest::mouseClick(m.window->btnConexao, Qt::LeftButton);
    QVERIFY2(handler.texts.isEmpty(), qPrintable(handler.texts.join(u'|')));
    // Whole lists are compared and not just counts, since the names themselves must be those of
    // the other log.
    QCOMPARE(itens(m.window->cbbModulos), QStringList{QStringLiteral("Estoque")});
    QCOMPARE(itens(m.window->cbbProcessos), QStringList{QStringLiteral("Sincronização de saldos")});
    QCOMPARE(itens(m.window->cbbConfiguracao), QStringList{QStringLiteral("Depósito")});
}

// F5 does what "Atualizar Log" does (before, nothing).
void TestMonitorWindow::f5Refreshes()
{
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    QVERIFY(m.activate());
    m.selectView(1);
    m.refresh();
    const int antes = m.window->gdrLogResumido->model()->rowCount();
    sample.log.run(QStringLiteral("Estoque"), QStringLiteral("Sincronização de saldos"), QStringLiteral("Matriz"),
                   {{"N", "Iniciando processamento"}});
    // The new run is not shown by itself, as the next timed refresh is up to 30 s away, so the
    // extra row seen below is the work of the key.
    QCOMPARE(m.window->gdrLogResumido->model()->rowCount(), antes);
    QTest::keyClick(m.window.get(), Qt::Key_F5);
    // The key only starts the refresh, which ends off this thread, so the count is retried until
    // the row arrives.
    QTRY_COMPARE(m.window->gdrLogResumido->model()->rowCount(), antes + 1);
}

// Under a dark palette every row of both forms reads: the first and the closing rows of a run,
// on their light green and blue, in dark text (before, the palette's white text on them).
void TestMonitorWindow::darkPalette_data()
{
    QTest::addColumn<int>("vista");
    QTest::newRow("complete form") << 0;
    QTest::newRow("summary form") << 1;
}

void TestMonitorWindow::darkPalette()
{
    QFETCH(int, vista);
    // Declared before the Monitor, so the dark palette is in place when the widgets are built and
    // stays until the window has been destroyed.
    const PaletaDaAplicacao escura(paletaEscura());
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path, 90, true);
    Monitor m;
    QVERIFY(m.show());
    m.window->resize(1280, 600);
    m.selectView(vista);
    m.refresh();
    QTableView* view = vista == 0 ? m.window->gdrMonitorCompleto : m.window->gdrLogResumido;
    QAbstractItemModel* model = view->model();
    QVERIFY(model->rowCount() > 0);
    int coloridas = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            const QVariant fundo = cell.data(Qt::BackgroundRole);
            const QVariant frente = cell.data(Qt::ForegroundRole);
            // The colours really drawn: the model's own where it gives one, otherwise the
            // palette's. A row with its own background but no text colour is therefore measured
            // with the palette's light text on it, which is the combination that can become
            // unreadable.
            const QColor corFundo = fundo.isValid() ? fundo.value<QBrush>().color() : view->palette().color(QPalette::Base);
            const QColor corTexto = frente.isValid() ? frente.value<QBrush>().color() : view->palette().color(QPalette::Text);
            coloridas += fundo.isValid() ? 1 : 0;
            // Every cell of every row is checked, and a failure names the cell and both of its
            // colours.
            QVERIFY2(contraste(corTexto, corFundo) >= 3.0,
                     qPrintable(QStringLiteral("row %1 column %2: %3 on %4").arg(row).arg(column).arg(corTexto.name(),
                                                                                             corFundo.name())));
        }
    }
    if (vista == 0)
        QVERIFY(coloridas > 0);  // the first and closing rows were there to see
    if (!screenshotFolder().isEmpty())
        QVERIFY(m.window->grab().save(screenshotFolder() +
                                      (vista == 0 ? QStringLiteral("/monitor-escuro-completo.png")
                                                  : QStringLiteral("/monitor-escuro-resumido.png"))));
}

// Escape while typing in a filter edit empties that edit (every row back), and nowhere in the
// window does it close the monitor (before, it closed at once, the ticks, filters and form
// lost); the close button still does.
void TestMonitorWindow::escapeKeepsTheWindow_data()
{
    QTest::addColumn<int>("vista");  // 0 "Completo", 1 "Resumido"
    QTest::newRow("complete form") << 0;
    QTest::newRow("summary form") << 1;
}

void TestMonitorWindow::escapeKeepsTheWindow()
{
    QFETCH(int, vista);
    Sample sample;
    writeDocument(QStringLiteral("SQLite"), sample.log.path);
    Monitor m;
    QVERIFY(m.show());
    QVERIFY(m.activate());
    m.selectView(vista);
    m.refresh();
    FilterRowGrid* grid = vista == 0 ? m.window->cxgrdMonitorCompleto : m.window->cxgrdLogResumido;
    const int todas = grid->view()->model()->rowCount();
    QVERIFY(todas > 1);
    QLineEdit* edit = nullptr;
    // Takes the first edit that is visible, because hidden columns may have edits too and those
    // can't receive the focus.
    for (QLineEdit* candidate : grid->filterEdits())
        if (candidate->isVisible() && !edit)
            edit = candidate;
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // No cell contains "zzz", so the grid is empty and the return of all rows after Escape can't
    // be mistaken for a filter that never worked.
    QTest::keyClicks(edit, QStringLiteral("zzz"));
    QCOMPARE(grid->view()->model()->rowCount(), 0);

    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(m.window->isVisible());
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(grid->view()->model()->rowCount(), todas);
    // The focus stays in the edit, so the user can type another filter at once, and the second
    // Escape below reaches an edit that is already empty.
    QVERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Escape);  // an empty edit
    QVERIFY(m.window->isVisible());
    // Three kinds of widget, a grid, a line edit outside the filter row and a button, because each
    // may treat the key differently or pass it on to the window.
    for (QWidget* focused : {static_cast<QWidget*>(grid->view()), static_cast<QWidget*>(m.window->edtReg),
                             static_cast<QWidget*>(m.window->jvbtbtnatualizalog)}) {
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY2(m.window->isVisible(), qPrintable(focused->objectName()));
    }
    // A visible window alone would not be enough: closing also removes the data module, so its
    // presence and the running timer show that no part of the close was carried out.
    QVERIFY(m.window->dataModule());
    QVERIFY(m.window->tmrIntervalo->isActive());
    // The close button still closes it.
    m.window->close();
    QVERIFY(!m.window->isVisible());
    QVERIFY(!m.window->dataModule());
}

// Provides main() with a QApplication and runs the slots of the class. The .moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMonitorWindow)
#include "test_monitorwindow.moc"
