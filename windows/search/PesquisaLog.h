#pragma once
// TfrmPesquisaLog: the modal window "Pesquisa em Logs". Its "Consulta" tab holds the filters
// (module, process and configuration lists, period, detail flag, kinds, message text, number
// of records); "Pesquisar" runs the search (ConsultaLog) and shows the result on the
// "Resultado" tab in a grid with a filter row, a footer count and a detail panel, from which
// the SQL/XML viewer opens; "Imprimir" prints the result (RelatorioLog).
//
// The window runs its statements through the current data module's cdsAux. A host binds that
// data module to its own connection, or to its application server, with AtribuiConexao.
//
// Thread: the thread of the windows only (the window is modal and runs on its caller's
// thread). The window owns cdsLog, cdsProcessos and the report; the data module is the
// current one's (dmSentinela()), not the window's.

#include "ClientDataSet.h"
#include "ConsultaLog.h"
#include "DataHoraEdit.h"
#include "ModeloGradeLog.h"
#include "Provider.h"

#include <QDateTime>
#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSqlDatabase;
class QTabWidget;
class QTableView;
class QToolButton;
class TEditNumero;

namespace Sentinela {

class FilterRowGrid;
class TRelatorioLog;

class TfrmPesquisaLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPesquisaLog(QWidget* owner = nullptr);  // FormCreate
    ~TfrmPesquisaLog() override;

    // --- Public fields, set by the opener ---------------------------------------------------
    QString sPbModulo;       // the host's modules, separated by ";"; empty: every module
    QString sPbProcessos;    // the host's processes of "CENTRAL.EXE", separated by ";"; empty: all
    QString sPbTecnologia;   // "DATASNAP": through the application server
    Db::RemoteServer* rPbRemoteServer = nullptr;  // the host's application-server link
    void* cPbVarConexaoSC = nullptr;              // the host's server client proxy; kept, not used

    // Binds the current data module to the host: its SQL datasets to the connection, or, in
    // the "DATASNAP" technology, its client datasets to rPbRemoteServer.
    void AtribuiConexao(QSqlDatabase* conexao);

    // --- Handlers ---------------------------------------------------------------------------
    void btnBuscaClick();
    void btnLimparClick();
    void btnImprimirClick();
    // Writes the grid's rows as filtered, its columns as shown, to a CSV file.
    void btnExportarCsvClick();
    void btnVisualizarClick();
    void CarregaProcessos();
    void CarregaConfiguracoes();

    // The grid's selected cells as Ctrl+C copies them: tab-separated lines, the first with the
    // captions of the columns that hold a selected cell, then one line per row that does, in
    // the order the grid shows them (cells not selected are empty).
    QString TextoDaSelecao() const;
    // The filters as the controls hold them.
    TFiltroPesquisa Filtro() const;
    // The search result (null before the first search that found rows).
    Db::ClientDataSet* cdsLog() const noexcept { return FcdsLog.get(); }
    Db::ClientDataSet* cdsProcessos() const noexcept { return FcdsProcessos.get(); }
    TRelatorioLog& Relatorio() noexcept { return *FRelatorio; }

    // Where message boxes go (tests collect them); by default a modal box with an OK button.
    using Mensageiro = std::function<void(QMessageBox::Icon icone, const QString& texto)>;
    void SetMensageiro(Mensageiro mensageiro) { FMensageiro = std::move(mensageiro); }
    // Opens the viewer for one occurrence; by default the modal TfrmViewText.
    using Visualizador = std::function<void(const QString& tipo, int processo, int sequencia)>;
    void SetVisualizador(Visualizador visualizador) { FVisualizador = std::move(visualizador); }
    // Shows the report; by default its modal preview.
    void SetVisualizadorRelatorio(std::function<void(TRelatorioLog&)> f) { FMostraRelatorio = std::move(f); }
    // Asks where "Exportar CSV" writes (empty: the user gave up); by default a save dialog.
    using EscolheArquivo = std::function<QString()>;
    void SetEscolheArquivoCsv(EscolheArquivo escolhe) { FEscolheArquivoCsv = std::move(escolhe); }

