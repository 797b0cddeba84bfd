#include "monitor.h"

#include "Textos.h"
#include "ConfigConexao.h"
#include "ConfiguracaoMonitor.h"
#include "DbAccess.h"
#include "ONDSchema.h"
#include "ViewText.h"
#include "MonitorFont.h"
#include "udmSentinela.h"
#ifdef SENTINELA_HAS_SEARCH
#include "PesquisaLog.h"
#endif

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QStylePainter>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <new>

namespace Sentinela {

using MonitorUi::tahoma;

namespace {

const QColor kTeal(0, 128, 128);

TfrmMonitor::AbrePesquisaLog& abrePesquisaLog()
{
    static TfrmMonitor::AbrePesquisaLog opener;
    return opener;
}

QFrame* panel(const QString& name, QWidget* parent, bool bevel = true)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(bevel ? QFrame::StyledPanel : QFrame::NoFrame);
    return frame;
}

// The busy cursor for long work.
struct CursorOcupado {
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;
};

QString messageOf(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const Db::DbError*>(&error))
        return db->message();
    if (const auto* cfg = dynamic_cast<const ConfiguracaoError*>(&error))
        return cfg->message();
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("Memória insuficiente para concluir a operação.");
    // The library's own errors say what happened in Portuguese; the standard library's only
    // name their kind.
    return QStringLiteral("Erro inesperado: ") + QString::fromUtf8(error.what());
}

void mostraErro(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QStringLiteral("Erro"), message, QMessageBox::Ok);
}

}  // namespace

namespace MonitorUi {

QString ListaMarcados(const CheckListDropDown& lista)
{
    QString texto;
    for (int i = 0; i < lista.itemCount(); ++i)
        if (lista.isTicked(i))
            texto += Db::quoted(lista.itemTextAt(i)) + QStringLiteral(", ");
    return RetiraVirgulas(texto);
}

}  // namespace MonitorUi

using MonitorUi::CheckListDropDown;
using MonitorUi::GridColumn;
using MonitorUi::GridViewModel;

namespace {

// A grid of the monitor: a view of the model's columns under its filter row, which filters
// the view as the user types. The columns get their widths; a date-time or status column is
// never narrower than its text.
FilterRowGrid* gradeComFiltro(const QString& gridName, const QString& viewName, GridViewModel* model, QWidget* parent)
{
    auto* filter = new FilterRowModel(parent);
    filter->setObjectName(viewName + QStringLiteral("Filtro"));
    filter->setSourceModel(model);
    auto* grid = new FilterRowGrid(filter, parent);
    grid->setObjectName(gridName);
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

    for (int c = 0; c < int(model->columns().size()); ++c) {
        const GridColumn* column = model->columns()[std::size_t(c)];
        QLineEdit* edit = grid->addFilterEdit(c);
        edit->setObjectName(column->objectName() + QStringLiteral("Filtro"));
        if (column->width > 0) {
            // The widths were chosen for a narrower font: a date-time column is never narrower
            // than its text in the font the grid really uses.
            // Rows can be bold, so the bold font is the measure.
            QFont bold = view->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            int width = column->width;
            const QString field = MaiusculasAscii(column->fieldName);
            if (field == QLatin1String("EXECUCAO") || field == QLatin1String("INICIO") || field == QLatin1String("FIM"))
                width = std::max(width, metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12);
            else if (field == QLatin1String("TIPO") || field == QLatin1String("STATUS"))
                width = std::max(width, metrics.horizontalAdvance(QStringLiteral("Concluído")) + 12);
            view->setColumnWidth(c, width);
        }
        view->setColumnHidden(c, !column->visible);
    }
    QObject::connect(grid, &FilterRowGrid::filterChanged, filter, &FilterRowModel::setColumnFilter);
    return grid;
}

}  // namespace

// ----- TfrmMonitor -----------------------------------------------------------------------

void TfrmMonitor::setAbrePesquisaLog(AbrePesquisaLog opener)
{
    abrePesquisaLog() = std::move(opener);
}

