#include "RelatorioLog.h"

#include "ConsultaLog.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextLayout>
#include <QToolBar>

namespace Sentinela {

using Db::ClientDataSet;

namespace {

using Elemento = TElementoRelatorio;

// Arial at a height in pixels; where Arial is not installed, a condensed sans serif of about
// its width.
QFont arial(int altura, bool negrito = false, bool italico = false)
{
    static const bool temArial = QFontDatabase::families().contains(QStringLiteral("Arial"));
    QFont fonte(temArial ? QStringLiteral("Arial") : QStringLiteral("DejaVu Sans"));
    if (!temArial)
        fonte.setStretch(QFont::Condensed);
    fonte.setPixelSize(altura);
    fonte.setBold(negrito);
    fonte.setItalic(italico);
    fonte.setHintingPreference(QFont::PreferNoHinting);
    return fonte;
}

Elemento texto(const QString& nome, qreal x, qreal y, qreal largura, qreal altura, const QString& conteudo,
               const QFont& fonte, int alinhamento = Qt::AlignLeft | Qt::AlignTop, const QColor& cor = Qt::black)
{
    Elemento e;
    e.nome = nome;
    e.area = QRectF(x, y, largura, altura);
    e.texto = conteudo;
    e.fonte = fonte;
    e.alinhamento = alinhamento;
    e.cor = cor;
    return e;
}

Elemento linha(const QString& nome, qreal x1, qreal y, qreal x2, qreal espessura)
{
    Elemento e;
    e.tipo = Elemento::Tipo::Linha;
    e.nome = nome;
    e.area = QRectF(QPointF(x1, y), QPointF(x2, y));
    e.espessura = espessura;
    return e;
}

// The lines a text wraps into within a width (at blanks, or anywhere in a word too long for
// a line); line breaks in the text are kept.
QStringList quebraLinhas(const QString& conteudo, const QFont& fonte, qreal largura)
{
    QStringList linhas;
    QString normalizado = conteudo;
    normalizado.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragrafo : normalizado.split(QLatin1Char('\n'))) {
        if (paragrafo.isEmpty()) {
            linhas << QString();
            continue;
        }
        QTextLayout layout(paragrafo, fonte);
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opcao);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(largura);
            linhas << paragrafo.mid(l.textStart(), l.textLength());
        }
        layout.endLayout();
    }
    return linhas;
}

// A band being laid out: its elements relative to its top, and its height.
struct Banda {
    QList<Elemento> elementos;
    qreal altura = 0;
};

// A growing memo: one element per wrapped line, from y down; returns its height.
qreal memo(Banda& banda, const QString& nome, qreal x, qreal y, qreal largura, const QString& conteudo,
           const QFont& fonte, const QColor& cor, qreal passo)
{
    const QStringList linhas = quebraLinhas(conteudo, fonte, largura);
    qreal topo = y;
    for (const QString& l : linhas) {
        banda.elementos << texto(nome, x, topo, largura, passo, l, fonte, Qt::AlignLeft | Qt::AlignTop, cor);
        topo += passo;
    }
    return topo - y;
}

QString textoCortado(const QVariant& valor, int tamanho)
{
    const QString t = Db::displayText(valor);
    return t.size() > tamanho ? t.left(tamanho) : t;
}

// A date-time field as the wall clock it holds; empty when it holds nothing readable.
QVariant dataHora(const ClientDataSet& cds, const QString& campo)
{
    return LeDataHora(cds.fieldValue(campo));
}

// Lays the bands out on pages: a new page (with its header) when a band does not fit; a band
// taller than a whole page is split between its lines.
class Paginador {
public:
    explicit Paginador(const QDateTime& momento) : FMomento(momento) { novaPagina(); }

    void coloca(const Banda& banda)
    {
        const qreal livre = TRelatorioLog::AlturaPagina - TRelatorioLog::Margem;
        if (FTopo + banda.altura <= livre) {
            poe(banda.elementos, FTopo, 0);
            FTopo += banda.altura;
            return;
        }
        if (banda.altura <= livre - FInicioCorpo) {
            novaPagina();
            poe(banda.elementos, FTopo, 0);
            FTopo += banda.altura;
            return;
        }
        qreal base = 0;  // band position at the current page's top
        for (const Elemento& e : banda.elementos) {
            const qreal relativo = e.area.top() - base;
            if (FTopo + relativo + e.area.height() > livre && relativo > 0) {
                FTopo += relativo;
                novaPagina();
                base = e.area.top();
            }
            poe({e}, FTopo, base);
        }
        FTopo += banda.altura - base;
    }

