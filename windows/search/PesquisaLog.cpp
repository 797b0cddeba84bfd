/*
 * Runs the log search dialog from criteria to result. The marks and texts of the first tab become
 * a filter value, the statement runs either on a thread of its own or in place, and its rows pass
 * through the data module's shared cdsAux into FcdsLog, a copy the dialog owns. The grid model,
 * footer, detail panel, report, viewer and CSV export then work from that copy. FcdsLog must be
 * detached from the grid before it is destroyed or replaced, and FBuscando blocks a second search
 * and closing while one runs.
 */
#include "PesquisaLog.h"

#include "CsvViewExport.h"
#include "EditNumero.h"
#include "ErrorBox.h"
#include "EsperaComProgresso.h"
#include "FilterRowGrid.h"
#include "PalavrasDoLog.h"
#include "PesquisaEmSegundoPlano.h"
#include "RelatorioLog.h"
#include "udmSentinela.h"
#include "ViewText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace Sentinela {

using Db::ClientDataSet;

namespace {

// The hourglass pointer for the lifetime of the object.
class CursorEspera {
public:
    // Qt keeps override cursors on a stack, so nested objects of this class are fine as long as
    // each push has its pop. That is why copying is deleted: a copy would pop a cursor it did not
    // push.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// Closes the data module's client query when the scope ends, whatever happened in it.
struct FechaAoSair {
    // Held by reference, so the dataset has to outlive the scope that declares this object.
    ClientDataSet& cds;
    ~FechaAoSair() { cds.close(); }
};

// What the report prints of a search: its result, and what of each cut statement the current
// data module's client query finds in the log.
class ResultadoImpresso : public TFonteRelatorio {
public:
    // Keeps a reference to the result, which must stay alive while the report reads from this
    // source.
    explicit ResultadoImpresso(ClientDataSet& cdsLog) : FcdsLog(cdsLog) {}

    ClientDataSet& Resultado() override { return FcdsLog; }