TfrmMonitor::TfrmMonitor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMonitor"));
    setWindowTitle(QStringLiteral("Monitor do Log de Execução do Ondara"));
    setFont(tahoma(11));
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
    pnlCabecalho->setFixedHeight(184);
    geral->addWidget(pnlCabecalho);
    auto* cabecalho = new QVBoxLayout(pnlCabecalho);
    cabecalho->setContentsMargins(1, 1, 1, 1);
    cabecalho->setSpacing(0);

    pnltitulo = new QLabel(QStringLiteral("Monitorando processamento do dia"), pnlCabecalho);
    pnltitulo->setObjectName(QStringLiteral("pnltitulo"));
    pnltitulo->setFixedHeight(39);
    pnltitulo->setAlignment(Qt::AlignCenter);
    pnltitulo->setFrameShape(QFrame::StyledPanel);
    pnltitulo->setFont(tahoma(21, true));
    {
        QPalette palette = pnltitulo->palette();
        palette.setColor(QPalette::WindowText, kTeal);
        pnltitulo->setPalette(palette);
    }
    auto* titulo = new QHBoxLayout(pnltitulo);
    titulo->setContentsMargins(2, 1, 2, 1);
    titulo->addStretch();
    jvbtbtnatualizalog = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                         QStringLiteral("Atualizar Log"), pnltitulo);
    jvbtbtnatualizalog->setObjectName(QStringLiteral("jvbtbtnatualizalog"));
    jvbtbtnatualizalog->setToolTip(QStringLiteral("Atualiza informações do log"));
    jvbtbtnatualizalog->setFixedWidth(104);
    jvbtbtnatualizalog->setMaximumHeight(37);
    jvbtbtnatualizalog->setFont(tahoma(12, true));
    jvbtbtnatualizalog->setAutoDefault(false);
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
    trIntervalo->setRange(kIntervaloMinimo, kIntervaloMaximo);
    trIntervalo->setTickPosition(QSlider::TicksBelow);
    trIntervalo->setTickInterval(12);
    trIntervalo->setPageStep(12);
    trIntervalo->setValue(1);
    barra->addWidget(trIntervalo, 1);
    pnltempo = new QLabel(pnlbarra);
    pnltempo->setObjectName(QStringLiteral("pnltempo"));
    pnltempo->setFixedWidth(90);
    pnltempo->setAlignment(Qt::AlignCenter);
    pnltempo->setFont(tahoma(13, true));
    {
        QPalette palette = pnltempo->palette();
        palette.setColor(QPalette::WindowText, kTeal);
        pnltempo->setPalette(palette);
    }
    barra->addWidget(pnltempo);
    btnPausa = new QPushButton(style()->standardIcon(QStyle::SP_MediaPause), QStringLiteral("Pausar"), pnlbarra);
    btnPausa->setObjectName(QStringLiteral("btnPausa"));
    btnPausa->setCheckable(true);
    btnPausa->setAutoDefault(false);
    btnPausa->setToolTip(QStringLiteral("Suspende a atualização automática enquanto você lê o log"));
    barra->addWidget(btnPausa);
    barra->addSpacing(4);
    config->addWidget(pnlbarra);

    auto* filtros = new QHBoxLayout;
    filtros->setSpacing(6);
    config->addLayout(filtros, 1);

    auto* colunaLog = new QVBoxLayout;
    rgblog = new QGroupBox(QStringLiteral("Exibir Log:"), pnlConfig);
    rgblog->setObjectName(QStringLiteral("rgblog"));
    rgblogItens = new QButtonGroup(rgblog);
    rgblogItens->setObjectName(QStringLiteral("rgblogItens"));
    {
        auto* grid = new QGridLayout(rgblog);
        grid->setContentsMargins(6, 2, 6, 2);
        const QString itens[] = {QStringLiteral("Completo"), QStringLiteral("Resumido")};
        for (int i = 0; i < 2; ++i) {
            auto* radio = new QRadioButton(itens[i], rgblog);
            radio->setObjectName(QStringLiteral("rgblogItem%1").arg(i));
            rgblogItens->addButton(radio, i);
            grid->addWidget(radio, 0, i);
        }
        rgblogItens->button(1)->setChecked(true);
    }
    colunaLog->addWidget(rgblog);
    chkDetalhado = new QCheckBox(QStringLiteral("Exibir Log Detalhado"), pnlConfig);
    chkDetalhado->setObjectName(QStringLiteral("chkDetalhado"));
    colunaLog->addWidget(chkDetalhado);
    colunaLog->addStretch();
    filtros->addLayout(colunaLog);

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
    checkList(cxgrpbxmodulo, "cxgrpbxmodulo", QStringLiteral("Módulo - dll"), cbbModulos, "cbbModulos");
    checkList(cxgrpbxProcessos, "cxgrpbxProcessos", QStringLiteral("Processos"), cbbProcessos, "cbbProcessos");
    checkList(cbbConfig, "cbbConfig", QStringLiteral("Configuração"), cbbConfiguracao, "cbbConfiguracao");

    cbbminutos = new QGroupBox(QStringLiteral("Retrição de Log"), pnlConfig);
    cbbminutos->setObjectName(QStringLiteral("cbbminutos"));
    {
        auto* grid = new QGridLayout(cbbminutos);
        grid->setContentsMargins(6, 2, 6, 2);
        const auto label = [&](QLabel*& l, const char* name, const QString& text, int row, int column) {
            l = new QLabel(text, cbbminutos);
            l->setObjectName(QLatin1String(name));
            grid->addWidget(l, row, column);
        };
        label(cxlbl1, "cxlbl1", QStringLiteral("Exibir registros dos últimos"), 0, 0);
        edtmin = new QSpinBox(cbbminutos);
        edtmin->setObjectName(QStringLiteral("edtmin"));
        edtmin->setRange(1, 1440);
        edtmin->setValue(60);
        grid->addWidget(edtmin, 0, 1);
        label(cxlbl2, "cxlbl2", QStringLiteral("minutos."), 0, 2);
        label(cxlbllbl1, "cxlbllbl1", QStringLiteral("Exibir os últimos"), 1, 0);
        edtReg = new QLineEdit(QStringLiteral("100"), cbbminutos);
        edtReg->setObjectName(QStringLiteral("edtReg"));
        edtReg->setFixedWidth(edtmin->sizeHint().width());
        grid->addWidget(edtReg, 1, 1);
        label(cxlbllbl2, "cxlbllbl2", QStringLiteral("registros."), 1, 2);
    }
    filtros->addWidget(cbbminutos);

    // The two views share the space between header and footer; one of them is seen.
    dtsLog = new MonitorUi::DataSource(this);
    dtsLog->setObjectName(QStringLiteral("dtsLog"));
    auto* area = new QWidget(pnlgeral);
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    geral->addWidget(area, 1);

    pnlLogCompleto = panel(QStringLiteral("pnlLogCompleto"), area, false);
    gdrlwMonitorCompleto = new GridViewModel(dtsLog, true, this);
    gdrlwMonitorCompleto->setObjectName(QStringLiteral("gdrlwMonitorCompleto"));
    const auto coluna = [](GridViewModel* model, const char* name, const char* field, const QString& caption,
                           int width, int bestFit, bool visible = true,
                           GridColumn::Computed computed = GridColumn::Computed::None) {
        model->addColumn(
            new GridColumn(QLatin1String(name), QLatin1String(field), caption, width, bestFit, visible, model, computed));
    };
    coluna(gdrlwMonitorCompleto, "cxclEXECUCAO", "EXECUCAO", QStringLiteral("Data/Hora"), 120, 64);
    coluna(gdrlwMonitorCompleto, "cxclmodulo", "MODULO", QStringLiteral("Módulo"), 120, 64);
    coluna(gdrlwMonitorCompleto, "cxclCONFIGURACAO", "CONFIGURACAO", QStringLiteral("Configuração"), 120, 85);
    coluna(gdrlwMonitorCompleto, "cxclDescricao_processo", "DESCRICAO_PROCESSO", QStringLiteral("Descrição do Processo"),
           220, 150);
    coluna(gdrlwMonitorCompleto, "cxcldescricao_ocorrencia", "descricao_ocorrencia", QStringLiteral("Mensagem Log"), 550,
           260);
    coluna(gdrlwMonitorCompleto, "cxcltipo", "TIPO", QStringLiteral("Tipo"), 35, 40);
    coluna(gdrlwMonitorCompleto, "cxclseq", "SEQUENCIA", QStringLiteral("Sequencia"), 0, 0, false);
    coluna(gdrlwMonitorCompleto, "cxclULTIMO_REGISTRO", "ULTIMO_REGISTRO", QString(), 0, 0, false);
    cxgrdMonitorCompleto = gradeComFiltro(QStringLiteral("cxgrdMonitorCompleto"), QStringLiteral("gdrMonitorCompleto"),
                                          gdrlwMonitorCompleto, pnlLogCompleto);
    gdrMonitorCompleto = cxgrdMonitorCompleto->view();
    gdrMonitorCompleto->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gdrMonitorCompleto->setSelectionBehavior(QAbstractItemView::SelectItems);
    gdrMonitorCompleto->setMouseTracking(true);  // cell hints
    (new QVBoxLayout(pnlLogCompleto))->addWidget(cxgrdMonitorCompleto);
    pnlLogCompleto->layout()->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(pnlLogCompleto, 0, 0);

    pnlLogResumido = panel(QStringLiteral("pnlLogResumido"), area, false);
    gdrlwLogResumido = new GridViewModel(dtsLog, false, this);
    gdrlwLogResumido->setObjectName(QStringLiteral("gdrlwLogResumido"));
    coluna(gdrlwLogResumido, "cxcl1", "INICIO", QStringLiteral("Início"), 115, 64);
    coluna(gdrlwLogResumido, "cxcl2", "FIM", QStringLiteral("Fim"), 115, 64);
    coluna(gdrlwLogResumido, "cxcl5", "MODULO", QStringLiteral("Módulo"), 151, 260);
    coluna(gdrlwLogResumido, "cxcl4", "DESCRICAO", QStringLiteral("Descrição do Processo"), 269, 150);
    coluna(gdrlwLogResumido, "cxcl3", "CONFIGURACAO", QStringLiteral("Configuração"), 130, 85);
    coluna(gdrlwLogResumido, "cxclStatus", "STATUS", QStringLiteral("Status"), 130, 0);
    // How long each run took (or that it still runs), after the columns of the form.
    coluna(gdrlwLogResumido, "cxclDuracao", "", QStringLiteral("Duração"), 110, 0, true, GridColumn::Computed::Duration);
    cxgrdLogResumido = gradeComFiltro(QStringLiteral("cxgrdLogResumido"), QStringLiteral("gdrLogResumido"),
                                      gdrlwLogResumido, pnlLogResumido);
    gdrLogResumido = cxgrdLogResumido->view();
    gdrLogResumido->setSelectionMode(QAbstractItemView::SingleSelection);
    gdrLogResumido->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The user may change the row height.
    gdrLogResumido->verticalHeader()->setVisible(true);
    gdrLogResumido->verticalHeader()->setFixedWidth(8);
    gdrLogResumido->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    (new QVBoxLayout(pnlLogResumido))->addWidget(cxgrdLogResumido);
    pnlLogResumido->layout()->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(pnlLogResumido, 0, 0);
    pnlLogCompleto->setVisible(false);  // the summary panel lies above and is the one seen

    // Footer.
    pnlrodape = panel(QStringLiteral("pnlrodape"), pnlgeral);
    pnlrodape->setFixedHeight(51);
    auto* rodape = new QHBoxLayout(pnlrodape);
    rodape->setContentsMargins(8, 4, 8, 4);
    btnPesquisar = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                   QStringLiteral("Pesquisar em logs anteriores"), pnlrodape);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    btnPesquisar->setFixedSize(194, 33);
    btnPesquisar->setFlat(true);
    btnPesquisar->setAutoDefault(false);
    rodape->addWidget(btnPesquisar);
    rodape->addStretch();
    btnConexao = new QPushButton(style()->standardIcon(QStyle::SP_DriveNetIcon), QStringLiteral("Configurar Conexão"),
                                 pnlrodape);
    btnConexao->setObjectName(QStringLiteral("btnConexao"));
    btnConexao->setFixedSize(130, 25);
    btnConexao->setAutoDefault(false);
    rodape->addWidget(btnConexao);
    geral->addWidget(pnlrodape);

    stbEstado = new QStatusBar(pnlgeral);
    stbEstado->setObjectName(QStringLiteral("stbEstado"));
    stbEstado->setSizeGripEnabled(false);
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

    tmrIntervalo = new QTimer(this);
    tmrIntervalo->setObjectName(QStringLiteral("tmrIntervalo"));
    // The track bar's initial position until trIntervaloPropertiesChange sets it; a QTimer
    // would otherwise start with a zero interval and fire without pause.
    tmrIntervalo->setInterval(trIntervalo->value() * 1000);

    // Tab order of the settings, top to bottom, left to right.
    QWidget* ordem[] = {jvbtbtnatualizalog, trIntervalo, btnPausa, rgblogItens->button(0), chkDetalhado, cbbModulos,
                        cbbProcessos,       cbbConfiguracao, edtmin, edtReg, gdrLogResumido, gdrMonitorCompleto,
                        btnPesquisar,       btnConexao};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    connect(tmrIntervalo, &QTimer::timeout, this, &TfrmMonitor::tmrIntervaloTimer);
    connect(trIntervalo, &QSlider::valueChanged, this, &TfrmMonitor::trIntervaloPropertiesChange);
    connect(rgblogItens, &QButtonGroup::idClicked, this, &TfrmMonitor::rgblogClick);
    connect(jvbtbtnatualizalog, &QPushButton::clicked, this, &TfrmMonitor::jvbtbtnatualizalogClick);
    connect(btnConexao, &QPushButton::clicked, this, &TfrmMonitor::btnConexaoClick);
    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmMonitor::btnPesquisarClick);
    connect(cbbModulos, &CheckListDropDown::exited, this, &TfrmMonitor::cbbModulosExit);
    connect(cbbProcessos, &CheckListDropDown::exited, this, &TfrmMonitor::cbbProcessosExit);
    connect(gdrMonitorCompleto, &QAbstractItemView::doubleClicked, this, &TfrmMonitor::gdrMonitorCompletoDblClick);
    connect(gdrLogResumido, &QAbstractItemView::doubleClicked, this, &TfrmMonitor::gdrMonitorCompletoDblClick);
    connect(btnPausa, &QPushButton::clicked, this, &TfrmMonitor::btnPausaClick);
    // The status line counts the rows the grid in view shows, also as the filter row changes.
    for (FilterRowGrid* grid : {cxgrdMonitorCompleto, cxgrdLogResumido}) {
        QAbstractItemModel* shown = grid->filterModel();
        connect(shown, &QAbstractItemModel::modelReset, this, &TfrmMonitor::mostraLinhas);
        connect(shown, &QAbstractItemModel::layoutChanged, this, &TfrmMonitor::mostraLinhas);
        connect(shown, &QAbstractItemModel::rowsInserted, this, &TfrmMonitor::mostraLinhas);
        connect(shown, &QAbstractItemModel::rowsRemoved, this, &TfrmMonitor::mostraLinhas);
    }
    // The data module's cursor follows the focused row of the view that is seen.
    for (FilterRowGrid* grid : {cxgrdMonitorCompleto, cxgrdLogResumido}) {
        connect(grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, grid](const QModelIndex& current) {
                    Db::ClientDataSet* ds = dtsLog->dataSet();
                    const int row = current.isValid() ? grid->dataSetRow(current.row()) : -1;
                    if (ds && ds->active() && row >= 0 && ds->recNo() != row)
                        ds->setRecNo(row);
                });
    }

    // FormCreate.
    tmrIntervalo->stop();
    FdmSentinela = std::make_unique<TdmSentinela>();
    setDmSentinela(FdmSentinela.get());
    bLcProcessando = true;
}