    // --- Controls -----------------------------------------------------------------------------
    QTabWidget* pgcPesquisa = nullptr;
    QWidget* tabConsulta = nullptr;
    QWidget* tabResultado = nullptr;
    QWidget* tabRelatorio = nullptr;
    QListWidget* cbbModulos = nullptr;
    QListWidget* cbbProcessos = nullptr;
    QListWidget* cbbConfiguracao = nullptr;
    TDataHoraEdit* cxdtdtDtaIni = nullptr;
    TDataHoraEdit* cxdtdtDtaFim = nullptr;
    QGroupBox* cxLogs = nullptr;
    QButtonGroup* grpLogs = nullptr;  // ids 0 "Log Normal", 1 "Log Detalhado", 2 "Ambos"
    QGroupBox* chgrTipoMgs = nullptr;
    QCheckBox* chkErro = nullptr;
    QCheckBox* chkNormal = nullptr;
    QCheckBox* chkSQL = nullptr;
    QCheckBox* chkXML = nullptr;
    QLineEdit* edtMensagem = nullptr;
    QCheckBox* chkLiteral = nullptr;  // the message's % and _ as themselves
    QCheckBox* chkEmTextos = nullptr;  // the message also in the statements and XML payloads
    TEditNumero* edtQtdRegistros = nullptr;
    QPushButton* btnBusca = nullptr;
    QPushButton* btnLimpar = nullptr;

    FilterRowGrid* cxgrdMonitor = nullptr;  // the grid: gdrMonitor under its filter row
    QTableView* gdrMonitor = nullptr;
    TModeloGradeLog* dtsLog = nullptr;
    QWidget* pnlFiltroGrade = nullptr;  // the filter row
    QList<QLineEdit*> edtFiltrosGrade;  // its edits, one per grid column, in the grid's order
    QLabel* lblTotal = nullptr;
    QLineEdit* edtMODULO = nullptr;
    QLineEdit* edtconfiguracao = nullptr;
    QLineEdit* edttIPO = nullptr;
    QCheckBox* chkDETALHADO = nullptr;
    QPlainTextEdit* mmo1 = nullptr;
    QPushButton* btnVisualizar = nullptr;

    QPushButton* btnImprimir = nullptr;
    QCheckBox* chkImplimeSQL = nullptr;
    QPushButton* btnExportarCsv = nullptr;
    QPushButton* btnFechar = nullptr;

    // The grid's columns: field, caption; in the grid's order.
    struct ColunaGrade {
        const char* nome;
        const char* campo;
        const char* titulo;
        int largura;  // 0: fitted to the contents
        bool visivel;
    };
    static const QList<ColunaGrade>& ColunasGrade();
    // Whether a grid column (by field name) is shown.
    bool ColunaVisivel(const QString& campo) const;
    void SetColunaVisivel(const QString& campo, bool visivel);

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

public:
    void done(int resultado) override;

private:
    void CriaControles();
    QWidget* CriaAbaConsulta();
    QWidget* CriaAbaResultado();
    void FormShow();
    void FormClose();
    void Mensagem(QMessageBox::Icon icone, const QString& texto);
    void LigaGrade(Db::ClientDataSet* cds);
    void AtualizaDetalhe();
    // The footer's count stands under the first column.
    void AlinhaTotal();
    void GradeFiltrada();
    void LimpaFiltroGrade();
    void AtualizaTotal();
    void MenuColunas(const QPoint& ponto);
    int ColunaOrigem(const QString& campo) const;
    QStringList Marcados(const QListWidget* lista) const;
    // The kind of database the search runs on: ConexaoDB's Tipo, else the host's driver.
    QString TipoConexao() const;

    std::unique_ptr<Db::ClientDataSet> FcdsLog;
    std::unique_ptr<Db::ClientDataSet> FcdsProcessos;
    std::unique_ptr<TRelatorioLog> FRelatorio;
    Mensageiro FMensageiro;
    Visualizador FVisualizador;
    std::function<void(TRelatorioLog&)> FMostraRelatorio;
    EscolheArquivo FEscolheArquivoCsv;
    bool FBuscando = false;
    QString FTipoConexaoHost;  // the driver of the host's connection (AtribuiConexao)
};

}  // namespace Sentinela
