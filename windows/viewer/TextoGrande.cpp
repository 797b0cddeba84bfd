/*
 * Shows a text of many lines in a scroll area, painting only the lines in view, and finds strings
 * in it. setTexto scans the text once and keeps where each line starts in m_inicios; scrolling,
 * painting and finding all work from that table and never copy the whole text. The vertical bar
 * counts lines and the horizontal one pixels. procura stores the found range, mostraPosicao
 * scrolls to it and pintaLinha paints its mark. Whatever changes the text, the font or the
 * viewport size must be followed by ajustaBarras.
 */
#include "TextoGrande.h"

#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace Sentinela {

namespace {

// The blank left of the text, in pixels.
constexpr int kMargem = 4;

// What a piece of a painted XML line is.
enum class Peca { Texto, Marca, Nome, Atributo, Valor, Comentario };

// coresPara fills this by position, so the order of the fields must match its two lists.
struct Cores {
    QColor texto, marca, nome, atributo, valor, comentario;
};

// The usual colours of an XML view on a light base; lighter ones of the same hues on a dark one.
Cores coresPara(const QPalette& palette)
{
    // Base is also the viewport's background role, so the choice follows the colour really behind
    // the text. Lightness runs from 0 to 255.
    if (palette.color(QPalette::Base).lightness() >= 128)
        return {palette.color(QPalette::Text), QColor(0x00, 0x00, 0xff), QColor(0x99, 0x00, 0x00),
                QColor(0xff, 0x00, 0x00), QColor(0x00, 0x00, 0xff), QColor(0x80, 0x80, 0x80)};
    return {palette.color(QPalette::Text), QColor(0x80, 0xb0, 0xff), QColor(0xff, 0x9e, 0x80),
            QColor(0xff, 0x80, 0x80), QColor(0x9c, 0xd0, 0xff), QColor(0xa8, 0xa8, 0xa8)};
}

// Returns a reference into cores, which must outlive its use.
const QColor& corDa(const Cores& cores, Peca peca)
{
    switch (peca) {
    case Peca::Marca: return cores.marca;
    case Peca::Nome: return cores.nome;
    case Peca::Atributo: return cores.atributo;
    case Peca::Valor: return cores.valor;
    case Peca::Comentario: return cores.comentario;
    case Peca::Texto: break;
    }
    return cores.texto;
}

// The pieces of one line of XML, each with its kind, read from the start of the line as text
// (a line that begins inside a tag is coloured as text up to its first "<").
template <typename Sink>
void pecasXml(QStringView linha, const Sink& sink)
{
    // Nome is the tag's name, Dentro the rest of the tag outside quotes. For <a b="c"> the pieces
    // are "<" Marca, "a" Nome, a blank as Texto, "b" Atributo, "=" Marca, "c" with its quotes as
    // Valor, and ">" Marca.
    enum class Estado { Texto, Nome, Dentro, Valor, Comentario } estado = Estado::Texto;
    QChar aspas;
    qsizetype inicio = 0;
    Peca atual = Peca::Texto;
    // Ends the running piece before fim and starts the next one there. Empty pieces are not sent,
    // so callers may cut twice at one position.
    const auto corta = [&](qsizetype fim, Peca proxima) {
        if (fim > inicio)
            sink(linha.mid(inicio, fim - inicio), atual);
        inicio = fim;
        atual = proxima;
    };
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha.at(i);
        switch (estado) {
        case Estado::Texto:
            if (c == u'<') {
                if (linha.mid(i).startsWith(u"<!--")) {
                    corta(i, Peca::Comentario);
                    estado = Estado::Comentario;
                    // Skips the rest of "<!--"; the loop's own step then lands on the first
                    // character of the comment.
                    i += 3;
                    break;
                }
                corta(i, Peca::Marca);
                qsizetype j = i + 1;
                // Takes the whole opening mark as one piece: "</", "<?" or "<!".
                while (j < linha.size() && (linha.at(j) == u'/' || linha.at(j) == u'?' || linha.at(j) == u'!'))
                    ++j;
                corta(j, Peca::Nome);
                // The loop's step brings i back to j, the first character of the name.
                i = j - 1;
                estado = Estado::Nome;
            }
            break;
        case Estado::Nome:
        case Estado::Dentro:
            if (c == u'>' || c == u'/' || c == u'?') {
                corta(i, Peca::Marca);
                if (c == u'>') {
                    corta(i + 1, Peca::Texto);
                    estado = Estado::Texto;
                }
            } else if (c == u'=') {
                corta(i, Peca::Marca);
                corta(i + 1, Peca::Texto);
            } else if (c == u'"' || c == u'\'') {
                corta(i, Peca::Valor);
                aspas = c;
                estado = Estado::Valor;
            } else if (c.isSpace()) {
                // Only the first blank of a run cuts, since the ones after it already belong to a
                // Texto piece.
                if (estado == Estado::Nome || atual != Peca::Texto)
                    corta(i, Peca::Texto);
                // A later word in the tag is now an attribute, no longer the tag's name.
                estado = Estado::Dentro;
            } else if (atual != Peca::Atributo && estado == Estado::Dentro) {
                corta(i, Peca::Atributo);
            }
            break;
        case Estado::Valor:
            // Only the quote that opened the value closes it, so "it's" stays one piece.
            if (c == aspas) {
                corta(i + 1, Peca::Texto);
                estado = Estado::Dentro;
            }
            break;
        case Estado::Comentario:
            if (c == u'>' && i >= 2 && linha.at(i - 1) == u'-' && linha.at(i - 2) == u'-') {
                corta(i + 1, Peca::Texto);
                estado = Estado::Texto;
            }
            break;
        }
    }
    // Sends what is left. The pieces thus cover the line without gaps, which the painter relies on
    // to place each one after the last.
    corta(linha.size(), Peca::Texto);
}

}  // namespace