TfrmMonitor::~TfrmMonitor()
{
    // While Qt takes the window apart its controls still send signals (the focus leaving a
    // list as the window hides, the grids' models going): none may reach what is left of it.
    for (QObject* control : std::initializer_list<QObject*>{cbbModulos, cbbProcessos, btnPausa, tmrIntervalo})
        control->disconnect(this);
    for (FilterRowGrid* grid : {cxgrdMonitorCompleto, cxgrdLogResumido}) {
        grid->filterModel()->disconnect(this);
        grid->view()->selectionModel()->disconnect(this);
    }
    tmrIntervalo->stop();
    dtsLog->setDataSet(nullptr);
    if (dmSentinela() == FdmSentinela.get())
        setDmSentinela(nullptr);
    FdmSentinela.reset();
}

bool TfrmMonitor::conectado() const
{
    return FdmSentinela && FdmSentinela->ConexaoDB().Conectado();
}

void TfrmMonitor::protegido(const std::function<void()>& work)
{
    QString erro;
    try {
        work();
        return;
    } catch (const std::exception& error) {
        erro = messageOf(error);
    } catch (...) {
        erro = QStringLiteral("Erro desconhecido.");
    }
    mostraErro(this, erro);
}

int TfrmMonitor::tipoLogSelecionado() const
{
    return rgblogItens->checkedId();
}

