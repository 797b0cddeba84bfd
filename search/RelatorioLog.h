#pragma once
// TRelatorioLog: the printed report "Consulta Log" of a search result, laid out in bands on
// a landscape A4 page (1123 x 794 layout pixels at 96 per inch, bands 1047 wide from 38, 38):
// the page header on every page, one band per run, under it the occurrence column header and
// one growing band per occurrence, with the occurrence's SQL or XML text in italics when asked
// for. Error occurrences print in red.
//
// Prepara builds the print dataset (one record per run, indexed on PROCESSO) and the detail
// copy of the result; Compoe lays the pages out as a list of placed elements (what tests
// inspect); Desenha paints them on any paged device: the preview's printer, a PDF writer.

#include "ClientDataSet.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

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

    // Copies the result into the detail dataset and builds the print dataset anew.
    void Prepara(Db::ClientDataSet& cdsLog);
    Db::ClientDataSet& cdsImpressao() noexcept { return *FcdsImpressao; }
    Db::ClientDataSet& cdsLogDetalhe() noexcept { return *FcdsLogDetalhe; }

    // "Imprimir SQL/XML": whether the COMANDO memo prints.
    void SetImprimeSQL(bool imprime) noexcept { FImprimeSQL = imprime; }
    bool ImprimeSQL() const noexcept { return FImprimeSQL; }
    // The moment the header shows; by default the clock when the pages are composed.
    void SetMomento(const QDateTime& momento) { FMomento = momento; }

    // The pages of the report over the prepared datasets.
    QList<TPaginaRelatorio> Compoe();
    // Paints one page, scaled from layout pixels to the painter's device.
    static void Desenha(QPainter& painter, const TPaginaRelatorio& pagina);
    // Composes and paints every page on a printer (new page between pages).
    void Imprime(QPrinter* printer);
    // Writes the report as a landscape A4 PDF file. False when the file cannot be written.
    bool SalvaPdf(const QString& arquivo);
    // The modal preview, from which the report is printed or saved ("Documento PDF").
    void Visualiza(QWidget* parent);
    // Where "Documento PDF" asks for the file name (tests answer it); empty: cancelled.
    void SetPerguntaArquivo(std::function<QString(QWidget*)> pergunta) { FPerguntaArquivo = std::move(pergunta); }

private:
    bool Pinta(QPagedPaintDevice& dispositivo, QPainter& painter);

    std::unique_ptr<Db::ClientDataSet> FcdsImpressao;
    std::unique_ptr<Db::ClientDataSet> FcdsLogDetalhe;
    bool FImprimeSQL = false;
    QDateTime FMomento;
    std::function<QString(QWidget*)> FPerguntaArquivo;
};

}  // namespace Sentinela
