#include "monitor.h"

#include "ConfigConexao.h"
#include "ConfiguracaoMonitor.h"
#include "DbAccess.h"
#include "ErrorBox.h"
#include "ONDSchema.h"
#include "Textos.h"
#include "ViewText.h"
#include "udmSentinela.h"
#include "PesquisaLog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace Sentinela {

namespace {

TfrmMonitor::AbrePesquisaLog& abrePesquisaLog()
{
    static TfrmMonitor::AbrePesquisaLog opener;
    return opener;
}

// The busy cursor for long work.
struct CursorOcupado {
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;
};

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

// ----- TfrmMonitor -----------------------------------------------------------------------

void TfrmMonitor::setAbrePesquisaLog(AbrePesquisaLog opener)
{
    abrePesquisaLog() = std::move(opener);
}

TfrmMonitor::TfrmMonitor(QWidget* parent) : QDialog(parent)
{
    CriaControles();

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
    FdmSentinela->setAviso([](const QString& texto) {
        showError(nullptr, texto, QMessageBox::Warning);
    });
    setDmSentinela(FdmSentinela.get());
    connect(FdmSentinela.get(), &TdmSentinela::AtualizacaoPronta, this, &TfrmMonitor::atualizacaoChegou);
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
    if (FdmSentinela)
        FdmSentinela->disconnect(this);
    if (dmSentinela() == FdmSentinela.get())
        setDmSentinela(nullptr);
    FdmSentinela.reset();
}

bool TfrmMonitor::atualizando() const
{
    return FdmSentinela && FdmSentinela->AtualizacaoEmAndamento();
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
        erro = errorMessage(error);
    } catch (...) {
        erro = tr("Erro desconhecido.");
    }
    showError(this, erro);
}

int TfrmMonitor::tipoLogSelecionado() const
{
    return rgblogItens->checkedId();
}

void TfrmMonitor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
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
        pedeAtualizacao(Origem::Abertura);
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
    if (FdmSentinela)
        FdmSentinela->disconnect(this);
    if (dmSentinela() == FdmSentinela.get())
        setDmSentinela(nullptr);
    FdmSentinela.reset();
}

void TfrmMonitor::CarregaModulos()
{
    CursorOcupado ocupado;
    for (const QString& modulo : FdmSentinela->ModulosDoLog())
        cbbModulos->appendItem(modulo);
    CarregaProcessos();
}

void TfrmMonitor::CarregaProcessos()
{
    CursorOcupado ocupado;
    cbbProcessos->clearItems();
    for (const QString& processo : FdmSentinela->ProcessosDoLog(MonitorUi::ListaMarcados(*cbbModulos)))
        cbbProcessos->appendItem(processo);
    CarregaConfiguracoes();
}

void TfrmMonitor::CarregaConfiguracoes()
{
    CursorOcupado ocupado;
    cbbConfiguracao->clearItems();
    const QStringList configuracoes = FdmSentinela->ConfiguracoesDoLog(MonitorUi::ListaMarcados(*cbbModulos),
                                                                       MonitorUi::ListaMarcados(*cbbProcessos));
    for (const QString& configuracao : configuracoes)
        cbbConfiguracao->appendItem(configuracao);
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
    pnltitulo->setText(tr(" Monitorando processamento do dia ") +
                       brasil.toString(QDate::currentDate(), QStringLiteral("dd/MM/yyyy")));
    if (!tmrIntervalo->isActive() && !pausado())
        tmrIntervalo->start();
    if (!buscar)
        return;
    FdmSentinela->IniciaAtualizacao(par);
}

void TfrmMonitor::pedeAtualizacao(Origem origem)
{
    if (!FdmSentinela)
        return;
    if (atualizando()) {
        // One refresh at a time: this one follows the one under way.
        FPendente = origem;
        return;
    }
    FOrigem = origem;
    QString erro;
    try {
        AtualizaLog();
        return;
    } catch (const std::exception& error) {
        erro = errorMessage(error);
    } catch (...) {
        erro = tr("Erro desconhecido.");
    }
    atualizacaoChegou(erro);
}