void TfrmMonitor::setVisible(bool visible)
{
    // The window is set up before it is first seen, so that a connection dialog opened by
    // the set-up comes before the monitor itself.
    if (visible && !FMostrado && !FFechado) {
        FMostrado = true;
        FormShow();
    }
    QDialog::setVisible(visible);
}

void TfrmMonitor::FormShow()
{
    protegido([this] { LeConfiguracao(); });
    if (conectado()) {
        protegido([this] {
            CarregaModulos();
            FListasCarregadas = true;
        });
        protegido([this] {
            try {
                AtualizaLog();
                FHoraAtualizacao = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
            } catch (const std::exception& error) {
                mostraFalha(messageOf(error));
                throw;
            }
        });
    } else {
        // No working connection: the window opens with empty lists; "Configurar Conexão"
        // repairs it and the timer picks the new connection up.
        AtualizaLog(/*buscar=*/false);
    }
    MostraPainelDoLog();
    dtsLog->setDataSet(&FdmSentinela->cdsLogFinal());
    trIntervaloPropertiesChange();
    mostraConexao();
    if (!conectado())
        semConexao();
    else if (!FHoraAtualizacao.isEmpty())
        mostraAtualizado();
    mostraLinhas();
    bLcProcessando = false;
}

void TfrmMonitor::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmMonitor::FormClose()
{
    if (FFechado)
        return;
    FFechado = true;
    tmrIntervalo->stop();
    if (FMostrado)
        protegido([this] { GravaConfiguracao(); });
    dtsLog->setDataSet(nullptr);
    if (dmSentinela() == FdmSentinela.get())
        setDmSentinela(nullptr);
    FdmSentinela.reset();
}