    // Room for at least this much below the current position, or a new page.
    void reserva(qreal altura)
    {
        if (FTopo + altura > TRelatorioLog::AlturaPagina - TRelatorioLog::Margem && FTopo > FInicioCorpo)
            novaPagina();
    }

    QList<TPaginaRelatorio> paginas() { return FPaginas; }

private:
    void poe(const QList<Elemento>& elementos, qreal topo, qreal base)
    {
        for (Elemento e : elementos) {
            e.area.translate(TRelatorioLog::Margem, topo - base);
            FPaginas.last().elementos << e;
        }
    }

    void novaPagina()
    {
        FPaginas.append(TPaginaRelatorio{});
        FTopo = TRelatorioLog::Margem;
        const QFont pequena = arial(11);
        Banda cabecalho;
        cabecalho.altura = 51;
        cabecalho.elementos << texto(QStringLiteral("rlbEmpresa"), 35, 13, 360, 32, QStringLiteral("Consulta Log"),
                                     arial(27, true), Qt::AlignLeft | Qt::AlignVCenter);
        cabecalho.elementos << texto(QStringLiteral("lblPagina"), 580, 3, 40, 14, QStringLiteral("Página:"), pequena);
        cabecalho.elementos << texto(QStringLiteral("rlsPagina"), 620, 3, TRelatorioLog::LarguraBanda - 620, 14,
                                     QString::number(FPaginas.size()), pequena, Qt::AlignRight | Qt::AlignTop);
        cabecalho.elementos << texto(QStringLiteral("lblData"), 580, 19, 34, 14, QStringLiteral("Data:"), pequena);
        cabecalho.elementos << texto(QStringLiteral("rlsData"), 614, 19, 56, 14,
                                     FMomento.date().toString(QStringLiteral("dd/MM/yyyy")), pequena);
        cabecalho.elementos << texto(QStringLiteral("rlsHora"), 671, 19, 56, 14,
                                     FMomento.time().toString(QStringLiteral("HH:mm:ss")), pequena);
        cabecalho.elementos << linha(QStringLiteral("rlbCabecalho"), 0, 50, TRelatorioLog::LarguraBanda, 2);
        poe(cabecalho.elementos, FTopo, 0);
        FTopo += cabecalho.altura;
        FInicioCorpo = FTopo;
    }

    QDateTime FMomento;
    QList<TPaginaRelatorio> FPaginas;
    qreal FTopo = 0;
    qreal FInicioCorpo = 0;
};

}  // namespace

TRelatorioLog::TRelatorioLog()
    : FcdsImpressao(std::make_unique<ClientDataSet>()), FcdsLogDetalhe(std::make_unique<ClientDataSet>())
{
    FcdsLogDetalhe->setObjectName(QStringLiteral("cdsLogDetalhe"));
}

TRelatorioLog::~TRelatorioLog() = default;

