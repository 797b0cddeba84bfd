#include "RelatorioLog.h"

#include "ConsultaLog.h"
#include "ErrorBox.h"
#include "PalavrasDoLog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::RelatorioLog)
};

}  // namespace

namespace Sentinela {

using Db::ClientDataSet;

namespace {

using Elemento = TElementoRelatorio;

// Arial at a height in pixels; where Arial is not installed, a condensed sans serif of about
// its width. Latin text is set glyph by glyph, without the font's ligatures: a "fi" drawn as
// one glyph reads back from the PDF as one ligature character, and a copied or searched
// "Configuração" would not be the word printed.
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
    fonte.setStyleStrategy(QFont::PreferNoShaping);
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

// The width of a line of text in a font, from the advances of its characters, kept per font
// for the Latin characters; -1 when the text holds another character. Most texts of a report
// fit their box by far, and this tells so without laying them out.
class LarguraAproximada {
public:
    explicit LarguraAproximada(const QFont& fonte) : FMetricas(fonte) { FAvancos.fill(-1); }

    qreal de(QStringView texto)
    {
        qreal total = 0;
        for (const QChar c : texto) {
            const char16_t u = c.unicode();
            if (u >= FAvancos.size())
                return -1;
            float& avanco = FAvancos[u];
            if (avanco < 0)
                avanco = float(FMetricas.horizontalAdvance(c));
            total += avanco;
        }
        return total;
    }

private:
    QFontMetricsF FMetricas;
    std::array<float, 0x250> FAvancos{};
};

LarguraAproximada& larguraAproximada(const QFont& fonte)
{
    // The report uses a handful of fonts; one table each, for the thread of the windows.
    thread_local std::vector<std::pair<QFont, std::unique_ptr<LarguraAproximada>>> tabelas;
    for (auto& [f, tabela] : tabelas)
        if (f == fonte)
            return *tabela;
    tabelas.emplace_back(fonte, std::make_unique<LarguraAproximada>(fonte));
    return *tabelas.back().second;
}

// The lines a text wraps into within a width (at blanks, or anywhere in a word too long for
// a line); line breaks in the text are kept.
QStringList quebraLinhas(const QString& conteudo, const QFont& fonte, qreal largura)
{
    // One line that fits with room to spare (kerning and rounding never take 3 %).
    if (!conteudo.contains(QLatin1Char('\n')) && !conteudo.contains(QLatin1Char('\r'))) {
        const qreal aproximada = larguraAproximada(fonte).de(conteudo);
        if (aproximada >= 0 && aproximada <= largura * 0.97)
            return {conteudo};
    }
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

    // A band repeated under the page header of every new page while it is set (the
    // occurrences' column header while a run's occurrences print); not owned.
    void continuacao(const Banda* banda) noexcept { FContinuacao = banda; }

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
        cabecalho.elementos << texto(QStringLiteral("rlbEmpresa"), 35, 13, 360, 32, Texto::tr("Consulta Log"),
                                     arial(27, true), Qt::AlignLeft | Qt::AlignVCenter);
        cabecalho.elementos << texto(QStringLiteral("lblPagina"), 580, 3, 40, 14, Texto::tr("Página:"), pequena);
        cabecalho.elementos << texto(QStringLiteral("rlsPagina"), 620, 3, TRelatorioLog::LarguraBanda - 620, 14,
                                     QString::number(FPaginas.size()), pequena, Qt::AlignRight | Qt::AlignTop);
        cabecalho.elementos << texto(QStringLiteral("lblData"), 580, 19, 34, 14, Texto::tr("Data:"), pequena);
        cabecalho.elementos << texto(QStringLiteral("rlsData"), 614, 19, 56, 14,
                                     FMomento.date().toString(QStringLiteral("dd/MM/yyyy")), pequena);
        cabecalho.elementos << texto(QStringLiteral("rlsHora"), 671, 19, 56, 14,
                                     FMomento.time().toString(QStringLiteral("HH:mm:ss")), pequena);
        cabecalho.elementos << linha(QStringLiteral("rlbCabecalho"), 0, 50, TRelatorioLog::LarguraBanda, 2);
        poe(cabecalho.elementos, FTopo, 0);
        FTopo += cabecalho.altura;
        FInicioCorpo = FTopo;
        if (FContinuacao) {
            poe(FContinuacao->elementos, FTopo, 0);
            FTopo += FContinuacao->altura;
        }
    }