void TfrmMonitor::atualizacaoChegou(const QString& recebido)
{
    if (!FdmSentinela || FFechado)
        return;
    const Origem origem = FOrigem;
    QString erro = recebido;
    if (erro.isEmpty()) {
        // The grids are redrawn once, when the new rows are in.
        cxgrdMonitorCompleto->setUpdatesEnabled(false);
        cxgrdLogResumido->setUpdatesEnabled(false);
        try {
            if (conectado()) {
                atualizaMantendoPosicao();
                mostraAtualizado();
            } else {
                semConexao();
            }
        } catch (const std::exception& error) {
            erro = errorMessage(error);
        } catch (...) {
            erro = tr("Erro desconhecido.");
        }
        cxgrdMonitorCompleto->setUpdatesEnabled(true);
        cxgrdLogResumido->setUpdatesEnabled(true);
    }
    if (origem == Origem::Timer) {
        bLcProcessando = false;
        if (!tmrIntervalo->isActive() && !pausado())
            tmrIntervalo->start();
    }
    if (erro.isEmpty()) {
        if (origem == Origem::Timer)
            FErroTimerMostrado = false;
    } else {
        mostraFalha(erro);
        // A timed refresh that keeps failing is reported once, until one succeeds again; the
        // timer goes on meanwhile, and the status line keeps saying it fails.
        if (origem != Origem::Timer || !FErroTimerMostrado) {
            if (origem == Origem::Timer)
                FErroTimerMostrado = true;
            showError(this, erro);
        }
    }
    if (const std::optional<Origem> pendente = std::exchange(FPendente, std::nullopt); pendente && FdmSentinela)
        pedeAtualizacao(*pendente);
}

void TfrmMonitor::MostraPainelDoLog()
{
    pnlLogCompleto->setVisible(tipoLogSelecionado() == 0);
    pnlLogResumido->setVisible(pnlLogCompleto->isHidden());
    // The detail acts on the complete form only, also before the first click on the form.
    chkDetalhado->setEnabled(tipoLogSelecionado() == 0);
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

    FdmSentinela->AplicaAtualizacao();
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
    // A tick never starts while the one before (or a refresh the button asked for) runs.
    if (bLcProcessando || !FdmSentinela || atualizando())
        return;
    if (!conectado()) {
        AtualizaLog(false);
        MostraPainelDoLog();
        semConexao();
        return;
    }
    bLcProcessando = true;
    // AtualizaLog turns the timer on just before the query: the next tick stays due one
    // interval after the query began.
    pedeAtualizacao(Origem::Timer);
}

bool TfrmMonitor::pausado() const
{
    return btnPausa->isChecked();
}

void TfrmMonitor::btnPausaClick(bool pausar)
{
    btnPausa->setChecked(pausar);
    btnPausa->setText(pausar ? tr("Continuar") : tr("Pausar"));
    btnPausa->setIcon(style()->standardIcon(pausar ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    btnPausa->setToolTip(pausar ? tr("Retoma a atualização automática")
                                : tr("Suspende a atualização automática enquanto você lê o log"));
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
    lblAtualizacao->setText(tr("Sem conexão com o banco de dados"));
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
    QString texto = FHoraAtualizacao.isEmpty() ? QString() : tr("Atualizado às %1").arg(FHoraAtualizacao);
    if (pausado())
        texto = texto.isEmpty() ? tr("Pausado") : tr("Pausado · atualizado às %1").arg(FHoraAtualizacao);
    lblAtualizacao->setText(texto);
    lblAtualizacao->setStyleSheet(QString());
    lblAtualizacao->setToolTip(QString());
    mostraLinhas();
}

void TfrmMonitor::mostraFalha(const QString& erro)
{
    // The first line of the reason on the line itself, all of it in the tip.
    const QString primeira = erro.section(QLatin1Char('\n'), 0, 0).trimmed();
    lblAtualizacao->setText(tr("Falha na atualização às %1: %2")
                                .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), primeira));
    lblAtualizacao->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;"));
    lblAtualizacao->setToolTip(erro);
}