void TfrmMonitor::CarregaModulos()
{
    CursorOcupado ocupado;
    Db::SqlDataSet& sds = FdmSentinela->sdsAux();
    sds.close();
    sds.setCommandText(QStringLiteral("Select distinct MODULO   from ITC_LOG_PROCESSO ") +
                       QStringLiteral(" order by MODULO "));
    sds.open();
    while (!sds.eof()) {
        cbbModulos->appendItem(sds.fieldAsText(QStringLiteral("MODULO")));
        sds.next();
    }
    sds.close();
    CarregaProcessos();
}

void TfrmMonitor::CarregaProcessos()
{
    CursorOcupado ocupado;
    cbbProcessos->clearItems();
    const QString modulos = MonitorUi::ListaMarcados(*cbbModulos);
    QString comando = QStringLiteral("Select distinct DESCRICAO   from ITC_LOG_PROCESSO ");
    if (!modulos.isEmpty())
        comando += QStringLiteral(" where MODULO in (") + modulos + QStringLiteral(")");
    comando += QStringLiteral(" order by DESCRICAO ");
    Db::SqlDataSet& sds = FdmSentinela->sdsAux();
    sds.close();
    sds.setCommandText(comando);
    sds.open();
    while (!sds.eof()) {
        cbbProcessos->appendItem(sds.fieldAsText(QStringLiteral("DESCRICAO")));
        sds.next();
    }
    sds.close();
    CarregaConfiguracoes();
}

