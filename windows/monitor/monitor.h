#pragma once
// TfrmMonitor: the live monitor. It follows the runs of the last minutes in the log tables,
// refreshing itself on a timer, in a complete view (every occurrence, with a closing row per
// finished run) or a summary view (one row per run), narrowed by module, process and
// configuration. It owns the data module TdmSentinela while it is open, keeps its interval,
// detail setting and connection in the configuration document, and opens the connection
// dialog, the search window and the SQL/XML viewer.

#include "CheckListDropDown.h"
#include "ClientDataSet.h"
#include "DataSource.h"
#include "FilterRowGrid.h"
#include "FilterRowModel.h"
#include "GridViewModel.h"
#include "TraducaoQt.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTableView;
class QTimer;

namespace Sentinela {

class TdmSentinela;

class TfrmMonitor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMonitor(QWidget* parent = nullptr);  // FormCreate
    ~TfrmMonitor() override;

    // True while the window is set up and while a timed refresh runs.
    bool bLcProcessando = false;
    // True while a refresh reads the database (on the data module's worker: the window goes
    // on answering meanwhile).
    bool atualizando() const;

    // Replaces how "Pesquisar em logs anteriores" opens the search window (by default the
    // modal TfrmPesquisaLog on the current data module, with empty preselections).
    using AbrePesquisaLog = std::function<void(QWidget* owner)>;
    static void setAbrePesquisaLog(AbrePesquisaLog opener);

    TdmSentinela* dataModule() const noexcept { return FdmSentinela.get(); }

    // --- Controls -----------------------------------------------------------------------
    QFrame* pnlgeral = nullptr;
    QFrame* pnlCabecalho = nullptr;
    QLabel* pnltitulo = nullptr;
    QPushButton* jvbtbtnatualizalog = nullptr;
    QFrame* pnlConfig = nullptr;
    QFrame* pnlbarra = nullptr;
    QSlider* trIntervalo = nullptr;
    QLabel* pnltempo = nullptr;
    QGroupBox* rgblog = nullptr;
    QButtonGroup* rgblogItens = nullptr;
    QGroupBox* cxgrpbxmodulo = nullptr;
    MonitorUi::CheckListDropDown* cbbModulos = nullptr;
    QGroupBox* cxgrpbxProcessos = nullptr;
    MonitorUi::CheckListDropDown* cbbProcessos = nullptr;
    QGroupBox* cbbConfig = nullptr;
    MonitorUi::CheckListDropDown* cbbConfiguracao = nullptr;
    QGroupBox* cbbminutos = nullptr;
    QLabel* cxlbl1 = nullptr;
    QSpinBox* edtmin = nullptr;
    QLabel* cxlbl2 = nullptr;
    QLabel* cxlbllbl1 = nullptr;
    QLineEdit* edtReg = nullptr;
    QLabel* cxlbllbl2 = nullptr;
    QCheckBox* chkDetalhado = nullptr;
    QFrame* pnlLogCompleto = nullptr;
    FilterRowGrid* cxgrdMonitorCompleto = nullptr;
    QTableView* gdrMonitorCompleto = nullptr;
    MonitorUi::GridViewModel* gdrlwMonitorCompleto = nullptr;
    QFrame* pnlLogResumido = nullptr;
    FilterRowGrid* cxgrdLogResumido = nullptr;
    QTableView* gdrLogResumido = nullptr;
    MonitorUi::GridViewModel* gdrlwLogResumido = nullptr;
    QFrame* pnlrodape = nullptr;
    QPushButton* btnPesquisar = nullptr;
    QPushButton* btnConexao = nullptr;
    QTimer* tmrIntervalo = nullptr;
    MonitorUi::DataSource* dtsLog = nullptr;

    // Beside the layout of the form: the switch that pauses the timed refresh (right of the
    // interval), and the status line under the footer with the last refresh (or its failure,
    // or the missing connection), the rows shown and the connection.
    QPushButton* btnPausa = nullptr;
    QStatusBar* stbEstado = nullptr;
    QLabel* lblAtualizacao = nullptr;
    QLabel* lblLinhas = nullptr;
    QLabel* lblConexao = nullptr;
    bool pausado() const;

    // Item index of rgblog: 0 "Completo", 1 "Resumido".
    int tipoLogSelecionado() const;

public slots:
    void tmrIntervaloTimer();
    void trIntervaloPropertiesChange();
    void rgblogClick();
    void jvbtbtnatualizalogClick();
    void btnConexaoClick();
    void btnPesquisarClick();
    void cbbModulosExit();
    void cbbProcessosExit();
    void gdrMonitorCompletoDblClick(const QModelIndex& index);
    void btnPausaClick(bool pausar);

    // The window's close: writes the configuration and frees the data module.
    void done(int result) override;

protected:
    void setVisible(bool visible) override;
    // Escape closes no monitor: the window closes by its close button (or a host's close()).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Creates the controls and lays them out (MonitorLayout.cpp).
    void CriaControles();
    void FormShow();
    void FormClose();
    void CarregaModulos();
    void CarregaProcessos();
    void CarregaConfiguracoes();
    void AtualizaLog();
    void AtualizaLog(bool buscar);  // false: everything but the query, which starts off the window's thread
    // Who asked for the refresh under way: how its failure is shown.
    enum class Origem { Abertura, Timer, Botao };
    void pedeAtualizacao(Origem origem);
    void atualizacaoChegou(const QString& erro);
    void LeConfiguracao();
    void GravaConfiguracao();
    void MostraPainelDoLog();

    // Applies the refresh that arrived, keeping the selected row and the reader's place in the visible grid: the
    // row at its top stays there as new rows come in front, a grid scrolled to its top or its
    // bottom stays there, and the horizontal position is kept. A grid that comes into view
    // shows its first rows.
    void atualizaMantendoPosicao();
    // Without a working connection nothing of a database is shown: the rows go, the status
    // line says why.
    void semConexao();
    // The status line.
    void mostraAtualizado();
    void mostraFalha(const QString& erro);
    void mostraLinhas();
    void mostraConexao();
    FilterRowGrid* gradeVisivel() const;
    // Runs an event handler's work; an error is shown in an error box and the window stays.
    void protegido(const std::function<void()>& work);
    bool conectado() const;

    QString FIdioma;  // the settings document's language of the texts, kept when it is written again
    TraducaoQt FTraducaoQt;  // Qt's own texts (menus, driver messages) in Portuguese
    std::unique_ptr<TdmSentinela> FdmSentinela;
    bool FMostrado = false;
    bool FFechado = false;
    bool FListasCarregadas = false;
    bool FErroTimerMostrado = false;  // a failing timed refresh shows its error once
    QString FHoraAtualizacao;         // time of the last good refresh, "hh:mm:ss"
    Origem FOrigem = Origem::Abertura;  // of the refresh under way
    std::optional<Origem> FPendente;    // a refresh asked for while one was under way
};

namespace MonitorUi {
// Quoted list of the ticked items of a check list: each as an SQL string literal, ", "
// between them; empty when none is ticked.
QString ListaMarcados(const CheckListDropDown& lista);
}  // namespace MonitorUi

}  // namespace Sentinela