    // Runs its query on the shared cdsAux, so whatever cdsAux held before is gone afterwards.
    // Without a data module the hash is empty. The locals end in reverse order: the query is
    // closed while the hourglass still shows.
    QHash<quint64, qint64> RestantesSql() override
    {
        CursorEspera espera;
        TdmSentinela* dm = dmSentinela();
        if (!dm)
            return {};
        FechaAoSair fecha{dm->cdsAux()};
        return RestantesDosComandos(dm->cdsAux(), FcdsLog);
    }

private:
    ClientDataSet& FcdsLog;
};

// The widest a column becomes when it is fitted to its contents.
constexpr int kLarguraAjustadaMaxima = 320;

// A field the dataset does not have gives an empty text instead of an error, so callers can ask
// for optional fields. The row is addressed by its index in the dataset; a grid row must be mapped
// to its source first.
QString textoDoCampo(const ClientDataSet& cds, int linha, const QString& campo)
{
    const int f = cds.fieldIndex(campo);
    return f < 0 ? QString() : Db::displayText(cds.value(linha, f));
}

}  // namespace

// --- TfrmPesquisaLog ------------------------------------------------------------------------------

const QList<TfrmPesquisaLog::ColunaGrade>& TfrmPesquisaLog::ColunasGrade()
{
    // The grid's own part of each column of the result (ColunasResultado, in its order): the
    // component's name and its width.
    struct Componente {
        const char* nome;
        // Zero means the column has no width of its own and is fitted to its contents in
        // LigaGrade; a positive value is a minimum for a shown column.
        int largura;
    };
    // Matched to ColunasResultado purely by position. A column inserted, removed or moved there
    // needs the same change here, otherwise names and widths slip onto the wrong fields.
    static const Componente componentes[] = {
        {"cxclprocesso", 91}, {"cxcldesProc", 0},       {"cxclEXECUCAO", 0}, {"cxclmodulo", 0},
        {"colConfiguracao", 120}, {"cxcldescricao_ocorrencia", 403}, {"cxtipo", 0},
    };
    // Built on the first call and kept for the life of the program, so the returned reference and
    // the pointers inside it can be held freely.
    static const QList<ColunaGrade> colunas = [] {
        QList<ColunaGrade> lista;
        const QList<ColunaResultado>& resultado = ColunasResultado();
        // Checked in debug builds; a release build would index past the shorter table without a
        // word.
        Q_ASSERT(resultado.size() == qsizetype(std::size(componentes)));
        for (qsizetype i = 0; i < resultado.size(); ++i) {
            const ColunaResultado& c = resultado.at(i);
            lista.append({componentes[i].nome, c.campo, c.titulo, componentes[i].largura, c.visivel});
        }
        return lista;
    }();
    return colunas;
}

// The sPb texts are emptied here and read when the dialog is shown, so an owner assigns them after
// construction and before showing. The three hooks set at the end hold the default way to show a
// message, a full text and a report; assigning another function replaces it.
TfrmPesquisaLog::TfrmPesquisaLog(QWidget* owner) : QDialog(owner), FRelatorio(std::make_unique<TRelatorioLog>())
{
    setObjectName(QStringLiteral("frmPesquisaLog"));
    setWindowTitle(tr("Pesquisa em Logs"));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    resize(738, 532);
    CriaControles();
    // FormCreate
    sPbModulo.clear();
    sPbProcessos.clear();
    FMensageiro = [this](QMessageBox::Icon icone, const QString& texto) { showError(this, texto, icone); };
    FVisualizador = [](const QString& tipo, int processo, int sequencia) {
        // Has no parent and runs modally, so it is gone again when the hook returns.
        TfrmViewText visualizador(nullptr);
        visualizador.sPbTipo = tipo;
        visualizador.iPbProcesso = processo;
        visualizador.iPbSequencia = sequencia;
        visualizador.exec();
    };
    FMostraRelatorio = [this](TRelatorioLog& relatorio) { relatorio.Visualiza(this); };
}

TfrmPesquisaLog::~TfrmPesquisaLog()
{
    // The children outlive this part of the object while the dialog base deletes them; their
    // signals (header geometry, scroll bars, selection) must no longer reach this window.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // FcdsLog is a member and dies right after this body, while the model is a child that the
    // QDialog base deletes later. Detaching here keeps the model from pointing at a destroyed
    // dataset in between.
    if (dtsLog)
        dtsLog->setSourceModel(nullptr);
}

void TfrmPesquisaLog::CriaControles()
{
    auto* principal = new QVBoxLayout(this);
    pgcPesquisa = new QTabWidget(this);
    pgcPesquisa->setObjectName(QStringLiteral("pgcPesquisa"));
    tabConsulta = CriaAbaConsulta();
    tabResultado = CriaAbaResultado();
    // Created without a parent because addTab gives the page to the tab widget. FormShow hides
    // this page's tab.
    tabRelatorio = new QWidget;
    auto* relatorio = new QVBoxLayout(tabRelatorio);
    relatorio->addWidget(new QLabel(tr("Consulta Log"), tabRelatorio));
    pgcPesquisa->addTab(tabConsulta, tr("Consulta"));
    pgcPesquisa->addTab(tabResultado, tr("Resultado"));
    pgcPesquisa->addTab(tabRelatorio, tr("Relatório"));
    principal->addWidget(pgcPesquisa, 1);

    auto* rodape = new QHBoxLayout;
    btnImprimir = new QPushButton(tr("Imprimir"), this);
    // Stays off until a search has left a result in FcdsLog; btnBuscaClick and FormClose switch it
    // together with the CSV button.
    btnImprimir->setEnabled(false);
    chkImplimeSQL = new QCheckBox(tr("Imprimir SQL/XML"), this);
    btnExportarCsv = new QPushButton(tr("Exportar CSV"), this);
    btnExportarCsv->setToolTip(tr("Grava as linhas da grade, como filtradas, num arquivo CSV"));
    btnExportarCsv->setEnabled(false);
    btnFechar = new QPushButton(tr("Sair"), this);
    rodape->addWidget(btnImprimir);
    rodape->addWidget(chkImplimeSQL);
    rodape->addWidget(btnExportarCsv);
    rodape->addStretch(1);
    rodape->addWidget(btnFechar);
    principal->addLayout(rodape);

    connect(btnImprimir, &QPushButton::clicked, this, &TfrmPesquisaLog::btnImprimirClick);
    connect(btnExportarCsv, &QPushButton::clicked, this, &TfrmPesquisaLog::btnExportarCsvClick);
    // QDialog::reject ends in done, so this button goes through the same search guard and cleanup
    // as the Esc key.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TfrmPesquisaLog::CriaAbaConsulta()
{
    auto* aba = new QWidget;
    auto* grade = new QGridLayout(aba);

    // Creates a titled group around a new list and stores the list in the member passed by
    // reference; the group is returned so that the caller can place it.
    const auto grupoLista = [aba](const QString& titulo, QListWidget*& lista, const char* nome) {
        auto* grupo = new QGroupBox(titulo, aba);
        auto* l = new QVBoxLayout(grupo);
        lista = new QListWidget(grupo);
        lista->setObjectName(QLatin1String(nome));
        l->addWidget(lista);
        return grupo;
    };
    grade->addWidget(grupoLista(tr("Módulo - dll"), cbbModulos, "cbbModulos"), 0, 0);
    grade->addWidget(grupoLista(tr("Processos"), cbbProcessos, "cbbProcessos"), 0, 1);
    grade->addWidget(grupoLista(tr("Configuração"), cbbConfiguracao, "cbbConfiguracao"), 0, 2);
    // Leaving either list reloads the lists that depend on it, which eventFilter does on the loss
    // of focus. The configuration list has no dependants and needs no filter.
    cbbModulos->installEventFilter(this);
    cbbProcessos->installEventFilter(this);

    auto* grupoData = new QGroupBox(tr("Data de Execução"), aba);
    auto* lData = new QHBoxLayout(grupoData);
    cxdtdtDtaIni = new TDataHoraEdit(grupoData);
    cxdtdtDtaFim = new TDataHoraEdit(grupoData);
    lData->addWidget(cxdtdtDtaIni);
    lData->addWidget(new QLabel(tr("à"), grupoData));
    lData->addWidget(cxdtdtDtaFim);
    grade->addWidget(grupoData, 1, 0, 1, 2);

    cxLogs = new QGroupBox(tr("Tipo Log"), aba);
    auto* lLogs = new QHBoxLayout(cxLogs);
    grpLogs = new QButtonGroup(cxLogs);
    // The ids follow the order of the captions: 0 for normal, 1 for detailed, 2 for both. No
    // button starts checked, and Filtro then passes on the group's id of -1.
    int id = 0;
    for (const char* texto : {QT_TR_NOOP("Log Normal"), QT_TR_NOOP("Log Detalhado"), QT_TR_NOOP("Ambos")}) {
        auto* radio = new QRadioButton(tr(texto), cxLogs);
        grpLogs->addButton(radio, id++);
        lLogs->addWidget(radio);
    }
    grade->addWidget(cxLogs, 1, 2);

    chgrTipoMgs = new QGroupBox(tr("Tipo de Mensagem"), aba);
    auto* lTipos = new QHBoxLayout(chgrTipoMgs);
    chkErro = new QCheckBox(tr("Erro"), chgrTipoMgs);
    chkNormal = new QCheckBox(QStringLiteral("Normal"), chgrTipoMgs);
    chkSQL = new QCheckBox(QStringLiteral("SQL"), chgrTipoMgs);
    chkXML = new QCheckBox(QStringLiteral("XML"), chgrTipoMgs);
    for (QCheckBox* c : {chkErro, chkNormal, chkSQL, chkXML})
        lTipos->addWidget(c);
    grade->addWidget(chgrTipoMgs, 2, 0);

    auto* grupoMensagem = new QGroupBox(tr("Pesquisar Mensagens Contendo"), aba);
    auto* lMensagem = new QHBoxLayout(grupoMensagem);
    edtMensagem = new QLineEdit(grupoMensagem);
    edtMensagem->setToolTip(tr("Maiúsculas, minúsculas e acentos não fazem diferença; % vale qualquer texto e _ "
                               "qualquer caractere, a não ser em \"Texto exato\"."));
    lMensagem->addWidget(edtMensagem);
    chkLiteral = new QCheckBox(tr("Texto exato (% e _ sem curinga)"), grupoMensagem);
    lMensagem->addWidget(chkLiteral);
    chkEmTextos = new QCheckBox(tr("Procurar também nos comandos SQL e XML"), grupoMensagem);
    chkEmTextos->setObjectName(QStringLiteral("chkEmTextos"));
    chkEmTextos->setToolTip(tr("Também as ocorrências cujo comando SQL (inteiro, com todas as suas partes) ou "
                               "XML contém o texto."));
    lMensagem->addWidget(chkEmTextos);
    grade->addWidget(grupoMensagem, 2, 1, 1, 2);

    auto* lQtd = new QHBoxLayout;
    lQtd->addWidget(new QLabel(tr("Exibir os últimos"), aba));
    edtQtdRegistros = new TEditNumero(aba);
    edtQtdRegistros->SetMascaraEdicao(QString());
    edtQtdRegistros->SetDecimalPlaces(0);
    edtQtdRegistros->SetShowButton(false);
    edtQtdRegistros->setFixedWidth(42);
    lQtd->addWidget(edtQtdRegistros);
    lQtd->addWidget(new QLabel(tr("registros (deixar vazio para trazer todos)."), aba));
    lQtd->addStretch(1);
    btnBusca = new QPushButton(tr("Pesquisar"), aba);
    btnLimpar = new QPushButton(tr("Limpar"), aba);
    lQtd->addWidget(btnBusca);
    lQtd->addWidget(btnLimpar);
    grade->addLayout(lQtd, 3, 0, 1, 3);
    grade->setRowStretch(0, 1);

    connect(btnBusca, &QPushButton::clicked, this, &TfrmPesquisaLog::btnBuscaClick);
    connect(btnLimpar, &QPushButton::clicked, this, &TfrmPesquisaLog::btnLimparClick);
    return aba;
}

QWidget* TfrmPesquisaLog::CriaAbaResultado()
{
    auto* aba = new QWidget;
    auto* layout = new QVBoxLayout(aba);

    // Parented to the dialog rather than the tab page, and created before the grid that shows it.
    dtsLog = new TModeloGradeLog(this);
    dtsLog->setObjectName(QStringLiteral("dtsLog"));
    cxgrdMonitor = new FilterRowGrid(dtsLog, aba);
    cxgrdMonitor->setObjectName(QStringLiteral("cxgrdMonitor"));
    // The filter row stands apart from the grid as the tab's controls stand apart.
    cxgrdMonitor->layout()->setSpacing(layout->spacing());
    cxgrdMonitor->setFilterRowHeight(22);
    pnlFiltroGrade = cxgrdMonitor->filterBar();
    layout->addWidget(cxgrdMonitor, 1);

    gdrMonitor = cxgrdMonitor->view();
    gdrMonitor->setObjectName(QStringLiteral("gdrMonitor"));
    gdrMonitor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdrMonitor->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gdrMonitor->setSelectionBehavior(QAbstractItemView::SelectItems);
    gdrMonitor->verticalHeader()->setDefaultSectionSize(18);
    gdrMonitor->verticalHeader()->hide();
    gdrMonitor->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A header click sorts by its column (again: the other way round); it selects nothing.
    QObject::disconnect(gdrMonitor->horizontalHeader(), SIGNAL(sectionPressed(int)), gdrMonitor, nullptr);
    QObject::disconnect(gdrMonitor->horizontalHeader(), SIGNAL(sectionEntered(int)), gdrMonitor, nullptr);
    // Enabling sorting makes QTableView sort at once by the indicator's column. With the indicator
    // at -1 first, the rows keep the order of the dataset.
    gdrMonitor->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    gdrMonitor->horizontalHeader()->setSortIndicatorShown(true);
    gdrMonitor->setSortingEnabled(true);
    // Ctrl+C: the selected cells as tab-separated text under their captions.
    auto* copia = new QAction(gdrMonitor);
    copia->setShortcut(QKeySequence::Copy);
    // Limits the shortcut to when the grid itself has the focus, so Ctrl+C in a filter edit or in
    // the detail text still copies from there.
    copia->setShortcutContext(Qt::WidgetShortcut);
    gdrMonitor->addAction(copia);
    connect(copia, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(TextoDaSelecao()); });

    // One edit per grid column; each stands over its field's column once a result is shown.
    for (qsizetype i = 0; i < ColunasGrade().size(); ++i)
        edtFiltrosGrade << cxgrdMonitor->addFilterEdit();

    lblTotal = new QLabel(tr("Total:"), aba);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    layout->addWidget(lblTotal);

    auto* detalhe = new QHBoxLayout;
    auto* campos = new QGridLayout;
    // Adds one labelled, disabled edit on the given row and stores it in the member passed by
    // reference. AtualizaDetalhe fills these edits; the user cannot type in them.
    const auto campoDetalhe = [aba, campos](int linha, const QString& rotulo, QLineEdit*& edit) {
        campos->addWidget(new QLabel(rotulo, aba), linha, 0);
        edit = new QLineEdit(aba);
        edit->setEnabled(false);
        campos->addWidget(edit, linha, 1);
    };
    campoDetalhe(0, tr("Módulo:"), edtMODULO);
    campoDetalhe(1, tr("Configuração:"), edtconfiguracao);
    campoDetalhe(2, tr("Tipo:"), edttIPO);
    chkDETALHADO = new QCheckBox(tr("Detalhado"), aba);
    chkDETALHADO->setEnabled(false);
    campos->addWidget(chkDETALHADO, 3, 1);
    detalhe->addLayout(campos, 1);
    auto* direita = new QVBoxLayout;
    mmo1 = new QPlainTextEdit(aba);
    mmo1->setReadOnly(true);
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmo1->setMaximumHeight(90);
    direita->addWidget(mmo1);
    btnVisualizar = new QPushButton(tr("Visualizar XML/SQL Completo"), aba);
    direita->addWidget(btnVisualizar);
    detalhe->addLayout(direita, 2);
    layout->addLayout(detalhe);

    QHeaderView* cabecalho = gdrMonitor->horizontalHeader();
    connect(cxgrdMonitor, &FilterRowGrid::filterChanged, this, &TfrmPesquisaLog::GradeFiltrada);
    connect(cxgrdMonitor, &FilterRowGrid::filterEditsPlaced, this, &TfrmPesquisaLog::AlinhaTotal);
    connect(cabecalho, &QHeaderView::customContextMenuRequested, this, &TfrmPesquisaLog::MenuColunas);
    // Bound to the selection model the view has now. LigaGrade exchanges the source below dtsLog
    // and not the view's model, so this connection survives from one result to the next; setting
    // another model on the view would lose it.
    connect(gdrMonitor->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { AtualizaDetalhe(); });
    connect(btnVisualizar, &QPushButton::clicked, this, &TfrmPesquisaLog::btnVisualizarClick);
    return aba;
}

// The number returned serves both as a field index in FcdsLog and as a logical column of the grid,
// since the grid model keeps the dataset's column numbers. It is -1 without a result or for an
// unknown field, and callers test for that.
int TfrmPesquisaLog::ColunaOrigem(const QString& campo) const
{
    return FcdsLog ? FcdsLog->fieldIndex(campo) : -1;
}

bool TfrmPesquisaLog::ColunaVisivel(const QString& campo) const
{
    const int origem = ColunaOrigem(campo);
    return origem >= 0 && !gdrMonitor->isColumnHidden(origem);
}

void TfrmPesquisaLog::SetColunaVisivel(const QString& campo, bool visivel)
{
    const int origem = ColunaOrigem(campo);
    if (origem >= 0)
        gdrMonitor->setColumnHidden(origem, !visivel);
    // Hiding or showing a column shifts those after it, so the filter edits have to be put over
    // their columns again.
    cxgrdMonitor->placeFilterEdits();
}

void TfrmPesquisaLog::MenuColunas(const QPoint& ponto)
{
    if (!FcdsLog)
        return;
    QMenu menu(this);
    for (const auto& coluna : ColunasGrade()) {
        const QString campo = QString::fromUtf8(coluna.campo);
        QAction* acao = menu.addAction(TituloColuna({coluna.campo, coluna.titulo, coluna.visivel}));
        acao->setCheckable(true);
        acao->setChecked(ColunaVisivel(campo));
        // Connected after setChecked, so giving the entry its initial mark does not already toggle
        // the column. The field name is captured by value because the slot runs later, inside
        // exec.
        connect(acao, &QAction::toggled, this, [this, campo](bool marcado) { SetColunaVisivel(campo, marcado); });
    }
    menu.exec(gdrMonitor->horizontalHeader()->mapToGlobal(ponto));
}

void TfrmPesquisaLog::AlinhaTotal()
{
    const int processo = ColunaOrigem(QStringLiteral("PROCESSO"));
    // The position turns negative once the grid is scrolled sideways past the column, for example
    // -150, and the indent then stays at 0 so the footer keeps to the left edge.
    if (processo >= 0)
        lblTotal->setIndent(std::max(0, gdrMonitor->horizontalHeader()->sectionViewportPosition(processo)));
}

void TfrmPesquisaLog::GradeFiltrada()
{
    // The grid filtered its rows keeping the user's place and a current row; the footer and
    // the detail panel follow.
    AtualizaTotal();
    AtualizaDetalhe();
}

// The texts are cleared through the grid, which reports the change by itself, so footer and panel
// follow through GradeFiltrada.
void TfrmPesquisaLog::LimpaFiltroGrade()
{
    cxgrdMonitor->clearFilterTexts();
}

void TfrmPesquisaLog::AtualizaTotal()
{
    // The footer counts the rows that have a PROCESSO among those the filter row lets through.
    int total = 0;
    const int processo = ColunaOrigem(QStringLiteral("PROCESSO"));
    if (FcdsLog && processo >= 0) {
        const int linhas = dtsLog->rowCount();
        // With equal counts no row is filtered out, and the rows can be read straight from the
        // dataset: a sort changes their order but not how many have a PROCESSO. With 40 of 500
        // rows let through, each one has to be mapped back to its source row.
        const bool filtrado = linhas != FcdsLog->recordCount();
        for (int linha = 0; linha < linhas; ++linha) {
            const int origem = filtrado ? dtsLog->mapToSource(dtsLog->index(linha, processo)).row() : linha;
            if (!FcdsLog->value(origem, processo).isNull())
                ++total;
        }
    }
    // Without a result the footer shows no number, which sets it apart from a filter that lets
    // nothing through and shows "Total: 0".
    lblTotal->setText(FcdsLog ? tr("Total: %1").arg(total) : tr("Total:"));
}

// Binds the grid to a dataset, or frees it with null. A dataset passed in must already be FcdsLog
// and filled, because the footer and the detail panel refreshed at the end read FcdsLog and not
// the argument. With null, the call has to come before FcdsLog is destroyed.
void TfrmPesquisaLog::LigaGrade(ClientDataSet* cds)
{
    // A new result comes in its own order, the newest run first.
    gdrMonitor->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Column -1 is Qt's way to ask for the source order. It is set before the new model arrives,
    // so the new rows are not first sorted by the previous result's column.
    dtsLog->sort(-1);
    dtsLog->setSourceModel(cds);
    // A grid column whose field the result lacks gets -1, which leaves its edit without a column
    // to stand over.
    for (qsizetype i = 0; i < ColunasGrade().size(); ++i)
        cxgrdMonitor->setFilterColumn(int(i), cds ? cds->fieldIndex(QString::fromUtf8(ColunasGrade().at(i).campo)) : -1);
    if (!cds) {
        cxgrdMonitor->placeFilterEdits();
        return;
    }
    QHeaderView* cabecalho = gdrMonitor->horizontalHeader();
    // Hiding everything first means that a field named by no grid column stays out of sight; the
    // next loop reveals those marked as visible.
    for (int c = 0; c < cds->fieldCount(); ++c)
        gdrMonitor->setColumnHidden(c, true);
    int posicao = 0;
    for (const auto& coluna : ColunasGrade()) {
        const int origem = cds->fieldIndex(QString::fromUtf8(coluna.campo));
        if (origem < 0)
            continue;
        gdrMonitor->setColumnHidden(origem, !coluna.visivel);
        // Moves each found column to the next place from the left. The counter grows for found
        // fields alone, so a missing one leaves no gap: if the first two found are logical columns
        // 4 and 2, they end at positions 0 and 1.
        cabecalho->moveSection(cabecalho->visualIndex(origem), posicao++);
    }
    // Fit the columns to their contents, up to a width that leaves the other columns in view
    // (the detail panel shows a long text whole); the columns with a width of their own keep it.
    gdrMonitor->resizeColumnsToContents();
    for (const auto& coluna : ColunasGrade()) {
        const int origem = cds->fieldIndex(QString::fromUtf8(coluna.campo));
        if (origem < 0)
            continue;
        // A hidden column reports a width of 0, so nothing can be fitted; it is given its own
        // width now and has it when the column menu shows it.
        if (coluna.largura > 0 && !coluna.visivel) {
            gdrMonitor->setColumnWidth(origem, coluna.largura);
            continue;
        }
        // With an own width of 120, contents of 500 give min(500, 320) = 320, and contents of 60
        // are raised to 120 on the next line. An own width of 403 is above the limit and becomes
        // both bounds, so such a column ends at 403 whatever it holds. With 0, contents of 80 give
        // 80 and of 700 give 320.
        const int ajustada = std::min(gdrMonitor->columnWidth(origem), std::max(coluna.largura, kLarguraAjustadaMaxima));
        gdrMonitor->setColumnWidth(origem, std::max(coluna.largura, ajustada));
    }
    // Making a row current fills the detail panel through the selection signal. The explicit
    // refresh below covers a result whose rows give no such signal.
    if (dtsLog->rowCount() > 0)
        gdrMonitor->setCurrentIndex(dtsLog->index(0, cds->fieldIndex(QStringLiteral("PROCESSO"))));
    AtualizaTotal();
    cxgrdMonitor->placeFilterEdits();
    AtualizaDetalhe();
}

// Builds a rectangle from the selection: a caption line, then a line per row with a selected cell.
// A column takes part when it is shown and has a selected cell in some row; cells of the rectangle
// that are not selected come out empty, so the values stay under their captions.
QString TfrmPesquisaLog::TextoDaSelecao() const
{
    const QModelIndexList selecionadas = gdrMonitor->selectionModel()->selectedIndexes();
    if (selecionadas.isEmpty())
        return {};
    // The rows and the shown columns that hold a selected cell, in the order the grid shows them.
    QHeaderView* cabecalho = gdrMonitor->horizontalHeader();
    // The maps serve for their ordering and for dropping duplicates: selectedIndexes gives the
    // cells in no set order, and a row or column turns up once per selected cell.
    std::map<int, int> linhas;   // row -> itself (in order)
    std::map<int, int> colunas;  // visual position -> column
    QSet<quint64> marcadas;
    for (const QModelIndex& i : selecionadas) {
        if (gdrMonitor->isColumnHidden(i.column()))
            continue;
        linhas[i.row()] = i.row();
        colunas[cabecalho->visualIndex(i.column())] = i.column();
        // Row and column share one key, the row in the upper 32 bits: row 2, column 3 gives 2 *
        // 4294967296 + 3 = 8589934595. The second loop builds the key the same way to look cells
        // up.
        marcadas.insert((quint64(quint32(i.row())) << 32) | quint32(i.column()));
    }
    // A tab or line break inside a value would open a new cell or row when pasted. The pair CR LF
    // is replaced before the single characters, so that one line break becomes one space and not
    // two.
    const auto celula = [](QString texto) {
        texto.replace(QLatin1Char('\t'), QLatin1Char(' '));
        texto.replace(QLatin1String("\r\n"), QLatin1String(" "));
        texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
        texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return texto;
    };
    QStringList titulos;
    for (const auto& [visual, coluna] : colunas)
        titulos << celula(dtsLog->headerData(coluna, Qt::Horizontal).toString());
    QString texto = titulos.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const auto& [linha, mesma] : linhas) {
        QStringList celulas;
        for (const auto& [visual, coluna] : colunas)
            celulas << (marcadas.contains((quint64(quint32(linha)) << 32) | quint32(coluna))
                            ? celula(dtsLog->index(linha, coluna).data().toString())
                            : QString());
        texto += celulas.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return texto;
}

// Fills the panel from the current grid row, or empties it when there is no result or no current
// row. Calling it again is harmless, and the methods that change the result do so directly because
// a model reset need not signal a change of row.
void TfrmPesquisaLog::AtualizaDetalhe()
{
    const QModelIndex atual = gdrMonitor->currentIndex();
    if (!FcdsLog || !atual.isValid()) {
        for (QLineEdit* e : {edtMODULO, edtconfiguracao, edttIPO})
            e->clear();
        chkDETALHADO->setChecked(false);
        mmo1->clear();
        return;
    }
    const int linha = dtsLog->mapToSource(atual).row();
    // Takes the dataset's own cursor along to the row the user is on; the reads below go by row
    // index and do not depend on it.
    FcdsLog->setRecNo(linha);
    edtMODULO->setText(textoDoCampo(*FcdsLog, linha, QStringLiteral("MODULO")));
    edtconfiguracao->setText(textoDoCampo(*FcdsLog, linha, QStringLiteral("CONFIGURACAO")));
    // The panel shows the word for the kind in the user's language, while btnVisualizarClick hands
    // on the stored value. The two must not be mixed up.
    edttIPO->setText(palavraMostrada(textoDoCampo(*FcdsLog, linha, QStringLiteral("TIPO"))));
    chkDETALHADO->setChecked(textoDoCampo(*FcdsLog, linha, QStringLiteral("DETALHADO")) == QLatin1String("S"));
    mmo1->setPlainText(textoDoCampo(*FcdsLog, linha, QStringLiteral("COMANDO")));
}

void TfrmPesquisaLog::Mensagem(QMessageBox::Icon icone, const QString& texto)
{
    // With an empty hook the message is dropped silently.
    if (FMensageiro)
        FMensageiro(icone, texto);
}

// Returns the texts in list order, and an empty list when nothing is marked.
QStringList TfrmPesquisaLog::Marcados(const QListWidget* lista) const
{
    QStringList marcados;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked)
            marcados << lista->item(i)->text();
    return marcados;
}

