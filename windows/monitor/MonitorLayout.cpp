// The monitor window's controls, laid out as the form has them: the header with the title,
// the interval and the filters, the two grid views in one place (one of them seen), the
// footer and the status line.

#include "monitor.h"

#include "ConfiguracaoMonitor.h"
#include "MonitorFont.h"
#include "PalavrasDoLog.h"
#include "Textos.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Sentinela {

using MonitorUi::CheckListDropDown;
using MonitorUi::GridColumn;
using MonitorUi::GridViewModel;
using MonitorUi::tahoma;

namespace {

const QColor kTeal(0, 128, 128);

// The parent owns the frame. With bevel false the frame just groups its children and draws no
// border.
QFrame* panel(const QString& name, QWidget* parent, bool bevel = true)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(bevel ? QFrame::StyledPanel : QFrame::NoFrame);
    return frame;
}

// A grid of the monitor: a view of the model's columns under its filter row, which filters
// the view as the user types. The columns get their widths; a date-time or status column is
// never narrower than its text.
FilterRowGrid* gradeComFiltro(const QString& gridName, const QString& viewName, GridViewModel* model, QWidget* parent)
{
    // The rows pass from the model through this filter to the view. The grid's constructor takes
    // the filter, so the filter has to exist first and gets the outer parent for the moment.
    auto* filter = new FilterRowModel(parent);
    filter->setObjectName(viewName + QStringLiteral("Filtro"));
    filter->setSourceModel(model);
    auto* grid = new FilterRowGrid(filter, parent);
    grid->setObjectName(gridName);
    // From here on the filter lives and dies with the grid that uses it.
    filter->setParent(grid);
    grid->filterBar()->setObjectName(viewName + QStringLiteral("LinhaFiltro"));
    QTableView* view = grid->view();
    view->setObjectName(viewName);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(false);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setHighlightSections(false);
    view->setWordWrap(false);

    // The loop runs once over the columns present now, so they must all have been added to the
    // model before this function is called.
    for (int c = 0; c < int(model->columns().size()); ++c) {
        const GridColumn* column = model->columns()[std::size_t(c)];
        QLineEdit* edit = grid->addFilterEdit(c);
        edit->setObjectName(column->objectName() + QStringLiteral("Filtro"));
        // A width of 0 means that none was chosen and the view's default stays. The columns
        // created with 0 in CriaControles() are hidden as well.
        if (column->width > 0) {
            // The widths were chosen for a narrower font: a date-time column is never narrower
            // than its text in the font the grid really uses.
            // Rows can be bold, so the bold font is the measure.
            QFont bold = view->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            int width = column->width;
            const QString field = MaiusculasAscii(column->fieldName);
            // For INICIO, with 115 pixels asked for, a date text that measures 110 gives 122 and
            // the column grows; one that measures 90 gives 102 and the 115 stays. TIPO and STATUS
            // are measured with the word as it is shown in the current language, since a
            // translation can be longer.
            if (field == QLatin1String("EXECUCAO") || field == QLatin1String("INICIO") || field == QLatin1String("FIM"))
                width = std::max(width, metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12);
            else if (field == QLatin1String("TIPO") || field == QLatin1String("STATUS"))
                width = std::max(width, metrics.horizontalAdvance(palavraMostrada(QStringLiteral("Concluído"))) + 12);
            view->setColumnWidth(c, width);
        }
        // A hidden column stays in the model and keeps its number, so the column indexes of the
        // view and the filter edits still agree with the model's.
        view->setColumnHidden(c, !column->visible);
    }
    return grid;
}

}  // namespace