void TRelatorioLog::Prepara(ClientDataSet& cdsLog)
{
    // 1. The detail copy of the result.
    FcdsLogDetalhe->setFiltered(false);
    FcdsLogDetalhe->setFilter(QString());
    FcdsLogDetalhe->close();
    FcdsLogDetalhe->takeOverData(cdsLog);

    // 2. A new print dataset.
    auto impressao = std::make_unique<ClientDataSet>();
    impressao->setObjectName(QStringLiteral("cdsImpressao"));
    impressao->addFieldDef(QStringLiteral("PROCESSO"), QMetaType::Int);
    impressao->addFieldDef(QStringLiteral("MODULO"), QMetaType::QString, 50);
    impressao->addFieldDef(QStringLiteral("CONFIGURACAO"), QMetaType::QString, 250);
    impressao->addFieldDef(QStringLiteral("DESCRICAO"), QMetaType::QString, 400);
    impressao->addFieldDef(QStringLiteral("INICIO"), QMetaType::QDateTime);
    impressao->addFieldDef(QStringLiteral("FIM"), QMetaType::QDateTime);
    impressao->addFieldDef(QStringLiteral("STATUS"), QMetaType::QString, 15);
    impressao->createDataSet();
    impressao->setIndexFieldNames(QStringLiteral("PROCESSO"));
    impressao->setLogChanges(false);

    // 3. One print record per run, taken at the run's first record in the result.
    int ultimo = -1;
    for (cdsLog.first(); !cdsLog.eof(); cdsLog.next()) {
        const int processo = cdsLog.fieldAsInteger(QStringLiteral("PROCESSO"));
        if (processo == ultimo)
            continue;
        impressao->append();
        impressao->setFieldValue(QStringLiteral("PROCESSO"), processo);
        impressao->setFieldValue(QStringLiteral("MODULO"), textoCortado(cdsLog.fieldValue(QStringLiteral("MODULO")), 50));
        impressao->setFieldValue(QStringLiteral("CONFIGURACAO"),
                                 textoCortado(cdsLog.fieldValue(QStringLiteral("CONFIGURACAO")), 250));
        impressao->setFieldValue(QStringLiteral("DESCRICAO"),
                                 textoCortado(cdsLog.fieldValue(QStringLiteral("DESCRICAO")), 400));
        impressao->setFieldValue(QStringLiteral("INICIO"), dataHora(cdsLog, QStringLiteral("INICIO")));
        impressao->setFieldValue(QStringLiteral("FIM"), dataHora(cdsLog, QStringLiteral("FIM")));
        impressao->setFieldValue(QStringLiteral("STATUS"), textoCortado(cdsLog.fieldValue(QStringLiteral("STATUS")), 15));
        impressao->post();
        ultimo = processo;
    }
    // 4.
    cdsLog.first();
    FcdsImpressao = std::move(impressao);
    FcdsImpressao->first();
}

QList<TPaginaRelatorio> TRelatorioLog::Compoe()
{
    Paginador paginador(FMomento.isValid() ? FMomento : QDateTime::currentDateTime());
    ClientDataSet& impressao = *FcdsImpressao;
    ClientDataSet& detalhe = *FcdsLogDetalhe;
    if (!impressao.active() || !detalhe.active())
        return paginador.paginas();

    const QFont titulo = arial(13, true);
    const QFont valor = arial(11, true);
    const QFont normal = arial(11);
    const QFont italico = arial(11, false, true);
    const qreal passo = QFontMetricsF(normal).lineSpacing();

    for (impressao.first(); !impressao.eof(); impressao.next()) {
        // Run band rlbConvenio.
        Banda run;
        run.altura = 50;
        run.elementos << linha(QStringLiteral("rlbConvenio"), 0, 0, LarguraBanda, 1);
        const struct {
            const char* rotulo;
            qreal x;
            const char* campo;
            qreal largura;
        } colunas[] = {{"Módulo", 5, "MODULO", 148},        {"Configuração", 161, "CONFIGURACAO", 168},
                       {"Descrição", 340, "DESCRICAO", 413}, {"Início", 761, "INICIO", 88},
                       {"Fim", 859, "FIM", 93},              {"Status", 956, "STATUS", 86}};
        for (const auto& c : colunas) {
            const QString campo = QLatin1String(c.campo);
            run.elementos << texto(QStringLiteral("lbl") + campo, c.x, 2, c.largura, 16, QString::fromUtf8(c.rotulo),
                                   titulo);
            // The values wrap inside their box (a date above its time) within the band.
            const QStringList linhas = quebraLinhas(impressao.fieldAsText(campo), valor, c.largura);
            for (qsizetype i = 0; i < linhas.size() && i < 2; ++i)
                run.elementos << texto(campo, c.x, 28 + 11 * qreal(i), c.largura, 11, linhas.at(i), valor);
        }
        paginador.reserva(run.altura + 17 + 15);
        paginador.coloca(run);

        // rlbConvenioAfterPrint: the occurrences of this run only.
        detalhe.setFiltered(false);
        detalhe.setFilter(QStringLiteral(" PROCESSO = ") + QString::number(impressao.fieldAsInteger(QStringLiteral("PROCESSO"))));
        detalhe.setFiltered(true);
        detalhe.first();

        Banda cabecalho;
        cabecalho.altura = 17;
        cabecalho.elementos << texto(QStringLiteral("lblExecucao"), 3, 2, 110, 14, QStringLiteral("Data/Hora Execução"), valor);
        cabecalho.elementos << texto(QStringLiteral("lblTipo"), 116, 2, 70, 14, QStringLiteral("Tipo"), valor);
        cabecalho.elementos << texto(QStringLiteral("lblDescricao"), 195, 2, 200, 14, QStringLiteral("Descrição"), valor);
        paginador.coloca(cabecalho);

        for (; !detalhe.eof(); detalhe.next()) {
            // rlbDetalheConvBeforePrint: red for errors, black otherwise.
            const QString tipo = detalhe.fieldAsText(QStringLiteral("TIPO"));
            const QColor cor = tipo == QLatin1String("Erro") ? QColor(Qt::red) : QColor(Qt::black);
            Banda ocorrencia;
            ocorrencia.elementos << texto(QStringLiteral("EXECUCAO"), 10, 1, 101, passo,
                                          Db::displayText(dataHora(detalhe, QStringLiteral("EXECUCAO"))), normal,
                                          Qt::AlignLeft | Qt::AlignTop, cor);
            ocorrencia.elementos << texto(QStringLiteral("TIPO"), 117, 1, 71, passo, tipo, normal,
                                          Qt::AlignLeft | Qt::AlignTop, cor);
            qreal altura = 1 + std::max(passo, memo(ocorrencia, QStringLiteral("MENSAGEM"), 195, 1, 844,
                                                    detalhe.fieldAsText(QStringLiteral("MENSAGEM")), normal, cor, passo));
            // rldbmCOMANDOBeforePrint: only a text that is there prints, and only when asked for.
            const QString comando = detalhe.fieldAsText(QStringLiteral("COMANDO"));
            if (FImprimeSQL && !comando.isEmpty())
                altura += memo(ocorrencia, QStringLiteral("COMANDO"), 194, altura, 844, comando, italico, Qt::black, passo);
            ocorrencia.altura = altura + 1;
            paginador.coloca(ocorrencia);
        }
        detalhe.setFiltered(false);
    }
    return paginador.paginas();
}