// Takes a copy of all the criteria at one moment, so a running search is not affected by later
// changes to the controls. The record limit stays a text here; LimiteRegistros turns it into a
// number.
TFiltroPesquisa TfrmPesquisaLog::Filtro() const
{
    TFiltroPesquisa filtro;
    filtro.Modulos = Marcados(cbbModulos);
    filtro.Processos = Marcados(cbbProcessos);
    filtro.Configuracoes = Marcados(cbbConfiguracao);
    filtro.DataIni = cxdtdtDtaIni->Valor();
    filtro.DataFim = cxdtdtDtaFim->Valor();
    filtro.TipoLog = grpLogs->checkedId();
    filtro.Erro = chkErro->isChecked();
    filtro.Normal = chkNormal->isChecked();
    filtro.Sql = chkSQL->isChecked();
    filtro.Xml = chkXML->isChecked();
    filtro.Mensagem = edtMensagem->text();
    filtro.Literal = chkLiteral->isChecked();
    filtro.EmTextos = chkEmTextos->isChecked();
    filtro.QtdRegistros = edtQtdRegistros->Text();
    // The host's own restriction travels apart from the user's marks, as a list split at
    // semicolons: "A;B" gives two modules. With no text the filter's list is left as it was made.
    if (!sPbModulo.isEmpty())
        filtro.ModulosHost = SeparaLista(sPbModulo, QLatin1Char(';'));
    if (!sPbProcessos.isEmpty())
        filtro.ProcessosHost = SeparaLista(sPbProcessos, QLatin1Char(';'));
    return filtro;
}