void TfrmMonitor::CarregaConfiguracoes()
{
    CursorOcupado ocupado;
    cbbConfiguracao->clearItems();
    QStringList condicoes;
    const QString modulos = MonitorUi::ListaMarcados(*cbbModulos);
    if (!modulos.isEmpty())
        condicoes << QStringLiteral(" MODULO in (") + modulos + QStringLiteral(")");
    const QString processos = MonitorUi::ListaMarcados(*cbbProcessos);
    if (!processos.isEmpty())
        condicoes << QStringLiteral("DESCRICAO in (") + processos + QStringLiteral(")");
    QString comando = QStringLiteral("Select distinct CONFIGURACAO   from ITC_LOG_PROCESSO ");
    for (int i = 0; i < condicoes.size(); ++i)
        comando += (i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + condicoes.at(i);
    comando += QStringLiteral(" order by 1 ");
    Db::SqlDataSet& sds = FdmSentinela->sdsAux();
    sds.close();
    sds.setCommandText(comando);
    sds.open();
    while (!sds.eof()) {
        cbbConfiguracao->appendItem(sds.fieldAsText(QStringLiteral("CONFIGURACAO")));
        sds.next();
    }
    sds.close();
}

void TfrmMonitor::AtualizaLog()
{
    AtualizaLog(true);
}

void TfrmMonitor::AtualizaLog(bool buscar)
{
    TParConsulta par;
    par.TipoLog = tipoLogSelecionado() == 0 ? QStringLiteral("C") : QStringLiteral("R");
    bool ok = false;
    par.Minutos = edtmin->text().trimmed().toInt(&ok);
    if (!ok)
        par.Minutos = 60;
    par.Ultimosreg = edtReg->text().trimmed().toInt(&ok);
    if (!ok)
        par.Ultimosreg = 0;
    par.Detalhado = chkDetalhado->isChecked();
    par.Modulos = MonitorUi::ListaMarcados(*cbbModulos);
    par.Processos = MonitorUi::ListaMarcados(*cbbProcessos);
    par.Configuracoes = MonitorUi::ListaMarcados(*cbbConfiguracao);

    // Dates are shown day/month/year, whatever the machine's locale.
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    pnltitulo->setText(QStringLiteral(" Monitorando processamento do dia ") +
                       brasil.toString(QDate::currentDate(), QStringLiteral("dd/MM/yyyy")));
    if (!tmrIntervalo->isActive() && !pausado())
        tmrIntervalo->start();
    if (!buscar)
        return;
    CursorOcupado ocupado;
    FdmSentinela->BuscaLogDia(par);
}

void TfrmMonitor::MostraPainelDoLog()
{
    pnlLogCompleto->setVisible(tipoLogSelecionado() == 0);
    pnlLogResumido->setVisible(pnlLogCompleto->isHidden());
}

namespace {

// What identifies a row of a grid on the dataset across refreshes: its run, sequence and
// closing mark.
QString chaveDaLinha(const FilterRowGrid& grid, const Db::ClientDataSet* ds, int viewRow)
{
    const int row = grid.dataSetRow(viewRow);
    if (!ds || row < 0)
        return {};
    QString chave = QString::number(ds->fieldCount());
    for (const char* field : {"PROCESSO", "SEQUENCIA", "ULTIMO_REGISTRO"}) {
        const int position = ds->fieldIndex(QLatin1String(field));
        if (position >= 0)
            chave += QLatin1Char('|') + Db::displayText(ds->value(row, position));
    }
    return chave;
}

int linhaDaChave(const FilterRowGrid& grid, const Db::ClientDataSet* ds, const QString& chave)
{
    if (chave.isEmpty())
        return -1;
    const int rows = grid.filterModel()->rowCount();
    for (int r = 0; r < rows; ++r)
        if (chaveDaLinha(grid, ds, r) == chave)
            return r;
    return -1;
}

}  // namespace

namespace {

// Puts a grid's scroll bar at a value and makes the rows follow it also when the value does
// not change: new rows can leave the grid's own offset behind its scroll bar, which then
// shows its thumb at one end over rows from the other.
void poeRolagem(QScrollBar* barra, int valor)
{
    valor = std::clamp(valor, barra->minimum(), barra->maximum());
    if (barra->value() == valor && barra->maximum() > barra->minimum())
        barra->setValue(valor == barra->minimum() ? valor + 1 : valor - 1);
    barra->setValue(valor);
}

}  // namespace

FilterRowGrid* TfrmMonitor::gradeVisivel() const
{
    return pnlLogCompleto->isHidden() ? cxgrdLogResumido : cxgrdMonitorCompleto;
}

void TfrmMonitor::atualizaMantendoPosicao()
{
    FilterRowGrid* antes = gradeVisivel();
    QTableView* view = antes->view();
    QScrollBar* vertical = view->verticalScrollBar();
    QScrollBar* horizontal = view->horizontalScrollBar();
    const QModelIndex current = view->currentIndex();
    const QString chaveAtual = current.isValid() ? chaveDaLinha(*antes, dtsLog->dataSet(), current.row()) : QString();
    const int colunaAtual = current.isValid() ? current.column() : 0;
    // The grid scrolls one row a step: its vertical value is the row at its top.
    const int valorVertical = vertical->value();
    const bool noTopo = valorVertical == 0;
    const bool noFim = !noTopo && valorVertical == vertical->maximum();
    const QString chaveTopo = noTopo || noFim ? QString() : chaveDaLinha(*antes, dtsLog->dataSet(), valorVertical);
    const int valorHorizontal = horizontal->value();

    AtualizaLog();
    FHoraAtualizacao = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    MostraPainelDoLog();

    FilterRowGrid* depois = gradeVisivel();
    QTableView* mostrada = depois->view();
    // The new rows laid out now, so that the scroll bars have their new ranges.
    mostrada->doItemsLayout();
    if (depois != antes) {
        // The other form: its rows from the first.
        poeRolagem(mostrada->verticalScrollBar(), 0);
        poeRolagem(mostrada->horizontalScrollBar(), 0);
        return;
    }
    const int linhaAtual = linhaDaChave(*depois, dtsLog->dataSet(), chaveAtual);
    if (linhaAtual >= 0) {
        const QModelIndex index = depois->filterModel()->index(linhaAtual, colunaAtual);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           (view == gdrLogResumido ? QItemSelectionModel::Rows
                                                                                   : QItemSelectionModel::NoUpdate));
    }
    // Selecting the row may have scrolled the grid to it; the reader's place comes back.
    int topo = valorVertical;
    if (noTopo)
        topo = 0;  // following the newest rows, which come in at the top
    else if (noFim)
        topo = vertical->maximum();
    else if (const int linha = linhaDaChave(*depois, dtsLog->dataSet(), chaveTopo); linha >= 0)
        topo = linha;
    poeRolagem(vertical, topo);
    poeRolagem(horizontal, valorHorizontal);
}