    const Banda* FContinuacao = nullptr;
    QDateTime FMomento;
    QList<TPaginaRelatorio> FPaginas;
    qreal FTopo = 0;
    qreal FInicioCorpo = 0;
};

// The texts of the progress dialog, by step.
QString textoDaEtapa(TRelatorioLog::Etapa etapa, bool pdf)
{
    switch (etapa) {
    case TRelatorioLog::Etapa::Preparacao:
        return Texto::tr("Preparando o relatório...");
    case TRelatorioLog::Etapa::Composicao:
        return Texto::tr("Montando as páginas do relatório...");
    case TRelatorioLog::Etapa::Desenho:
        return pdf ? Texto::tr("Gravando o Documento PDF...") : Texto::tr("Desenhando as páginas...");
    }
    return {};
}

// "1.234" (Brazilian digit grouping).
QString numeroAgrupado(qint64 n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

}  // namespace

// One long step of the report: the busy pointer while it lives, the progress reported to the
// caller's callback and, past a second, shown in a progress dialog over the progress window.
class TRelatorioLog::Andamento {
public:
    Andamento(const TRelatorioLog& relatorio, Etapa etapa, qint64 total, bool pdf = false)
        : FRelatorio(relatorio), FEtapa(etapa), FTotal(std::max<qint64>(total, 1)), FPdf(pdf)
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            FCursor = true;
        }
        FRelogio.start();
        informa(0);
    }
    ~Andamento()
    {
        FDialogo.reset();
        if (FCursor)
            QApplication::restoreOverrideCursor();
    }
    Andamento(const Andamento&) = delete;
    Andamento& operator=(const Andamento&) = delete;

    void passo(qint64 feito)
    {
        if ((feito & 0x3FF) == 0 && FRelogio.elapsed() - FUltimo >= 100)
            informa(feito);
    }
    void fim() { informa(FTotal); }