// The data module's connection has the first word on the kind of database; the kind noted by
// AtribuiConexao counts when that one is blank or there is no data module.
QString TfrmPesquisaLog::TipoConexao() const
{
    TdmSentinela* dm = dmSentinela();
    if (dm && !RetiraBrancos(dm->ConexaoDB().Tipo()).isEmpty())
        return dm->ConexaoDB().Tipo();
    return FTipoConexaoHost;
}

// Reads sPbTecnologia and rPbRemoteServer, so both must be set before this call. With a direct
// connection, a null argument leaves the data module connected as it is. Throws without a data
// module.
void TfrmPesquisaLog::AtribuiConexao(QSqlDatabase* conexao)
{
    TdmSentinela* dm = dmSentinela();
    if (!dm)
        throw Db::DbError(tr("Nenhum módulo de dados ativo"));
    if (sPbTecnologia != QLatin1String("DATASNAP")) {
        if (conexao) {
            dm->AtribuiConexao(*conexao);
            FTipoConexaoHost = Db::driverName(*conexao);
        }
        return;
    }
    // Through the application server the database's kind is not known here: a record limit
    // is then applied while copying.
    FTipoConexaoHost.clear();
    // findChildren also descends into nested children, so the datasets below the data module,
    // cdsAux among them, all fetch through the server from here on. A later search sees that
    // server and runs in place instead of on a thread.
    for (ClientDataSet* cds : dm->findChildren<ClientDataSet*>())
        cds->setRemoteServer(rPbRemoteServer);
}