void TRelatorioLog::Desenha(QPainter& painter, const TPaginaRelatorio& pagina)
{
    const qreal escala = painter.device()->width() / LarguraPagina;
    painter.save();
    painter.scale(escala, escala);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Elemento& e : pagina.elementos) {
        if (e.tipo == Elemento::Tipo::Linha) {
            painter.setPen(QPen(Qt::black, e.espessura));
            painter.drawLine(e.area.topLeft(), QPointF(e.area.right(), e.area.top()));
            continue;
        }
        painter.setPen(e.cor);
        painter.setFont(e.fonte);
        painter.drawText(e.area, e.alinhamento | Qt::TextSingleLine, e.texto);
    }
    painter.restore();
}

bool TRelatorioLog::Pinta(QPagedPaintDevice& dispositivo, QPainter& painter)
{
    const QList<TPaginaRelatorio> paginas = Compoe();
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        if (i > 0 && !dispositivo.newPage())
            return false;
        Desenha(painter, paginas.at(i));
    }
    return true;
}

void TRelatorioLog::Imprime(QPrinter* printer)
{
    printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(printer))
        return;
    Pinta(*printer, painter);
    painter.end();
}

bool TRelatorioLog::SalvaPdf(const QString& arquivo)
{
    QPdfWriter pdf(arquivo);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Consulta Log"));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    const bool ok = Pinta(pdf, painter);
    return painter.end() && ok;
}

void TRelatorioLog::Visualiza(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Consulta Log"));
    QPrintPreviewDialog previa(&printer, parent);
    previa.setWindowTitle(QStringLiteral("Consulta Log"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [this](QPrinter* p) { Imprime(p); });
    if (auto* barra = previa.findChild<QToolBar*>()) {
        barra->addSeparator();
        QAction* pdf = barra->addAction(QStringLiteral("Documento PDF"));
        pdf->setObjectName(QStringLiteral("rlpdfltr1"));
        QObject::connect(pdf, &QAction::triggered, &previa, [this, &previa] {
            const QString arquivo = FPerguntaArquivo
                                        ? FPerguntaArquivo(&previa)
                                        : QFileDialog::getSaveFileName(&previa, QStringLiteral("Documento PDF"), QString(),
                                                                       QStringLiteral("Documento PDF (*.pdf)"));
            if (arquivo.isEmpty())
                return;
            if (!SalvaPdf(arquivo))
                QMessageBox::warning(&previa, QStringLiteral("Aviso"),
                                     QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo), QMessageBox::Ok);
        });
    }
    previa.exec();
}

}  // namespace Sentinela