private:
    void informa(qint64 feito)
    {
        FUltimo = FRelogio.elapsed();
        if (FRelatorio.FAcompanhamento)
            FRelatorio.FAcompanhamento(FEtapa, std::min(feito, FTotal), FTotal);
        if (!FRelatorio.FJanelaProgresso)
            return;
        if (!FDialogo && FRelogio.elapsed() >= 1000 && feito < FTotal) {
            FDialogo = std::make_unique<QProgressDialog>(textoDaEtapa(FEtapa, FPdf), QString(), 0, 1000,
                                                         FRelatorio.FJanelaProgresso);
            FDialogo->setWindowTitle(Texto::tr("Consulta Log"));
            FDialogo->setWindowModality(Qt::WindowModal);
            FDialogo->setCancelButton(nullptr);
            FDialogo->setMinimumDuration(0);
            FDialogo->setAutoClose(false);
            FDialogo->setAutoReset(false);
        }
        if (FDialogo) {
            FDialogo->setValue(int(std::min(feito, FTotal) * 1000 / FTotal));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

    const TRelatorioLog& FRelatorio;
    Etapa FEtapa;
    qint64 FTotal;
    bool FPdf;
    bool FCursor = false;
    QElapsedTimer FRelogio;
    qint64 FUltimo = 0;
    std::unique_ptr<QProgressDialog> FDialogo;
};

TRelatorioLog::TRelatorioLog()
    : FcdsImpressao(std::make_unique<ClientDataSet>()), FcdsLogDetalhe(std::make_unique<ClientDataSet>())
{
    FcdsLogDetalhe->setObjectName(QStringLiteral("cdsLogDetalhe"));
}

TRelatorioLog::~TRelatorioLog() = default;

void TRelatorioLog::SetImprimeSQL(bool imprime)
{
    if (imprime != FImprimeSQL)
        Invalida();
    FImprimeSQL = imprime;
}

void TRelatorioLog::SetMomento(const QDateTime& momento)
{
    FMomento = momento;
    Invalida();
}

void TRelatorioLog::SetRestantesSql(QHash<quint64, qint64> restantes)
{
    FRestantesSql = std::move(restantes);
    Invalida();
}

void TRelatorioLog::Prepara(TFonteRelatorio& fonte, bool imprimeSQL)
{
    Prepara(fonte.Resultado());
    SetImprimeSQL(imprimeSQL);
    SetRestantesSql(imprimeSQL ? fonte.RestantesSql() : QHash<quint64, qint64>());
}

void TRelatorioLog::Prepara(ClientDataSet& cdsLog)
{
    Invalida();
    FPaginas.clear();
    const int linhas = cdsLog.recordCount();
    Andamento andamento(*this, Etapa::Preparacao, qint64(linhas) * 2);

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
    impressao->setLogChanges(false);

    // 3. One print record per run, taken at the run's first record in the result, and the
    //    run's rows of the detail copy (the same rows in the same order), found in this one
    //    pass instead of a filter over the whole copy for every run.
    const auto campo = [&cdsLog](const char* nome) { return cdsLog.fieldIndex(QLatin1String(nome)); };
    const int fProcesso = campo("PROCESSO"), fModulo = campo("MODULO"), fConfiguracao = campo("CONFIGURACAO"),
              fDescricao = campo("DESCRICAO"), fInicio = campo("INICIO"), fFim = campo("FIM"), fStatus = campo("STATUS");
    if (fProcesso < 0)
        throw Db::DbError(Texto::tr("Campo 'PROCESSO' não encontrado"));
    FLinhasPorProcesso.clear();
    FLinhasPorProcesso.reserve(std::size_t(linhas));
    {
        ClientDataSet::UpdateGuard umaVez(*impressao);
        int ultimo = -1;
        bool primeiro = true;
        for (int linha = 0; linha < linhas; ++linha) {
            const QVariant valor = cdsLog.value(linha, fProcesso);
            const int processo = valor.isNull() ? 0 : valor.toInt();
            FLinhasPorProcesso.emplace_back(processo, linha);
            andamento.passo(linha);
            if (!primeiro && processo == ultimo)
                continue;
            primeiro = false;
            const auto textoDe = [&cdsLog, linha](int f, int tamanho) {
                return f < 0 ? QString() : textoCortado(cdsLog.value(linha, f), tamanho);
            };
            impressao->append();
            impressao->setFieldValue(0, processo);
            impressao->setFieldValue(1, textoDe(fModulo, 50));
            impressao->setFieldValue(2, textoDe(fConfiguracao, 250));
            impressao->setFieldValue(3, textoDe(fDescricao, 400));
            impressao->setFieldValue(4, LeDataHora(fInicio < 0 ? QVariant() : cdsLog.value(linha, fInicio)));
            impressao->setFieldValue(5, LeDataHora(fFim < 0 ? QVariant() : cdsLog.value(linha, fFim)));
            impressao->setFieldValue(6, textoDe(fStatus, 15));
            impressao->post();
            ultimo = processo;
        }
    }
    // The detail copy holds the rows in the result's physical order; the result's own order
    // (its index or filter, if any) is what the walk above saw. Both are the same for the
    // search result, which has neither.
    std::stable_sort(FLinhasPorProcesso.begin(), FLinhasPorProcesso.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    impressao->setIndexFieldNames(QStringLiteral("PROCESSO"));
    andamento.fim();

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
    Andamento andamento(*this, Etapa::Composicao, qint64(FLinhasPorProcesso.size()));

    const QFont titulo = arial(13, true);
    const QFont valor = arial(11, true);
    const QFont normal = arial(11);
    const QFont italico = arial(11, false, true);
    const qreal passo = QFontMetricsF(normal).lineSpacing();
    const auto campo = [&detalhe](const char* nome) { return detalhe.fieldIndex(QLatin1String(nome)); };
    const int fExecucao = campo("EXECUCAO"), fTipo = campo("TIPO"), fMensagem = campo("MENSAGEM"),
              fComando = campo("COMANDO"), fSequencia = campo("SEQUENCIA");
    const auto textoDe = [&detalhe](int linha, int f) {
        return f < 0 ? QString() : Db::displayText(detalhe.value(linha, f));
    };

    // The occurrences' column header, under each run band and atop each continuation page.
    Banda cabecalho;
    cabecalho.altura = 17;
    cabecalho.elementos << texto(QStringLiteral("lblExecucao"), 3, 2, 110, 14, Texto::tr("Data/Hora Execução"), valor);
    cabecalho.elementos << texto(QStringLiteral("lblTipo"), 116, 2, 70, 14, Texto::tr("Tipo"), valor);
    cabecalho.elementos << texto(QStringLiteral("lblDescricao"), 195, 2, 200, 14, Texto::tr("Descrição"), valor);

    qint64 feitas = 0;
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
        } colunas[] = {{QT_TRANSLATE_NOOP("Sentinela::RelatorioLog", "Módulo"), 5, "MODULO", 148},
                       {QT_TRANSLATE_NOOP("Sentinela::RelatorioLog", "Configuração"), 161, "CONFIGURACAO", 168},
                       {QT_TRANSLATE_NOOP("Sentinela::RelatorioLog", "Descrição"), 340, "DESCRICAO", 413},
                       {QT_TRANSLATE_NOOP("Sentinela::RelatorioLog", "Início"), 761, "INICIO", 88},
                       {QT_TRANSLATE_NOOP("Sentinela::RelatorioLog", "Fim"), 859, "FIM", 93},
                       {QT_TRANSLATE_NOOP("Sentinela::RelatorioLog", "Status"), 956, "STATUS", 86}};
        for (const auto& c : colunas) {
            const QString nome = QLatin1String(c.campo);
            run.elementos << texto(QStringLiteral("lbl") + nome, c.x, 2, c.largura, 16, Texto::tr(c.rotulo), titulo);
            // The values wrap inside their box (a date above its time) within the band.
            const QStringList linhas = quebraLinhas(impressao.fieldAsText(nome), valor, c.largura);
            for (qsizetype i = 0; i < linhas.size() && i < 2; ++i)
                run.elementos << texto(nome, c.x, 28 + 11 * qreal(i), c.largura, 11, linhas.at(i), valor);
        }
        paginador.reserva(run.altura + 17 + 15);
        paginador.coloca(run);

        // rlbConvenioAfterPrint: the occurrences of this run only, in the result's order.
        const int processo = impressao.fieldAsInteger(QStringLiteral("PROCESSO"));
        const auto [inicio, fim] =
            std::equal_range(FLinhasPorProcesso.cbegin(), FLinhasPorProcesso.cend(), std::pair<int, int>(processo, 0),
                             [](const auto& a, const auto& b) { return a.first < b.first; });

        paginador.coloca(cabecalho);
        paginador.continuacao(&cabecalho);
        for (auto it = inicio; it != fim; ++it) {
            const int l = it->second;
            // rlbDetalheConvBeforePrint: red for errors, black otherwise.
            const QString tipo = textoDe(l, fTipo);
            const QColor cor = tipo == QLatin1String("Erro") ? QColor(Qt::red) : QColor(Qt::black);
            Banda ocorrencia;
            ocorrencia.elementos << texto(QStringLiteral("EXECUCAO"), 10, 1, 101, passo,
                                          Db::displayText(fExecucao < 0 ? QVariant() : LeDataHora(detalhe.value(l, fExecucao))),
                                          normal, Qt::AlignLeft | Qt::AlignTop, cor);
            ocorrencia.elementos << texto(QStringLiteral("TIPO"), 117, 1, 71, passo, palavraMostrada(tipo), normal,
                                          Qt::AlignLeft | Qt::AlignTop, cor);
            qreal altura =
                1 + std::max(passo, memo(ocorrencia, QStringLiteral("MENSAGEM"), 195, 1, 844, textoDe(l, fMensagem), normal, cor, passo));
            // rldbmCOMANDOBeforePrint: only a text that is there prints, and only when asked for;
            // a statement cut to its first piece says how much was left out.
            if (FImprimeSQL) {
                QString comando = textoDe(l, fComando);
                if (!comando.isEmpty()) {
                    const int sequencia = fSequencia < 0 ? 0 : detalhe.value(l, fSequencia).toInt();
                    const qint64 restante = FRestantesSql.value(ChaveOcorrencia(processo, sequencia), 0);
                    if (restante > 0)
                        comando += Texto::tr(" …\n… (comando cortado: mais %1 caracteres não impressos)")
                                       .arg(numeroAgrupado(restante));
                    altura += memo(ocorrencia, QStringLiteral("COMANDO"), 194, altura, 844, comando, italico, Qt::black, passo);
                }
            }
            ocorrencia.altura = altura + 1;
            paginador.coloca(ocorrencia);
            andamento.passo(++feitas);
        }
        paginador.continuacao(nullptr);
    }
    andamento.fim();
    return paginador.paginas();
}