namespace {

// The connection the search can copy for a thread of its own: the data module's in-process
// one, open, on a database another connection can reach (not an SQLite database in memory).
// Null for the application server's technology.
const Db::SqlDataSet* conexaoCopiavel(TdmSentinela& dm)
{
    // Callers rely on this: a connection returned from here means that cdsAux has no server of its
    // own.
    if (dm.cdsAux().remoteServer())
        return nullptr;
    const Db::SqlDataSet* sds = dm.dspAux().dataSet();
    if (!sds || !sds->database().isOpen())
        return nullptr;
    // An in-memory database belongs to the connection that opened it, so a second connection would
    // find it without the log's tables. The prefix test also catches names with options after
    // "file::memory:".
    const QString banco = sds->database().databaseName();
    if (banco.isEmpty() || banco == QLatin1String(":memory:") || banco.startsWith(QLatin1String("file::memory:")))
        return nullptr;
    return sds;
}

// While it lives, mouse and keyboard input meant for a window is dropped (and so never replayed
// when the window's work ends); what is not input still runs.
class EntradaIgnorada : public QObject {
public:
    // Installed on the application, the filter sees events for its objects before they do, so the
    // child controls of the window are covered without a filter on each.
    explicit EntradaIgnorada(QWidget* janela) : FJanela(janela) { qApp->installEventFilter(this); }
    ~EntradaIgnorada() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The test is on the top-level window, so a control inside the dialog counts as the
        // dialog. A message box above it is a window of its own and still takes clicks and keys.
        if (objeto->isWidgetType() && static_cast<QWidget*>(objeto)->window() == FJanela) {
            switch (evento->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Close:
                // Returning true ends the event here. Paint, timer and queued events fall to the
                // default branch and go on.
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    QWidget* FJanela;
};

}  // namespace

// Searches in four steps: check the criteria, fetch into cdsAux, copy into a new FcdsLog, bind the
// grid. Fetching takes the threaded path when the connection can be copied, and otherwise runs in
// place. The early returns before the first row keep the previous result usable.
void TfrmPesquisaLog::btnBuscaClick()
{
    // The wait and the repaints during copying both run events, so a second call can arrive while
    // this one is still on the stack.
    if (FBuscando)
        return;
    btnImprimir->setEnabled(false);
    btnExportarCsv->setEnabled(false);
    FBuscando = true;
    // Restores the state on all ways out, early returns and exceptions included. It is declared
    // outside the try block and so ends after the handler: while an error message is open, the
    // dialog still counts as searching and cannot be closed.
    struct Libera {
        TfrmPesquisaLog& janela;
        ~Libera()
        {
            janela.FBuscando = false;
            // Whatever result is on screen can be printed and exported, the previous one too.
            janela.btnImprimir->setEnabled(bool(janela.FcdsLog));
            janela.btnExportarCsv->setEnabled(bool(janela.FcdsLog));
        }
    } libera{*this};
    try {
        TdmSentinela* dm = dmSentinela();
        if (!dm)
            throw Db::DbError(tr("Nenhum módulo de dados ativo"));
        ClientDataSet& cdsAux = dm->cdsAux();
        // The rows in cdsAux are needed until they are copied; closing it at the end of the try
        // block frees that second set of rows.
        FechaAoSair fecha{cdsAux};
        const TFiltroPesquisa filtro = Filtro();
        const int limite = LimiteRegistros(filtro.QtdRegistros);
        // Compared only when both ends are given, so a period open at one side passes, and so does
        // one whose ends are equal.
        if (TemDataHora(filtro.DataIni) && TemDataHora(filtro.DataFim) && filtro.DataFim < filtro.DataIni) {
            Mensagem(QMessageBox::Warning, tr("O fim do período (%1) é anterior ao seu início (%2).")
                                               .arg(filtro.DataFim.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                                    filtro.DataIni.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
            return;
        }
        // The previous result goes once the new one is known to have rows, before they fill
        // cdsAux, so that the grid and cdsAux never hold both; a statement that fails, finds
        // nothing or is cancelled leaves it in the grid.
        bool liberado = false;
        // The grid lets go first, then the filter texts are cleared while there are no rows to
        // filter again, and then the dataset is destroyed. The flag tells the code below that this
        // has been done.
        const auto liberaAnterior = [this, &liberado] {
            LigaGrade(nullptr);
            LimpaFiltroGrade();  // a new result is shown whole
            FcdsLog.reset();
            AtualizaTotal();
            AtualizaDetalhe();
            liberado = true;
        };
        if (const Db::SqlDataSet* conexao = conexaoCopiavel(*dm)) {
            // The statement on a thread and a connection of its own, the window waiting with
            // progress and "Cancelar".
            PesquisaEmSegundoPlano pesquisa(conexao->database(), filtro, TipoConexao());
            EsperaComProgresso espera(
                this,
                [&pesquisa] {
                    return tr("Pesquisando... %1 linhas lidas").arg(QLocale().toString(pesquisa.Linhas()));
                },
                [&pesquisa] { pesquisa.Cancela(); });
            // Connected before the start so that a very quick end is not missed. Being queued, the
            // signal is handled in the window's thread, and one sent before Espera begins waits in
            // the event queue until then.
            connect(&pesquisa, &PesquisaEmSegundoPlano::Terminada, &espera, &EsperaComProgresso::Termina,
                    Qt::QueuedConnection);
            pesquisa.Inicia();
            espera.Espera();
            // Looked at first, so a cancelled search ends without a message even if stopping the
            // statement also left an error.
            if (pesquisa.Cancelada())
                return;
            if (pesquisa.SemMemoria()) {
                Mensagem(QMessageBox::Warning, AvisoDeMemoria());
                return;
            }
            if (!pesquisa.Erro().isEmpty())
                throw Db::DbError(pesquisa.Erro());
            Db::DataPacket pacote = pesquisa.TomaResultado();
            if (pacote.rowCount() == 0) {
                Mensagem(QMessageBox::Warning, tr("Nenhum registro encontrado para os filtros utilizados."));
                return;
            }
            liberaAnterior();
            // The rows reach cdsAux as a server's packet would.
            struct Entrega : Db::RemoteServer {
                Db::DataPacket pacote;
                Db::DataPacket runProviderCommand(const QString&, const QString&, const QList<Db::CommandParam>&) override
                {
                    // Moves the packet out, so this server can answer a single request; the
                    // command and its parameters are ignored because the rows are already here.
                    return std::move(pacote);
                }
            } entrega;
            entrega.pacote = std::move(pacote);
            cdsAux.close();
            cdsAux.setRemoteServer(&entrega);
            // Declared after the server it detaches, and so destroyed before it: cdsAux holds no
            // pointer to a dead object even if open throws. Null is also the state before the
            // search, as conexaoCopiavel gives no connection when cdsAux has a server.
            struct Desliga {
                ClientDataSet& cds;
                ~Desliga() { cds.setRemoteServer(nullptr); }
            } desliga{cdsAux};
            cdsAux.open();
        } else {
            CursorEspera cursor;
            // The hook set below refers to local variables of this call. Removing it in a
            // destructor keeps the provider from calling it after they are gone, also when the
            // statement throws.
            struct SemAviso {
                Db::DataSetProvider& provedor;
                ~SemAviso() { provedor.setOnFirstRow({}); }
            } semAviso{dm->dspAux()};
            dm->dspAux().setOnFirstRow(liberaAnterior);
            try {
                // The hook runs inside this call once a first row arrives. A failure before that
                // leaves the old result in the grid; after it the old result is already gone, and
                // the buttons end up disabled because FcdsLog is null.
                AbrePesquisa(cdsAux, filtro, TipoConexao());
            } catch (const std::bad_alloc&) {
                // The fetch itself ran out of memory: the same advice as a copy that does.
                cdsAux.close();
                Mensagem(QMessageBox::Warning, AvisoDeMemoria());
                return;
            }
            dm->dspAux().setOnFirstRow({});
            if (cdsAux.isEmpty()) {
                Mensagem(QMessageBox::Warning, tr("Nenhum registro encontrado para os filtros utilizados."));
                return;
            }
        }
        CursorEspera cursor;
        // If the hook did not run, the grid is still bound to the old dataset, which the
        // assignment below would destroy under it.
        if (!liberado)
            liberaAnterior();
        FcdsLog = CriaCdsLog(cdsAux);
        // Long copies let the window repaint now and then; clicks and keys meanwhile are
        // dropped, not kept for when the rows are shown.
        EntradaIgnorada semEntrada(this);
        QElapsedTimer relogio;
        relogio.start();
        const QString aviso = CopiaResultado(
            cdsAux, *FcdsLog,
            [&relogio] {
                // Pumping events costs time, so it happens at most about ten times a second: a
                // call at 40 ms does nothing, one at 120 ms repaints and starts the clock again
                // from 0.
                if (relogio.elapsed() >= 100) {
                    QCoreApplication::processEvents();
                    relogio.restart();
                }
            },
            limite);
        // The warning does not end the search; the rows that were copied are shown after it.
        if (!aviso.isEmpty())
            Mensagem(QMessageBox::Warning, aviso);
        // Bound after the copy is complete, so the view does not have to follow each inserted row
        // and the column widths are fitted to the full contents.
        LigaGrade(FcdsLog.get());
        pgcPesquisa->setCurrentWidget(tabResultado);
    } catch (const std::exception& erro) {
        Mensagem(QMessageBox::Critical, errorMessage(erro));
    }
}

// Clears the criteria and leaves the result alone. The reload at the end is needed because
// unmarking modules in code causes no loss of focus, and the process and configuration lists would
// otherwise still follow the old marks.
void TfrmPesquisaLog::btnLimparClick()
{
    for (QListWidget* lista : {cbbModulos, cbbProcessos, cbbConfiguracao})
        for (int i = 0; i < lista->count(); ++i)
            lista->item(i)->setCheckState(Qt::Unchecked);
    cxdtdtDtaIni->Limpa();
    cxdtdtDtaFim->Limpa();
    // An exclusive group refuses to uncheck its checked button, so it is made non-exclusive for
    // the loop and exclusive again after it.
    grpLogs->setExclusive(false);
    for (QAbstractButton* b : grpLogs->buttons())
        b->setChecked(false);
    grpLogs->setExclusive(true);
    for (QCheckBox* c : {chkErro, chkNormal, chkSQL, chkXML})
        c->setChecked(false);
    edtMensagem->clear();
    chkLiteral->setChecked(false);
    chkEmTextos->setChecked(false);
    edtQtdRegistros->clear();
    try {
        CarregaProcessos();
    } catch (const std::exception& erro) {
        Mensagem(QMessageBox::Critical, errorMessage(erro));
    }
}

void TfrmPesquisaLog::btnImprimirClick()
{
    if (!FcdsLog)
        return;
    try {
        FRelatorio->SetJanelaProgresso(this);
        // Lives until the report has been shown, as both calls below are made within its scope.
        // Preparing the report can use cdsAux through RestantesSql.
        ResultadoImpresso fonte(*FcdsLog);
        FRelatorio->Prepara(fonte, chkImplimeSQL->isChecked());
        if (FMostraRelatorio)
            FMostraRelatorio(*FRelatorio);
    } catch (const std::exception& erro) {
        Mensagem(QMessageBox::Critical, errorMessage(erro));
    }
}

void TfrmPesquisaLog::btnExportarCsvClick()
{
    if (!FcdsLog)
        return;
    // The hook, when set, stands in for the file dialog. From either one an empty path means that
    // the user gave up, and nothing is written.
    const QString caminho =
        FEscolheArquivoCsv ? FEscolheArquivoCsv()
                           : QFileDialog::getSaveFileName(this, tr("Exportar CSV"),
                                                          QDir::home().filePath(tr("pesquisa-log.csv")),
                                                          tr("Arquivos CSV (*.csv)"));
    if (caminho.isEmpty())
        return;
    CursorEspera espera;
    // Past a second a progress dialog shows, and its button stops the export.
    QProgressDialog progresso(tr("Exportando as linhas da grade..."), tr("Cancelar"), 0, 0, this);
    progresso.setWindowTitle(tr("Exportar CSV"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(1000);
    const QString motivo = Csv::exportView(*gdrMonitor, caminho, {}, [&progresso](int gravadas, int total) {
        progresso.setMaximum(total);
        // For a modal dialog setValue also processes events, and this is what lets a click on the
        // button be noticed before the next line asks about it.
        progresso.setValue(gravadas);
        return !progresso.wasCanceled();
    });
    // Hides the dialog before a message about the export can appear.
    progresso.reset();
    if (!motivo.isEmpty())
        Mensagem(QMessageBox::Warning, motivo);
}

void TfrmPesquisaLog::btnVisualizarClick()
{
    // The row the grid shows as current: printing walks cdsLog and leaves its cursor elsewhere.
    const QModelIndex atual = gdrMonitor->currentIndex();
    if (!FcdsLog || !atual.isValid())
        return;
    const int linha = dtsLog->mapToSource(atual).row();
    const auto inteiro = [this, linha](const char* campo) {
        const int f = FcdsLog->fieldIndex(QLatin1String(campo));
        const QVariant v = f < 0 ? QVariant() : FcdsLog->value(linha, f);
        // A missing field and a null value both become 0, so the viewer gets a number in either
        // case.
        return v.isNull() ? 0 : v.toInt();
    };
    const QString tipo = textoDoCampo(*FcdsLog, linha, QStringLiteral("TIPO"));
    const int processo = inteiro("PROCESSO");
    const int sequencia = inteiro("SEQUENCIA");
    try {
        if (FVisualizador)
            FVisualizador(tipo, processo, sequencia);
    } catch (const std::exception& erro) {
        Mensagem(QMessageBox::Critical, errorMessage(erro));
    }
}

void TfrmPesquisaLog::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading again then would throw away the user's marks.
    if (!evento->spontaneous()) {
        if (const QWidget* principal = parentWidget() ? parentWidget()->window() : nullptr)
            move(principal->geometry().center() - rect().center());
        else if (const QScreen* tela = screen())
            move(tela->availableGeometry().center() - rect().center());
        FormShow();
    }
}

// Loads the lists afresh on every showing: the pairs of module and process go into FcdsProcessos,
// the module list is filled from them, and CarregaProcessos builds the two other lists. An error
// is reported and the dialog still opens on the criteria tab with what was loaded.
void TfrmPesquisaLog::FormShow()
{
    pgcPesquisa->setTabVisible(pgcPesquisa->indexOf(tabRelatorio), false);
    const QStringList modulosHost = sPbModulo.isEmpty() ? QStringList() : SeparaLista(sPbModulo, QLatin1Char(';'));

    FcdsProcessos = std::make_unique<ClientDataSet>();
    FcdsProcessos->setObjectName(QStringLiteral("cdsProcessos"));
    FcdsProcessos->addFieldDef(QStringLiteral("MODULO"), QMetaType::QString, 100);
    FcdsProcessos->addFieldDef(QStringLiteral("DESCRICAO"), QMetaType::QString, 255);
    FcdsProcessos->createDataSet();
    FcdsProcessos->setLogChanges(false);
    FcdsProcessos->emptyDataSet();
    cbbModulos->clear();

    try {
        TdmSentinela* dm = dmSentinela();
        if (!dm)
            throw Db::DbError(tr("Nenhum módulo de dados ativo"));
        if (dm->ConexaoDB().Conectado())
            dm->ConexaoDB().Fechar();
        ClientDataSet& cdsAux = dm->cdsAux();
        cdsAux.close();
        cdsAux.setCommandText(ComandoListaProcessos(modulosHost));
        cdsAux.open();
        QString anterior;
        bool primeiro = true;
        for (int linha = 0; linha < cdsAux.recordCount(); ++linha) {
            const QString modulo = textoDoCampo(cdsAux, linha, QStringLiteral("MODULO"));
            FcdsProcessos->insert();
            FcdsProcessos->setFieldValue(0, modulo);
            FcdsProcessos->setFieldValue(1, textoDoCampo(cdsAux, linha, QStringLiteral("DESCRICAO")));
            FcdsProcessos->post();
            // Lists a module when it differs from the row before, which relies on the rows of one
            // module coming together: A, A, B gives two entries. The flag for the first row is
            // needed because the comparison text starts empty and a first module with an empty
            // name would otherwise be skipped.
            if (primeiro || modulo != anterior) {
                auto* item = new QListWidgetItem(modulo, cbbModulos);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            anterior = modulo;
            primeiro = false;
        }
        // Called after the loop has finished with cdsAux, because loading the configurations
        // closes it and gives it another statement.
        CarregaProcessos();
    } catch (const std::exception& erro) {
        Mensagem(QMessageBox::Critical, errorMessage(erro));
    }
    pgcPesquisa->setCurrentWidget(tabConsulta);
}

// Rebuilds the process list from the pairs in memory, without a query, and then the configuration
// list, which depends on the processes. Marks in both lists are lost. Errors of the configuration
// query reach the caller.
void TfrmPesquisaLog::CarregaProcessos()
{
    cbbProcessos->clear();
    const QStringList host = sPbProcessos.isEmpty() ? QStringList() : SeparaLista(sPbProcessos, QLatin1Char(';'));
    if (FcdsProcessos)
        for (const QString& descricao : ItensProcessos(*FcdsProcessos, Marcados(cbbModulos), host)) {
            auto* item = new QListWidgetItem(descricao, cbbProcessos);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    CarregaConfiguracoes();
}

void TfrmPesquisaLog::CarregaConfiguracoes()
{
    cbbConfiguracao->clear();
    TdmSentinela* dm = dmSentinela();
    if (!dm)
        throw Db::DbError(tr("Nenhum módulo de dados ativo"));
    ClientDataSet& cdsAux = dm->cdsAux();
    cdsAux.close();
    const QStringList modulosHost = sPbModulo.isEmpty() ? QStringList() : SeparaLista(sPbModulo, QLatin1Char(';'));
    const QStringList processosHost =
        sPbProcessos.isEmpty() ? QStringList() : SeparaLista(sPbProcessos, QLatin1Char(';'));
    // Built from the marks as they stand now, so the process list must be up to date before this
    // runs; right after CarregaProcessos it has no marks.
    cdsAux.setCommandText(
        ComandoListaConfiguracoes(Marcados(cbbModulos), Marcados(cbbProcessos), modulosHost, processosHost));
    cdsAux.open();
    for (int linha = 0; linha < cdsAux.recordCount(); ++linha) {
        auto* item = new QListWidgetItem(Db::displayText(cdsAux.value(linha, 0)), cbbConfiguracao);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Acts on the loss of focus and then lets the event go on to the list, which still needs it for
// its own painting. Exceptions are caught here because they must not travel through Qt's event
// loop.
bool TfrmPesquisaLog::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusOut && (objeto == cbbModulos || objeto == cbbProcessos)) {
        // Leaving the list for another control of the window; a pop-up or another window
        // taking the focus is no exit.
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason) {
            try {
                if (objeto == cbbModulos)
                    CarregaProcessos();  // cbbModulosExit
                else
                    CarregaConfiguracoes();  // cbbProcessosExit
            } catch (const std::exception& erro) {
                Mensagem(QMessageBox::Critical, errorMessage(erro));
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmPesquisaLog::closeEvent(QCloseEvent* evento)
{
    // Stops the title bar's close button while a search is using the dialog's members. Without
    // this the window could close during a wait that has yet to return into btnBuscaClick.
    if (FBuscando) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

// The Esc key, the exit button and an accepted close event meet here, so the cleanup sits in one
// place. During a search the request is dropped and the dialog stays open.
void TfrmPesquisaLog::done(int resultado)
{
    if (FBuscando)
        return;
    FormClose();
    QDialog::done(resultado);
}

void TfrmPesquisaLog::FormClose()
{
    // Detaches the grid while the dataset still exists; the resets follow. The refreshes come last
    // because they read FcdsLog and must find it null to show an empty panel and footer. A later
    // showing builds FcdsProcessos again in FormShow.
    LigaGrade(nullptr);
    FcdsLog.reset();
    FcdsProcessos.reset();
    btnImprimir->setEnabled(false);
    btnExportarCsv->setEnabled(false);
    AtualizaDetalhe();
    AtualizaTotal();
}

}  // namespace Sentinela