void TfrmMonitor::tmrIntervaloTimer()
{
    if (pausado())
        return;  // a tick already under way when the user paused
    // The grids are redrawn once, when the new result is complete.
    cxgrdMonitorCompleto->setUpdatesEnabled(false);
    cxgrdLogResumido->setUpdatesEnabled(false);
    QString erro;
    if (!bLcProcessando && FdmSentinela) {
        tmrIntervalo->stop();
        bLcProcessando = true;
        try {
            if (conectado()) {
                atualizaMantendoPosicao();
                mostraAtualizado();
                FErroTimerMostrado = false;
            } else {
                AtualizaLog(false);
                MostraPainelDoLog();
                semConexao();
            }
        } catch (const std::exception& error) {
            erro = messageOf(error);
        } catch (...) {
            erro = QStringLiteral("Erro desconhecido.");
        }
        bLcProcessando = false;
        // Already on since AtualizaLog, just before its query: the next tick stays due one
        // interval after the query began (start() would restart the interval from now).
        if (!tmrIntervalo->isActive() && !pausado())
            tmrIntervalo->start();
    }
    cxgrdMonitorCompleto->setUpdatesEnabled(true);
    cxgrdLogResumido->setUpdatesEnabled(true);
    if (!erro.isEmpty())
        mostraFalha(erro);
    // A query that keeps failing is reported once, until a refresh succeeds again; the
    // timer goes on meanwhile, and the status line keeps saying it fails.
    if (!erro.isEmpty() && !FErroTimerMostrado) {
        FErroTimerMostrado = true;
        mostraErro(this, erro);
    }
}

bool TfrmMonitor::pausado() const
{
    return btnPausa->isChecked();
}

void TfrmMonitor::btnPausaClick(bool pausar)
{
    btnPausa->setChecked(pausar);
    btnPausa->setText(pausar ? QStringLiteral("Continuar") : QStringLiteral("Pausar"));
    btnPausa->setIcon(style()->standardIcon(pausar ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    btnPausa->setToolTip(pausar ? QStringLiteral("Retoma a atualização automática")
                                : QStringLiteral("Suspende a atualização automática enquanto você lê o log"));
    if (pausar) {
        tmrIntervalo->stop();
        mostraAtualizado();
        return;
    }
    // Back to following the log: brought up to date at once, then on the timer again.
    if (!bLcProcessando)
        tmrIntervaloTimer();
    if (!tmrIntervalo->isActive())
        tmrIntervalo->start();
}

void TfrmMonitor::semConexao()
{
    // The rows of a database that is no longer reached are not shown as if they were live.
    if (FdmSentinela && FdmSentinela->cdsLogFinal().active())
        FdmSentinela->cdsLogFinal().close();
    lblAtualizacao->setText(QStringLiteral("Sem conexão com o banco de dados"));
    lblAtualizacao->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;"));
    if (FdmSentinela && !FdmSentinela->ConexaoDB().MensagemErro().isEmpty())
        lblAtualizacao->setToolTip(FdmSentinela->ConexaoDB().MensagemErro());
    mostraConexao();
    mostraLinhas();
}

void TfrmMonitor::mostraAtualizado()
{
    if (!conectado()) {
        semConexao();
        return;
    }
    QString texto = FHoraAtualizacao.isEmpty() ? QString() : QStringLiteral("Atualizado às ") + FHoraAtualizacao;
    if (pausado())
        texto = texto.isEmpty() ? QStringLiteral("Pausado") : QStringLiteral("Pausado · atualizado às ") + FHoraAtualizacao;
    lblAtualizacao->setText(texto);
    lblAtualizacao->setStyleSheet(QString());
    lblAtualizacao->setToolTip(QString());
    mostraLinhas();
}

void TfrmMonitor::mostraFalha(const QString& erro)
{
    // The first line of the reason on the line itself, all of it in the tip.
    const QString primeira = erro.section(QLatin1Char('\n'), 0, 0).trimmed();
    lblAtualizacao->setText(QStringLiteral("Falha na atualização às %1: %2")
                                .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), primeira));
    lblAtualizacao->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;"));
    lblAtualizacao->setToolTip(erro);
}

void TfrmMonitor::mostraLinhas()
{
    const FilterRowGrid* grade = gradeVisivel();
    const int mostradas = grade->filterModel()->rowCount();
    const int total = grade->filterModel()->sourceModel()->rowCount();
    const QString linhas = total == 1 ? QStringLiteral("linha") : QStringLiteral("linhas");
    lblLinhas->setText(mostradas == total ? QStringLiteral("%1 %2").arg(total).arg(linhas)
                                          : QStringLiteral("%1 de %2 %3").arg(mostradas).arg(total).arg(linhas));
}

void TfrmMonitor::mostraConexao()
{
    if (!FdmSentinela) {
        lblConexao->clear();
        return;
    }
    const TBD& conexao = FdmSentinela->ConexaoDB();
    if (conexao.Tipo().isEmpty() && conexao.DataBase().isEmpty()) {
        lblConexao->setText(QStringLiteral("Nenhuma conexão configurada"));
        return;
    }
    QString banco = conexao.DataBase();
    if (!conexao.Host().isEmpty())
        banco = conexao.Host() + QStringLiteral(" / ") + banco;
    lblConexao->setText(conexao.Tipo() + QStringLiteral(" · ") + banco);
}

void TfrmMonitor::trIntervaloPropertiesChange()
{
    const int p = trIntervalo->value();
    if (p < 60)
        pnltempo->setText(QString::number(p) + QStringLiteral(" seg"));
    else
        pnltempo->setText(QString::number(p / 60) + QLatin1Char(':') +
                          QStringLiteral("%1").arg(p % 60, 2, 10, QLatin1Char('0')) + QStringLiteral(" min "));
    tmrIntervalo->setInterval(p * 1000);
}

void TfrmMonitor::rgblogClick()
{
    chkDetalhado->setEnabled(tipoLogSelecionado() == 0);
}