TextoGrande::TextoGrande(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // m_inicios is never empty and starts with 0: even an empty text has one line, and linhaDe
    // needs that first entry.
    m_inicios.push_back(0);
}

TextoGrande::~TextoGrande() = default;

void TextoGrande::limpa()
{
    setTexto(QString(), false);
}

void TextoGrande::setTexto(QString texto, bool xml)
{
    m_texto = std::move(texto);
    m_xml = xml;
    // The old find refers to positions in the old text, so it must go before the next paint.
    m_achadoInicio = -1;
    m_achadoTamanho = 0;
    // Swapping with an empty vector frees the old table's memory, which clear() would keep.
    std::vector<qsizetype>().swap(m_inicios);
    // A guess of 40 characters a line, to save regrowing; shrink_to_fit below returns the excess.
    m_inicios.reserve(std::size_t(m_texto.size() / 40 + 1));
    m_inicios.push_back(0);
    m_maisLonga = 0;
    m_quebrou = false;
    const char16_t* dados = reinterpret_cast<const char16_t*>(m_texto.constData());
    const qsizetype total = m_texto.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < total; ++i) {
        // Tested before the length limit, so a line of exactly kColunasPorLinha characters ends at
        // its own line break and is not followed by an empty line. "a\nb\n" gives the starts 0, 2
        // and 4, the last one an empty line.
        if (dados[i] == u'\n') {
            m_maisLonga = std::max<int>(m_maisLonga, int(i - inicio));
            inicio = i + 1;
            m_inicios.push_back(inicio);
        } else if (i - inicio == kColunasPorLinha) {
            m_maisLonga = kColunasPorLinha;
            m_quebrou = true;
            inicio = i;
            m_inicios.push_back(inicio);
        }
    }
    // The last line has no line break after it, so the loop has not measured it.
    m_maisLonga = std::max<int>(m_maisLonga, int(total - inicio));
    m_inicios.shrink_to_fit();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // Needs the finished m_inicios and m_maisLonga.
    ajustaBarras();
    viewport()->update();
}

qsizetype TextoGrande::primeiraLinhaVisivel() const
{
    return verticalScrollBar()->value();
}