const QList<TPaginaRelatorio>& TRelatorioLog::Paginas()
{
    if (!FComposto) {
        FPaginas.clear();
        FPaginas = Compoe();
        FComposto = true;
    }
    return FPaginas;
}

void TRelatorioLog::Desenha(QPainter& painter, const TPaginaRelatorio& pagina)
{
    const qreal escala = painter.device()->width() / LarguraPagina;
    painter.save();
    painter.scale(escala, escala);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor cor = Qt::black;
    painter.setPen(cor);
    const QFont* fonte = nullptr;
    for (const Elemento& e : pagina.elementos) {
        if (e.tipo == Elemento::Tipo::Linha) {
            painter.setPen(QPen(Qt::black, e.espessura));
            painter.drawLine(e.area.topLeft(), QPointF(e.area.right(), e.area.top()));
            painter.setPen(cor);
            continue;
        }
        if (e.texto.isEmpty())
            continue;
        if (e.cor != cor) {
            cor = e.cor;
            painter.setPen(cor);
        }
        if (!fonte || !(e.fonte == *fonte)) {
            fonte = &e.fonte;
            painter.setFont(e.fonte);
        }
        if (e.alinhamento == (Qt::AlignLeft | Qt::AlignTop)) {
            // The plain text-at-a-point path, without the layout a text in a box gets: the
            // same place for a line that starts at the box's top left.
            painter.drawText(QPointF(e.area.left(), e.area.top() + painter.fontMetrics().ascent()), e.texto);
            continue;
        }
        painter.drawText(e.area, e.alinhamento | Qt::TextSingleLine, e.texto);
    }
    painter.restore();
}

