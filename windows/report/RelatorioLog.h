#pragma once
// TRelatorioLog: the printed report "Consulta Log" of a search result, laid out in bands on
// a landscape A4 page (1123 x 794 layout pixels at 96 per inch, bands 1047 wide from 38, 38):
// the page header on every page, one band per run, under it the occurrence column header and
// one growing band per occurrence, with the occurrence's SQL or XML text in italics when asked
// for. Error occurrences print in red.
//
// What it prints it asks of a TFonteRelatorio (the search window hands it its result), or it
// is given the result's dataset directly.
//
// Prepara builds the print dataset (one record per run, indexed on PROCESSO), the detail copy
// of the result and, in one pass, each run's occurrence rows; Compoe lays the pages out as a
// list of placed elements (what tests inspect); Desenha paints them on any paged device: the
// preview's printer, a PDF writer. The preview, every repaint it asks for and "Documento PDF"
// share one composition, made when first needed after Prepara.
//
// A statement the log keeps in several pieces prints its first piece and, under it, how many
// characters were left out (SetRestantesSql). Continuation pages repeat the occurrences'
// column header.
//
// Long steps (preparing, composing, painting, writing the PDF) show the busy pointer and report
// their progress (SetAcompanhamento); with a progress window set (SetJanelaProgresso), a
// progress dialog appears when a step lasts longer than a second.
//
// All of it runs on the thread of the windows.

#include "ClientDataSet.h"
#include "ConsultaLog.h"
#include "FonteRelatorio.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace Sentinela {

// One thing placed on a page: a text in a box, or a line.
struct TElementoRelatorio {
    enum class Tipo { Texto, Linha };
    Tipo tipo = Tipo::Texto;
    QString nome;      // the band element's name: "rlbEmpresa", "EXECUCAO", "COMANDO", ...
    QRectF area;       // layout pixels; for a line, from its top-left to its bottom-right
    QString texto;
    QFont fonte;
    QColor cor = Qt::black;
    int alinhamento = 0;  // Qt::Alignment and Qt::TextFlag bits
    qreal espessura = 1;  // lines
};

struct TPaginaRelatorio {
    QList<TElementoRelatorio> elementos;
};

class TRelatorioLog {
public:
    static constexpr qreal LarguraPagina = 1123;
    static constexpr qreal AlturaPagina = 794;
    static constexpr qreal Margem = 38;
    static constexpr qreal LarguraBanda = 1047;

    TRelatorioLog();
    ~TRelatorioLog();

    enum class Etapa { Preparacao, Composicao, Desenho };
    // Called at the start of a step (feito 0), every so often, and at its end (feito == total).
    using Acompanhamento = std::function<void(Etapa etapa, qint64 feito, qint64 total)>;
    void SetAcompanhamento(Acompanhamento acompanhamento) { FAcompanhamento = std::move(acompanhamento); }
    // The window over which a progress dialog shows for steps longer than a second; not owned.
    void SetJanelaProgresso(QWidget* janela) { FJanelaProgresso = janela; }

    // Copies the result into the detail dataset and builds the print dataset anew.
    void Prepara(Db::ClientDataSet& cdsLog);
    // The same with the source's result; with imprimeSQL the statements print (SetImprimeSQL)
    // and the source is asked what of them the log cut (SetRestantesSql). Throws Db::DbError.
    void Prepara(TFonteRelatorio& fonte, bool imprimeSQL);
    Db::ClientDataSet& cdsImpressao() noexcept { return *FcdsImpressao; }
    Db::ClientDataSet& cdsLogDetalhe() noexcept { return *FcdsLogDetalhe; }

    // "Imprimir SQL/XML": whether the COMANDO memo prints.
    void SetImprimeSQL(bool imprime);
    bool ImprimeSQL() const noexcept { return FImprimeSQL; }
    // The moment the header shows; by default the clock when the pages are composed.
    void SetMomento(const QDateTime& momento);
    // For each occurrence whose statement was cut (key ChaveOcorrencia), how many characters
    // the pieces after the first hold.
    static quint64 ChaveOcorrencia(int processo, int sequencia) { return Sentinela::ChaveOcorrencia(processo, sequencia); }
    void SetRestantesSql(QHash<quint64, qint64> restantes);

    // The pages of the report over the prepared datasets, composed anew.
    QList<TPaginaRelatorio> Compoe();
    // The pages the preview and the PDF paint: composed once after Prepara (or after a setting
    // that changes them), then reused.
    const QList<TPaginaRelatorio>& Paginas();
    // Paints one page, scaled from layout pixels to the painter's device.
    static void Desenha(QPainter& painter, const TPaginaRelatorio& pagina);
    // Composes and paints every page on a printer (new page between pages).
    void Imprime(QPrinter* printer);
    // Writes the report as a landscape A4 PDF file. False when the file cannot be written.
    bool SalvaPdf(const QString& arquivo);
    // The same on a thread of its own while the window waits (EsperaComProgresso: the pages
    // written so far past a second, and "Cancelar"): the pages are composed first, on this
    // thread, and only painted there. A cancelled write stops after the page in hand and
    // removes the file.
    enum class ResultadoPdf { Gravado, Cancelado, Falhou };
    ResultadoPdf SalvaPdfEmSegundoPlano(const QString& arquivo, QWidget* janela);
    // The modal preview, from which the report is printed or saved ("Documento PDF").
    void Visualiza(QWidget* parent);
    // Where "Documento PDF" asks for the file name (tests answer it); empty: cancelled.
    void SetPerguntaArquivo(std::function<QString(QWidget*)> pergunta) { FPerguntaArquivo = std::move(pergunta); }

private:
    class Andamento;
    bool Pinta(QPagedPaintDevice& dispositivo, QPainter& painter);
    void Invalida() noexcept { FComposto = false; }

    std::unique_ptr<Db::ClientDataSet> FcdsImpressao;
    std::unique_ptr<Db::ClientDataSet> FcdsLogDetalhe;
    // The detail rows of each run, in the result's order: PROCESSO and row, sorted by PROCESSO.
    std::vector<std::pair<int, int>> FLinhasPorProcesso;
    QHash<quint64, qint64> FRestantesSql;
    bool FImprimeSQL = false;
    QDateTime FMomento;
    std::function<QString(QWidget*)> FPerguntaArquivo;
    Acompanhamento FAcompanhamento;
    QWidget* FJanelaProgresso = nullptr;
    QList<TPaginaRelatorio> FPaginas;
    bool FComposto = false;
};

}  // namespace Sentinela