void TextoGrande::ajustaBarras()
{
    const QFontMetrics fm(font());
    const int altura = std::max(1, fm.lineSpacing());
    const int visiveis = std::max(1, viewport()->height() / altura);
    QScrollBar* v = verticalScrollBar();
    // The last position puts the final line at the bottom of the view: 100 lines with 30 visible
    // give a maximum of 70.
    v->setRange(0, int(std::max<qsizetype>(0, linhas() - visiveis)));
    v->setPageStep(visiveis);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    // The width is estimated from the longest line's character count, which avoids measuring every
    // line. It suits the fixed-pitch font set in the constructor.
    const int largura = fm.horizontalAdvance(QLatin1Char('M')) * (m_maisLonga + 1) + 2 * kMargem;
    h->setRange(0, std::max(0, largura - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(fm.horizontalAdvance(QLatin1Char('M')) * 4);
}

qsizetype TextoGrande::linhaDe(qsizetype posicao) const
{
    const auto it = std::upper_bound(m_inicios.begin(), m_inicios.end(), posicao);
    return qsizetype(it - m_inicios.begin()) - 1;
}

void TextoGrande::mostraPosicao(qsizetype posicao)
{
    const qsizetype linha = linhaDe(posicao);
    QScrollBar* v = verticalScrollBar();
    if (linha < v->value() || linha >= v->value() + v->pageStep())
        v->setValue(int(std::max<qsizetype>(0, linha - v->pageStep() / 2)));
    const QFontMetrics fm(font());
    const QStringView antes = QStringView(m_texto).mid(m_inicios[std::size_t(linha)],
                                                        posicao - m_inicios[std::size_t(linha)]);
    const int x = fm.horizontalAdvance(antes.toString());
    QScrollBar* h = horizontalScrollBar();
    // A position within the last eight character widths of the right edge also scrolls, to leave
    // room for the text that follows it.
    if (x < h->value() || x > h->value() + viewport()->width() - fm.horizontalAdvance(QLatin1Char('M')) * 8)
        h->setValue(std::max(0, x - viewport()->width() / 3));
    viewport()->update();
}

bool TextoGrande::procura(const QString& oQue, bool paraTras)
{
    // An empty search leaves the previous find and its mark as they were.
    if (oQue.isEmpty() || m_texto.isEmpty())
        return false;
    qsizetype achado = -1;
    if (!paraTras) {
        // Starts one character after the last find, so overlapping matches count: "aa" in "aaa" is
        // found at 0, then at 1, and then wraps to 0.
        const qsizetype de = m_achadoInicio < 0 ? 0 : m_achadoInicio + 1;
        achado = m_texto.indexOf(oQue, de, Qt::CaseInsensitive);
        if (achado < 0 && de > 0)
            achado = m_texto.indexOf(oQue, 0, Qt::CaseInsensitive);
    } else {
        const qsizetype de = m_achadoInicio <= 0 ? m_texto.size() : m_achadoInicio - 1;
        // Nothing lies before a find at position 0, so the search goes straight to the wrap from
        // the end.
        achado = m_achadoInicio == 0 ? -1 : m_texto.lastIndexOf(oQue, de, Qt::CaseInsensitive);
        if (achado < 0)
            achado = m_texto.lastIndexOf(oQue, m_texto.size(), Qt::CaseInsensitive);
    }
    // A failed search stores -1, which removes the mark and makes the next search begin at the end
    // of the text it starts from.
    m_achadoInicio = achado;
    m_achadoTamanho = achado < 0 ? 0 : oQue.size();
    if (achado >= 0)
        mostraPosicao(achado);
    viewport()->update();
    return achado >= 0;
}

void TextoGrande::pintaLinha(QPainter& painter, qsizetype linha, int y)
{
    const qsizetype inicio = m_inicios[std::size_t(linha)];
    qsizetype fim = std::size_t(linha + 1) < m_inicios.size() ? m_inicios[std::size_t(linha + 1)] : m_texto.size();
    // The table's next start lies after the line break, so "\n" and a "\r" before it are taken off
    // here.
    while (fim > inicio && (m_texto.at(fim - 1) == u'\n' || m_texto.at(fim - 1) == u'\r'))
        --fim;
    const QStringView texto = QStringView(m_texto).mid(inicio, fim - inicio);
    const QFontMetrics fm = painter.fontMetrics();
    int x = kMargem - horizontalScrollBar()->value();
    const int base = y + fm.ascent();

    // The mark of the find behind the characters it covers.
    if (m_achadoInicio >= 0 && m_achadoInicio < fim && m_achadoInicio + m_achadoTamanho > inicio) {
        // The find is clipped to this line, as it may run over a cut into the next. For a line
        // from 100 to 140 and a find of 20 characters at 130, columns 30 to 40 are marked here and
        // the rest on the next line.
        const qsizetype de = std::max(m_achadoInicio, inicio) - inicio;
        const qsizetype ate = std::min(m_achadoInicio + m_achadoTamanho, fim) - inicio;
        const int x0 = x + fm.horizontalAdvance(texto.left(de).toString());
        const int x1 = x + fm.horizontalAdvance(texto.left(ate).toString());
        painter.fillRect(QRect(x0, y, std::max(2, x1 - x0), fm.lineSpacing()), palette().color(QPalette::Highlight));
    }

    const Cores cores = coresPara(palette());
    const auto pinta = [&](QStringView peca, Peca tipo) {
        QString s = peca.toString();
        // The width is taken after the tabs are replaced, so the next piece starts where this one
        // really ends.
        s.replace(QLatin1Char('\t'), QLatin1String("    "));
        const int largura = fm.horizontalAdvance(s);
        // Pieces outside the view are not drawn, but x must still advance past them.
        if (x + largura >= 0 && x < viewport()->width()) {
            painter.setPen(corDa(cores, tipo));
            painter.drawText(x, base, s);
        }
        x += largura;
    };
    if (m_xml)
        pecasXml(texto, pinta);
    else
        pinta(texto, Peca::Texto);
}

void TextoGrande::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const int altura = std::max(1, painter.fontMetrics().lineSpacing());
    const qsizetype primeira = verticalScrollBar()->value();
    // The division drops a partly visible row: 605 pixels at 20 a row give 30, and the 2 added
    // cover the 31st. The line count keeps the index inside the table.
    const qsizetype ultima = std::min<qsizetype>(linhas(), primeira + viewport()->height() / altura + 2);
    for (qsizetype linha = primeira; linha < ultima; ++linha)
        pintaLinha(painter, linha, int(linha - primeira) * altura);
}

void TextoGrande::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page steps and both ranges depend on the viewport's size.
    ajustaBarras();
}

void TextoGrande::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes the line height and character width behind both ranges.
        ajustaBarras();
        viewport()->update();
    }
}

void TextoGrande::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        // Handled here, so the base class does not see the key; the other keys go to it for the
        // usual scrolling.
        return;
    }
    if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace Sentinela