bool TRelatorioLog::Pinta(QPagedPaintDevice& dispositivo, QPainter& painter)
{
    const QList<TPaginaRelatorio>& paginas = Paginas();
    Andamento andamento(*this, Etapa::Desenho, paginas.size(), dynamic_cast<QPdfWriter*>(&dispositivo) != nullptr);
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        if (i > 0 && !dispositivo.newPage())
            return false;
        Desenha(painter, paginas.at(i));
        andamento.passo(i);
    }
    andamento.fim();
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
    pdf.setTitle(Texto::tr("Consulta Log"));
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
    printer.setDocName(Texto::tr("Consulta Log"));
    QPrintPreviewDialog previa(&printer, parent);
    previa.setWindowTitle(Texto::tr("Consulta Log"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [this](QPrinter* p) { Imprime(p); });
    if (auto* barra = previa.findChild<QToolBar*>()) {
        // First on the toolbar, where the toolbar's overflow never hides it.
        QAction* primeira = barra->actions().value(0);
        auto* pdf = new QAction(Texto::tr("Documento PDF"), barra);
        pdf->setObjectName(QStringLiteral("rlpdfltr1"));
        pdf->setToolTip(Texto::tr("Salvar o relatório como Documento PDF"));
        barra->insertAction(primeira, pdf);
        barra->insertSeparator(primeira);
        if (auto* botao = qobject_cast<QToolButton*>(barra->widgetForAction(pdf)))
            botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QObject::connect(pdf, &QAction::triggered, &previa, [this, &previa] {
            const QString arquivo = FPerguntaArquivo
                                        ? FPerguntaArquivo(&previa)
                                        : QFileDialog::getSaveFileName(&previa, Texto::tr("Documento PDF"), QString(),
                                                                       Texto::tr("Documento PDF (*.pdf)"));
            if (arquivo.isEmpty())
                return;
            if (!SalvaPdf(arquivo))
                showError(&previa, Texto::tr("Não foi possível gravar o arquivo %1.").arg(arquivo),
                          QMessageBox::Warning);
        });
    }
    previa.exec();
}

}  // namespace Sentinela
