/*
 * Re-indents an XML document by copying the tokens of a stream reader to a string, node by node.
 * RecuaXml drives the loop, and Escritor keeps what must survive between tokens: the depth, and a
 * start tag whose ">" is held back until the next token shows whether the element has children.
 * Each branch that writes a child node must therefore call fechaAbertura and then recuo before its
 * own text. The result reaches the caller only when the whole document was read.
 */
#include "RecuoXml.h"

#include <QXmlStreamReader>

namespace Sentinela {

namespace {

// The reader hands over resolved text, so the markup characters must be escaped again or the
// output would not parse. The quote needs it only in attributes, which are written between double
// quotes: a"b becomes a&quot;b there and stays a"b in element text.
void escapa(QStringView texto, bool atributo, QString& saida)
{
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '&': saida += QLatin1String("&amp;"); break;
        case '<': saida += QLatin1String("&lt;"); break;
        case '>': saida += QLatin1String("&gt;"); break;
        case '"':
            if (atributo) {
                saida += QLatin1String("&quot;");
                break;
            }
            saida += c;
            break;
        default: saida += c;
        }
    }
}

// Appends every piece in order (Qt 6.4 concatenates no string views).
template <typename... Pecas>
void junta(QString& saida, const Pecas&... pecas)
{
    (saida.append(pecas), ...);
}

struct Escritor {
    QString& saida;
    // Raised only by fechaAbertura, so an element without child nodes never changes it and its end
    // tag must not lower it.
    int nivel = 0;
    bool aberto = false;      // a start tag written without its ">" yet
    bool textoPendente = false;
    QString texto;            // the text of the open element, held until its end decides the form

    void recuo() { saida += QString(nivel * 2, QLatin1Char(' ')); }
    // Ends the held start tag as one that has children.
    void fechaAbertura()
    {
        if (!aberto)
            return;
        saida += QLatin1String(">\n");
        aberto = false;
        ++nivel;
        // Text that came before the first child gets a line of its own, one level inside the
        // element. For <a>x<b/></a> the lines are <a>, then x and <b/> with two blanks each, then
        // </a>.
        if (textoPendente) {
            recuo();
            escapa(QStringView(texto).trimmed(), false, saida);
            saida += QLatin1Char('\n');
        }
        textoPendente = false;
        texto.clear();
    }
};

}  // namespace

Recuo RecuaXml(const QString& xml, QString* saida, const std::atomic<bool>& cancelado)
{
    // Cleared before the first token, so that the early returns below leave it empty. For the same
    // reason xml and *saida must be different strings.
    saida->clear();
    QString out;
    out.reserve(xml.size() + xml.size() / 4);
    Escritor w{out, 0, false, false, {}};
    QXmlStreamReader reader(xml);
    int passos = 0;
    while (!reader.atEnd()) {
        // The flag is looked at once in 16384 tokens, which keeps its cost out of the loop.
        // Relaxed order is enough because no other data is passed along with it.
        if ((++passos & 0x3fff) == 0 && cancelado.load(std::memory_order_relaxed))
            return Recuo::Cancelado;
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // The version is empty when the document has no XML declaration, and then none is
            // written.
            if (!reader.documentVersion().isEmpty()) {
                junta(out, QLatin1String("<?xml version=\""), reader.documentVersion(), QLatin1Char('"'));
                if (!reader.documentEncoding().isEmpty())
                    junta(out, QLatin1String(" encoding=\""), reader.documentEncoding(), QLatin1Char('"'));
                if (reader.isStandaloneDocument())
                    out += QLatin1String(" standalone=\"yes\"");
                out += QLatin1String("?>\n");
            }
            break;
        case QXmlStreamReader::StartElement: {
            // Closes the parent's held tag first, which also raises the level that recuo uses for
            // this element.
            w.fechaAbertura();
            w.recuo();
            junta(out, QLatin1Char('<'), reader.qualifiedName());
            // The reader reports namespace declarations apart from the attributes, so they would
            // be lost if only the attributes were copied.
            for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                if (ns.prefix().isEmpty())
                    out += QLatin1String(" xmlns=\"");
                else
                    junta(out, QLatin1String(" xmlns:"), ns.prefix(), QLatin1String("=\""));
                escapa(ns.namespaceUri(), true, out);
                out += QLatin1Char('"');
            }
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                junta(out, QLatin1Char(' '), a.qualifiedName(), QLatin1String("=\""));
                escapa(a.value(), true, out);
                out += QLatin1Char('"');
            }
            w.aberto = true;
            break;
        }
        case QXmlStreamReader::EndElement:
            // Still open means that no child was written: the element ends on its own line, as
            // <a>x</a> with text or <a/> without, and the level stays as it was.
            if (w.aberto) {
                if (w.textoPendente) {
                    out += QLatin1Char('>');
                    escapa(QStringView(w.texto).trimmed(), false, out);
                    junta(out, QLatin1String("</"), reader.qualifiedName(), QLatin1String(">\n"));
                } else {
                    out += QLatin1String("/>\n");
                }
                w.textoPendente = false;
                w.texto.clear();
                w.aberto = false;
            } else {
                --w.nivel;
                w.recuo();
                junta(out, QLatin1String("</"), reader.qualifiedName(), QLatin1String(">\n"));
            }
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                // A CDATA section counts as a child with its own line, and its text is not escaped
                // because markup characters are literal in it.
                w.fechaAbertura();
                w.recuo();
                junta(out, QLatin1String("<![CDATA["), reader.text(), QLatin1String("]]>\n"));
            } else if (w.aberto) {
                // The text of an element may come in several pieces (around an entity).
                w.texto += reader.text();
                // Trimming serves only this test. The pieces are joined untrimmed, so blanks
                // beside an entity, as in "a &amp; b", survive until the whole text is written.
                w.textoPendente = !QStringView(w.texto).trimmed().isEmpty();
            } else if (!reader.isWhitespace()) {
                w.recuo();
                escapa(QStringView(reader.text()).trimmed(), false, out);
                out += QLatin1Char('\n');
            }
            break;
        case QXmlStreamReader::Comment:
            w.fechaAbertura();
            w.recuo();
            junta(out, QLatin1String("<!--"), reader.text(), QLatin1String("-->\n"));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w.fechaAbertura();
            w.recuo();
            junta(out, QLatin1String("<?"), reader.processingInstructionTarget());
            if (!reader.processingInstructionData().isEmpty())
                junta(out, QLatin1Char(' '), reader.processingInstructionData());
            out += QLatin1String("?>\n");
            break;
        case QXmlStreamReader::DTD:
            junta(out, reader.text(), QLatin1Char('\n'));
            break;
        // A reference the reader could not resolve is written back by name, after the text that
        // preceded it.
        case QXmlStreamReader::EntityReference:
            w.fechaAbertura();
            w.recuo();
            junta(out, QLatin1Char('&'), reader.name(), QLatin1String(";\n"));
            break;
        default:
            break;
        }
    }
    // The reader also stops at an error, so leaving the loop does not prove that the document was
    // complete. The partial text is dropped here.
    if (reader.hasError())
        return Recuo::NaoAnalisa;
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    *saida = std::move(out);
    return Recuo::Feito;
}

}  // namespace Sentinela