// Builds the control tree from the top down, each container before its children, and stacks
// header, grid area, footer and status line in pnlgeral. It fills the window's member pointers and
// connects no signals, so code that uses or connects those members must run after it. It is meant
// for one call per window: a second would create another set of controls and overwrite the
// pointers. The widgets belong to their Qt parents and are freed with the window.
void TfrmMonitor::CriaControles()
{
    setObjectName(QStringLiteral("frmMonitor"));
    setWindowTitle(tr("Monitor do Log de Execução do Ondara"));
    setFont(tahoma(11));
    // The window opens maximised; this is the size it takes when the user restores it.
    resize(765, 495);
    setWindowState(Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlgeral = panel(QStringLiteral("pnlgeral"), this, false);
    outer->addWidget(pnlgeral);
    auto* geral = new QVBoxLayout(pnlgeral);
    geral->setContentsMargins(0, 0, 0, 0);
    geral->setSpacing(0);

    // Header: title and settings.
    pnlCabecalho = panel(QStringLiteral("pnlCabecalho"), pnlgeral);
    // Of the 184 pixels, 2 go to the layout's margins and 39 to the title, which leaves pnlConfig
    // at most 143. The bar with the slider takes 48 of those, and the filters share the rest. A
    // taller filter box needs a larger number here.
    pnlCabecalho->setFixedHeight(184);
    geral->addWidget(pnlCabecalho);
    auto* cabecalho = new QVBoxLayout(pnlCabecalho);
    cabecalho->setContentsMargins(1, 1, 1, 1);
    cabecalho->setSpacing(0);

    pnltitulo = new QLabel(tr("Monitorando processamento do dia"), pnlCabecalho);
    pnltitulo->setObjectName(QStringLiteral("pnltitulo"));
    pnltitulo->setFixedHeight(39);
    pnltitulo->setAlignment(Qt::AlignCenter);
    pnltitulo->setFrameShape(QFrame::StyledPanel);
    pnltitulo->setFont(tahoma(21, true));
    {
        // The palette is a copy of the widget's own with one colour changed, so its other colours
        // still follow the style.
        QPalette palette = pnltitulo->palette();
        palette.setColor(QPalette::WindowText, kTeal);
        pnltitulo->setPalette(palette);
    }
    // The layout sits inside the label itself: the stretch pushes the button to the right edge,
    // while the label goes on drawing its text centred over its full width.
    auto* titulo = new QHBoxLayout(pnltitulo);
    titulo->setContentsMargins(2, 1, 2, 1);
    titulo->addStretch();
    jvbtbtnatualizalog = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                         tr("Atualizar Log"), pnltitulo);
    jvbtbtnatualizalog->setObjectName(QStringLiteral("jvbtbtnatualizalog"));
    jvbtbtnatualizalog->setToolTip(tr("Atualiza informações do log"));
    jvbtbtnatualizalog->setFixedWidth(104);
    jvbtbtnatualizalog->setMaximumHeight(37);
    jvbtbtnatualizalog->setFont(tahoma(12, true));
    // In a dialog, push buttons are auto-default, and Enter typed in a field would press one of
    // them. The push buttons created in this method all switch that off.
    jvbtbtnatualizalog->setAutoDefault(false);
    jvbtbtnatualizalog->setShortcut(QKeySequence::Refresh);  // F5, as everywhere
    {
        QPalette palette = jvbtbtnatualizalog->palette();
        palette.setColor(QPalette::ButtonText, kTeal);
        jvbtbtnatualizalog->setPalette(palette);
    }
    titulo->addWidget(jvbtbtnatualizalog);
    cabecalho->addWidget(pnltitulo);

    pnlConfig = panel(QStringLiteral("pnlConfig"), pnlCabecalho);
    cabecalho->addWidget(pnlConfig, 1);
    auto* config = new QVBoxLayout(pnlConfig);
    config->setContentsMargins(2, 0, 2, 2);
    config->setSpacing(0);

    pnlbarra = panel(QStringLiteral("pnlbarra"), pnlConfig, false);
    pnlbarra->setFixedHeight(48);
    auto* barra = new QHBoxLayout(pnlbarra);
    barra->setContentsMargins(4, 0, 0, 0);
    trIntervalo = new QSlider(Qt::Horizontal, pnlbarra);
    trIntervalo->setObjectName(QStringLiteral("trIntervalo"));
    // The range is set before the value, because a slider clamps its value to the range it has at
    // that moment.
    trIntervalo->setRange(kIntervaloMinimo, kIntervaloMaximo);
    trIntervalo->setTickPosition(QSlider::TicksBelow);
    // Tick marks and page step are both 12, so a page key moves the slider by one mark's distance,
    // for example from 1 to 13. The unit is seconds, as the timer's interval at the end of this
    // method shows.
    trIntervalo->setTickInterval(12);
    trIntervalo->setPageStep(12);
    trIntervalo->setValue(1);
    barra->addWidget(trIntervalo, 1);
    pnltempo = new QLabel(pnlbarra);
    pnltempo->setObjectName(QStringLiteral("pnltempo"));
    // A fixed width keeps the slider's length steady whatever text the label is given. It is empty
    // when this method ends.
    pnltempo->setFixedWidth(90);
    pnltempo->setAlignment(Qt::AlignCenter);
    pnltempo->setFont(tahoma(13, true));
    {
        QPalette palette = pnltempo->palette();
        palette.setColor(QPalette::WindowText, kTeal);
        pnltempo->setPalette(palette);
    }
    barra->addWidget(pnltempo);
    btnPausa = new QPushButton(style()->standardIcon(QStyle::SP_MediaPause), tr("Pausar"), pnlbarra);
    btnPausa->setObjectName(QStringLiteral("btnPausa"));
    // A checkable button stays down after a click, so the button itself carries the paused state.
    btnPausa->setCheckable(true);
    btnPausa->setAutoDefault(false);
    btnPausa->setToolTip(tr("Suspende a atualização automática enquanto você lê o log"));
    barra->addWidget(btnPausa);
    barra->addSpacing(4);
    config->addWidget(pnlbarra);

    auto* filtros = new QHBoxLayout;
    filtros->setSpacing(6);
    // This row takes the height that the bar above leaves. Its boxes stand from left to right in
    // the order they are added below.
    config->addLayout(filtros, 1);

    auto* colunaLog = new QVBoxLayout;
    rgblog = new QGroupBox(tr("Exibir Log:"), pnlConfig);
    rgblog->setObjectName(QStringLiteral("rgblog"));
    // The group makes the two buttons exclusive and gives them numbers: 0 for the complete log, 1
    // for the summary. Code that asks for the checked id depends on the order of the texts in
    // itens.
    rgblogItens = new QButtonGroup(rgblog);
    rgblogItens->setObjectName(QStringLiteral("rgblogItens"));
    {
        auto* grid = new QGridLayout(rgblog);
        grid->setContentsMargins(6, 2, 6, 2);
        const QString itens[] = {tr("Completo"), tr("Resumido")};
        for (int i = 0; i < 2; ++i) {
            auto* radio = new QRadioButton(itens[i], rgblog);
            radio->setObjectName(QStringLiteral("rgblogItem%1").arg(i));
            rgblogItens->addButton(radio, i);
            grid->addWidget(radio, 0, i);
        }
        // This choice must agree with the panel left visible further down, where pnlLogCompleto is
        // hidden. Nothing here ties the two together, so change both or neither.
        rgblogItens->button(1)->setChecked(true);
    }
    colunaLog->addWidget(rgblog);
    chkDetalhado = new QCheckBox(tr("Exibir Log Detalhado"), pnlConfig);
    chkDetalhado->setObjectName(QStringLiteral("chkDetalhado"));
    colunaLog->addWidget(chkDetalhado);
    colunaLog->addStretch();
    filtros->addLayout(colunaLog);

    // The box and list parameters are references to the window's member pointers, so a call both
    // creates the controls and fills in the members. The three boxes get the same stretch and
    // share the free width equally, while the log choice and the restriction box get none.
    const auto checkList = [&](QGroupBox*& box, const char* boxName, const QString& caption,
                               CheckListDropDown*& list, const char* listName) {
        box = new QGroupBox(caption, pnlConfig);
        box->setObjectName(QLatin1String(boxName));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(6, 2, 6, 2);
        list = new CheckListDropDown(box);
        list->setObjectName(QLatin1String(listName));
        layout->addWidget(list);
        layout->addStretch();
        filtros->addWidget(box, 1);
    };
    checkList(cxgrpbxmodulo, "cxgrpbxmodulo", tr("Módulo - dll"), cbbModulos, "cbbModulos");
    checkList(cxgrpbxProcessos, "cxgrpbxProcessos", tr("Processos"), cbbProcessos, "cbbProcessos");
    // Mind the names: cbbConfig is the group box and cbbConfiguracao the list inside it. In the
    // same way cbbminutos below is a group box, and pnltitulo and pnltempo are labels.
    checkList(cbbConfig, "cbbConfig", tr("Configuração"), cbbConfiguracao, "cbbConfiguracao");

    cbbminutos = new QGroupBox(tr("Retrição de Log"), pnlConfig);
    cbbminutos->setObjectName(QStringLiteral("cbbminutos"));
    {
        auto* grid = new QGridLayout(cbbminutos);
        grid->setContentsMargins(6, 2, 6, 2);
        // The sentences are split around their input fields: text in column 0, field in column 1,
        // the rest of the sentence in column 2. A translation has to fit that split.
        const auto label = [&](QLabel*& l, const char* name, const QString& text, int row, int column) {
            l = new QLabel(text, cbbminutos);
            l->setObjectName(QLatin1String(name));
            grid->addWidget(l, row, column);
        };
        label(cxlbl1, "cxlbl1", tr("Exibir registros dos últimos"), 0, 0);
        edtmin = new QSpinBox(cbbminutos);
        edtmin->setObjectName(QStringLiteral("edtmin"));
        // The 1440 minutes are 24 hours, the longest span the user can enter.
        edtmin->setRange(1, 1440);
        edtmin->setValue(60);
        grid->addWidget(edtmin, 0, 1);
        label(cxlbl2, "cxlbl2", tr("minutos."), 0, 2);
        label(cxlbllbl1, "cxlbllbl1", tr("Exibir os últimos"), 1, 0);
        edtReg = new QLineEdit(QStringLiteral("100"), cbbminutos);
        edtReg->setObjectName(QStringLiteral("edtReg"));
        // Both fields get the same width and line up. The hint is read after setRange(), because a
        // spin box's size hint depends on the numbers it has to show.
        edtReg->setFixedWidth(edtmin->sizeHint().width());
        grid->addWidget(edtReg, 1, 1);
        label(cxlbllbl2, "cxlbllbl2", tr("registros."), 1, 2);
    }
    filtros->addWidget(cbbminutos);

    // The two views share the space between header and footer; one of them is seen.
    dtsLog = new MonitorUi::DataSource(this);
    // Both view models read this one source. It has no dataset yet, so they start without rows; a
    // later setDataSet() makes both of them reset and attach to the new dataset.
    dtsLog->setObjectName(QStringLiteral("dtsLog"));
    auto* area = new QWidget(pnlgeral);
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    geral->addWidget(area, 1);

    pnlLogCompleto = panel(QStringLiteral("pnlLogCompleto"), area, false);
    // The true turns on the row colours; the summary model below is created with false and keeps
    // the plain look.
    gdrlwMonitorCompleto = new GridViewModel(dtsLog, true, this);
    gdrlwMonitorCompleto->setObjectName(QStringLiteral("gdrlwMonitorCompleto"));
    // The column is created with the model as its parent, which frees it, since the model's own
    // list holds bare pointers. The order of the calls is the order of the columns, and a column's
    // number is used for its cells, its filter edit and its width.
    const auto coluna = [](GridViewModel* model, const char* name, const char* field, const QString& caption,
                           int width, int bestFit, bool visible = true,
                           GridColumn::Computed computed = GridColumn::Computed::None) {
        model->addColumn(
            new GridColumn(QLatin1String(name), QLatin1String(field), caption, width, bestFit, visible, model, computed));
    };
    coluna(gdrlwMonitorCompleto, "cxclEXECUCAO", "EXECUCAO", tr("Data/Hora"), 120, 64);
    coluna(gdrlwMonitorCompleto, "cxclmodulo", "MODULO", tr("Módulo"), 120, 64);
    coluna(gdrlwMonitorCompleto, "cxclCONFIGURACAO", "CONFIGURACAO", tr("Configuração"), 120, 85);
    coluna(gdrlwMonitorCompleto, "cxclDescricao_processo", "DESCRICAO_PROCESSO", tr("Descrição do Processo"),
           220, 150);
    coluna(gdrlwMonitorCompleto, "cxcldescricao_ocorrencia", "descricao_ocorrencia", tr("Mensagem Log"), 550,
           260);
    coluna(gdrlwMonitorCompleto, "cxcltipo", "TIPO", tr("Tipo"), 35, 40);
    // The colours of a row do not need this column or the next: GridViewModel::data() reads both
    // fields straight from the dataset.
    coluna(gdrlwMonitorCompleto, "cxclseq", "SEQUENCIA", tr("Sequencia"), 0, 0, false);
    coluna(gdrlwMonitorCompleto, "cxclULTIMO_REGISTRO", "ULTIMO_REGISTRO", QString(), 0, 0, false);
    // The grid comes after the last column, because addColumn() sends no model signal: a column
    // added later would get no filter edit or width, and the view would not be told of it.
    cxgrdMonitorCompleto = gradeComFiltro(QStringLiteral("cxgrdMonitorCompleto"), QStringLiteral("gdrMonitorCompleto"),
                                          gdrlwMonitorCompleto, pnlLogCompleto);
    gdrMonitorCompleto = cxgrdMonitorCompleto->view();
    // Here the user can select a free range of cells, while the summary grid below selects one
    // whole row at a time.
    gdrMonitorCompleto->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gdrMonitorCompleto->setSelectionBehavior(QAbstractItemView::SelectItems);
    gdrMonitorCompleto->setMouseTracking(true);  // cell hints
    (new QVBoxLayout(pnlLogCompleto))->addWidget(cxgrdMonitorCompleto);
    pnlLogCompleto->layout()->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(pnlLogCompleto, 0, 0);

    pnlLogResumido = panel(QStringLiteral("pnlLogResumido"), area, false);
    gdrlwLogResumido = new GridViewModel(dtsLog, false, this);
    gdrlwLogResumido->setObjectName(QStringLiteral("gdrlwLogResumido"));
    coluna(gdrlwLogResumido, "cxcl1", "INICIO", tr("Início"), 115, 64);
    coluna(gdrlwLogResumido, "cxcl2", "FIM", tr("Fim"), 115, 64);
    coluna(gdrlwLogResumido, "cxcl5", "MODULO", tr("Módulo"), 151, 260);
    coluna(gdrlwLogResumido, "cxcl4", "DESCRICAO", tr("Descrição do Processo"), 269, 150);
    coluna(gdrlwLogResumido, "cxcl3", "CONFIGURACAO", tr("Configuração"), 130, 85);
    coluna(gdrlwLogResumido, "cxclStatus", "STATUS", tr("Status"), 130, 0);
    // How long each run took (or that it still runs), after the columns of the form.
    coluna(gdrlwLogResumido, "cxclDuracao", "", tr("Duração"), 110, 0, true, GridColumn::Computed::Duration);
    // The duration column has an empty field name, so no width rule for dates or words applies and
    // it keeps its 110 pixels. Its text comes from computedValue().
    cxgrdLogResumido = gradeComFiltro(QStringLiteral("cxgrdLogResumido"), QStringLiteral("gdrLogResumido"),
                                      gdrlwLogResumido, pnlLogResumido);
    gdrLogResumido = cxgrdLogResumido->view();
    gdrLogResumido->setSelectionMode(QAbstractItemView::SingleSelection);
    gdrLogResumido->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The user may change the row height.
    gdrLogResumido->verticalHeader()->setVisible(true);
    // gradeComFiltro() hid this header. Shown again at 8 pixels, it is a strip by which the row
    // borders can be dragged, and it needs no room for text because the model supplies none.
    gdrLogResumido->verticalHeader()->setFixedWidth(8);
    gdrLogResumido->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    (new QVBoxLayout(pnlLogResumido))->addWidget(cxgrdLogResumido);
    pnlLogResumido->layout()->setContentsMargins(0, 0, 0, 0);
    // Both panels go into the same cell of the area's grid, so switching views means showing one
    // and hiding the other, and the space around them does not change.
    areaLayout->addWidget(pnlLogResumido, 0, 0);
    pnlLogCompleto->setVisible(false);  // the summary panel lies above and is the one seen

    // Footer.
    pnlrodape = panel(QStringLiteral("pnlrodape"), pnlgeral);
    // The margins take 4 pixels above and 4 below, which leaves at most 43 for the buttons; the
    // taller one needs 33.
    pnlrodape->setFixedHeight(51);
    auto* rodape = new QHBoxLayout(pnlrodape);
    rodape->setContentsMargins(8, 4, 8, 4);
    btnPesquisar = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                   tr("Pesquisar em logs anteriores"), pnlrodape);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    btnPesquisar->setFixedSize(194, 33);
    btnPesquisar->setFlat(true);
    btnPesquisar->setAutoDefault(false);
    rodape->addWidget(btnPesquisar);
    rodape->addStretch();
    btnConexao = new QPushButton(style()->standardIcon(QStyle::SP_DriveNetIcon), tr("Configurar Conexão"),
                                 pnlrodape);
    btnConexao->setObjectName(QStringLiteral("btnConexao"));
    btnConexao->setFixedSize(130, 25);
    btnConexao->setAutoDefault(false);
    rodape->addWidget(btnConexao);
    geral->addWidget(pnlrodape);

    stbEstado = new QStatusBar(pnlgeral);
    stbEstado->setObjectName(QStringLiteral("stbEstado"));
    stbEstado->setSizeGripEnabled(false);
    // A permanent label stands at the right and stays when the status bar shows a temporary
    // message. A normal one stands at the left, takes the free width through its stretch and is
    // covered while such a message lasts.
    const auto secao = [this](QLabel*& label, const char* name, bool permanente) {
        label = new QLabel(stbEstado);
        label->setObjectName(QLatin1String(name));
        label->setContentsMargins(4, 0, 4, 0);
        if (permanente)
            stbEstado->addPermanentWidget(label);
        else
            stbEstado->addWidget(label, 1);
    };
    secao(lblAtualizacao, "lblAtualizacao", false);
    secao(lblLinhas, "lblLinhas", true);
    secao(lblConexao, "lblConexao", true);
    geral->addWidget(stbEstado);

    // The timer is created stopped, and setting its interval does not start it. The slider's
    // seconds are turned into milliseconds, so a value of 1 gives 1000.
    tmrIntervalo = new QTimer(this);
    tmrIntervalo->setObjectName(QStringLiteral("tmrIntervalo"));
    // The track bar's initial position until trIntervaloPropertiesChange sets it; a QTimer
    // would otherwise start with a zero interval and fire without pause.
    tmrIntervalo->setInterval(trIntervalo->value() * 1000);

    // Tab order of the settings, top to bottom, left to right.
    QWidget* ordem[] = {jvbtbtnatualizalog, trIntervalo, btnPausa, rgblogItens->button(0), chkDetalhado, cbbModulos,
                        cbbProcessos,       cbbConfiguracao, edtmin, edtReg, gdrLogResumido, gdrMonitorCompleto,
                        btnPesquisar,       btnConexao};
    // Each call links one control to the one before it, so the 14 entries take 13 calls and the
    // loop starts at 1. The controls must exist by now, which is why this comes last. Both grids
    // are in the list, and the hidden one is passed over when the user tabs. A new control belongs
    // in the array at its place on the screen.
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

}  // namespace Sentinela