void TfrmMonitor::mostraLinhas()
{
    const FilterRowGrid* grade = gradeVisivel();
    const int mostradas = grade->filterModel()->rowCount();
    const int total = grade->filterModel()->sourceModel()->rowCount();
    if (mostradas == total)
        lblLinhas->setText((total == 1 ? tr("%1 linha") : tr("%1 linhas")).arg(total));
    else
        lblLinhas->setText((total == 1 ? tr("%1 de %2 linha") : tr("%1 de %2 linhas")).arg(mostradas).arg(total));
}

void TfrmMonitor::mostraConexao()
{
    if (!FdmSentinela) {
        lblConexao->clear();
        return;
    }
    const TBD& conexao = FdmSentinela->ConexaoDB();
    if (conexao.Tipo().isEmpty() && conexao.DataBase().isEmpty()) {
        lblConexao->setText(tr("Nenhuma conexão configurada"));
        return;
    }
    QString banco = conexao.DataBase();
    // Only the kinds that reach their server by Host name it (an SQLite file or a Firebird
    // database has its place in DataBase; a Host left from another kind's settings is none).
    const QString tipo = MaiusculasAscii(conexao.Tipo());
    const bool usaHost = tipo == QLatin1String("POSTGRESQL") || tipo == QLatin1String("SQL SERVER") ||
                         tipo == QLatin1String("INFORMIX");
    if (usaHost && !conexao.Host().isEmpty())
        banco = conexao.Host() + QStringLiteral(" / ") + banco;
    lblConexao->setText(conexao.Tipo() + QStringLiteral(" · ") + banco);
}

void TfrmMonitor::trIntervaloPropertiesChange()
{
    const int p = trIntervalo->value();
    if (p < 60)
        pnltempo->setText(tr("%1 seg").arg(p));
    else
        pnltempo->setText(tr("%1:%2 min ").arg(p / 60).arg(p % 60, 2, 10, QLatin1Char('0')));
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
        QString texto = tr("Sem conexão com o banco de dados.");
        if (!FdmSentinela->ConexaoDB().MensagemErro().isEmpty())
            texto += QStringLiteral("\r\n") + FdmSentinela->ConexaoDB().MensagemErro();
        showError(this, texto);
        return;
    }
    pedeAtualizacao(Origem::Botao);
}

void TfrmMonitor::btnConexaoClick()
{
    protegido([this] {
        // Which log the settings name: another one gets its own lists.
        const auto qualLog = [this] {
            const TBD& c = FdmSentinela->ConexaoDB();
            return QStringList{c.Tipo(), c.Host(), c.DataBase(), c.UserName()};
        };
        const QStringList antes = qualLog();
        {
            TfrmConfigConexao dialogo(this);
            dialogo.exec();
        }
        GravaConfiguracao();
        LeConfiguracao();
        mostraConexao();
        if (FMostrado && !conectado())
            semConexao();
        if (qualLog() != antes && FListasCarregadas) {
            cbbModulos->clearItems();
            cbbProcessos->clearItems();
            cbbConfiguracao->clearItems();
            FListasCarregadas = false;
        }
        // A window that opened without a connection, or that changed logs, gets its lists once
        // one works.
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
    // No connection is handed over: the search window runs on the current data module, the
    // monitor's.
    protegido([this] {
        TfrmPesquisaLog frmPesquisaLog(this);
        frmPesquisaLog.sPbModulo.clear();
        frmPesquisaLog.sPbProcessos.clear();
        frmPesquisaLog.exec();
    });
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
    FIdioma = lida->idioma;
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
    valores.idioma = FIdioma;
    gravaConfiguracaoMonitor(caminho, valores);
}

}  // namespace Sentinela