void TfrmMonitor::jvbtbtnatualizalogClick()
{
    if (FdmSentinela && !conectado()) {
        semConexao();
        QString texto = QStringLiteral("Sem conexão com o banco de dados.");
        if (!FdmSentinela->ConexaoDB().MensagemErro().isEmpty())
            texto += QStringLiteral("\r\n") + FdmSentinela->ConexaoDB().MensagemErro();
        mostraErro(this, texto);
        return;
    }
    protegido([this] {
        try {
            atualizaMantendoPosicao();
            mostraAtualizado();
        } catch (const std::exception& error) {
            mostraFalha(messageOf(error));
            throw;
        }
    });
}

void TfrmMonitor::btnConexaoClick()
{
    protegido([this] {
        {
            TfrmConfigConexao dialogo(this);
            dialogo.exec();
        }
        GravaConfiguracao();
        LeConfiguracao();
        mostraConexao();
        if (FMostrado && !conectado())
            semConexao();
        // A window that opened without a connection gets its lists once one works.
        if (!FListasCarregadas && FMostrado && !bLcProcessando && conectado()) {
            CarregaModulos();
            FListasCarregadas = true;
        }
    });
}

void TfrmMonitor::btnPesquisarClick()
{
    if (const AbrePesquisaLog& abre = abrePesquisaLog()) {
        protegido([this, &abre] { abre(this); });
        return;
    }
#ifdef SENTINELA_HAS_SEARCH
    // No connection is handed over: the search window runs on the current data module, the
    // monitor's.
    protegido([this] {
        TfrmPesquisaLog frmPesquisaLog(this);
        frmPesquisaLog.sPbModulo.clear();
        frmPesquisaLog.sPbProcessos.clear();
        frmPesquisaLog.exec();
    });
#endif
}

void TfrmMonitor::cbbModulosExit()
{
    // The window closing takes the focus from the list after the data module is gone.
    if (FListasCarregadas && FdmSentinela)
        protegido([this] { CarregaProcessos(); });
}

void TfrmMonitor::cbbProcessosExit()
{
    if (FListasCarregadas && FdmSentinela)
        protegido([this] { CarregaConfiguracoes(); });
}

void TfrmMonitor::gdrMonitorCompletoDblClick(const QModelIndex& index)
{
    const auto* view = qobject_cast<const QTableView*>(sender());
    const FilterRowGrid* grid = view == gdrLogResumido ? cxgrdLogResumido : cxgrdMonitorCompleto;
    const Db::ClientDataSet* ds = dtsLog->dataSet();
    if (!ds || !ds->active() || !ds->hasField(QStringLiteral("TIPO")))
        return;
    const int row = index.isValid() ? grid->dataSetRow(index.row()) : ds->recNo();
    if (row < 0)
        return;
    const QString tipo = ds->value(row, ds->fieldIndex(QStringLiteral("TIPO"))).toString();
    if (tipo != QLatin1String("SQL") && tipo != QLatin1String("XML"))
        return;
    const int processo = ds->value(row, ds->fieldIndex(QStringLiteral("PROCESSO"))).toInt();
    const int sequencia = ds->value(row, ds->fieldIndex(QStringLiteral("SEQUENCIA"))).toInt();
    protegido([&] {
        TfrmViewText viewer(this);
        viewer.sPbTipo = tipo;
        viewer.iPbProcesso = processo;
        viewer.iPbSequencia = sequencia;
        viewer.exec();
    });
}

void TfrmMonitor::LeConfiguracao()
{
    const QString caminho = caminhoConfiguracaoMonitor();
    if (!QFileInfo::exists(caminho)) {
        btnConexaoClick();
        return;
    }
    const std::optional<ConfiguracaoMonitor> lida = leConfiguracaoMonitor(caminho);
    if (!lida)
        return;  // not the monitor's document: the connection stays unopened
    TBD& conexao = FdmSentinela->ConexaoDB();
    if (conexao.Conectado())
        conexao.Fechar();
    conexao.setTipo(lida->Tipo);
    conexao.setHost(lida->Host);
    conexao.setDataBase(lida->DataBase);
    conexao.setUserName(lida->UserName);
    conexao.setPasswd(lida->Passwd);
    FdmSentinela->setDMS(lida->DMS);
    trIntervalo->setValue(lida->intervalo);
    if (lida->campoDetalheEncontrado)
        chkDetalhado->setChecked(lida->logDetalhado);
    CursorOcupado ocupado;
    FdmSentinela->AbreBanco();
}

void TfrmMonitor::GravaConfiguracao()
{
    // The "Configuracoes" folder belongs to the host program's installation and is not made
    // here: without it the write fails with the file system's reason, which the caller shows.
    const QString caminho = caminhoConfiguracaoMonitor();
    const TBD& conexao = FdmSentinela->ConexaoDB();
    ConfiguracaoMonitor valores;
    valores.Tipo = conexao.Tipo();
    valores.Host = conexao.Host();
    valores.DataBase = conexao.DataBase();
    valores.UserName = conexao.UserName();
    valores.Passwd = conexao.Passwd();
    valores.DMS = FdmSentinela->DMS();
    valores.intervalo = trIntervalo->value();
    valores.logDetalhado = chkDetalhado->isChecked();
    gravaConfiguracaoMonitor(caminho, valores);
}

}  // namespace Sentinela
