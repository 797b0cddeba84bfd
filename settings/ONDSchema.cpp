#include "ONDSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ONDSchema)
};

}  // namespace

namespace Sentinela {

namespace {

QString localNameOf(const QDomNode& node)
{
    const QString local = node.localName();
    return local.isEmpty() ? node.nodeName() : local;
}

QDomElement firstChildNamed(const QDomElement& parent, const QString& name)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (localNameOf(child) == name)
            return child;
    }
    return {};
}

QDomElement newChild(QDomElement& parent, const QString& name)
{
    // A new element belongs to its parent's default namespace. It is created without a
    // namespace of its own: Qt would otherwise repeat the declaration on every element it
    // writes, while a reader gives the element the namespace declared on the root.
    QDomElement child = parent.ownerDocument().createElement(name);
    parent.appendChild(child);
    return child;
}

QList<QDomElement> campoEntries(const QDomElement& campos)
{
    QList<QDomElement> entries;
    for (QDomElement child = campos.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (localNameOf(child) == QLatin1String("Campo"))
            entries << child;
    }
    return entries;
}

// Refuses a document type declaration before the DOM sees the document: no DTD is read and
// no entity it declares can be expanded (nor an external one fetched).
void refuseDocumentType(const QByteArray& content)
{
    QXmlStreamReader reader(content);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            throw ConfiguracaoError(Texto::tr("Documento de configuração recusado: declarações de tipo de "
                                              "documento (DOCTYPE) não são aceitas (linha %1)")
                                        .arg(reader.lineNumber()));
        if (token == QXmlStreamReader::StartElement)
            return;
    }
    if (reader.hasError())
        throw ConfiguracaoError(Texto::tr("Documento de configuração inválido: %1 (linha %2, coluna %3)")
                                    .arg(reader.errorString())
                                    .arg(reader.lineNumber())
                                    .arg(reader.columnNumber()));
}

}  // namespace

// --- Nodes ---------------------------------------------------------------------------------

TXMLTNode::TXMLTNode(const QDomElement& element)
    : m_element(element)
{
}

QString TXMLTNode::nodeName() const
{
    return localNameOf(m_element);
}

QString TXMLTNode::XML() const
{
    QString text;
    QTextStream stream(&text);
    m_element.save(stream, -1);
    return text;
}

QString TXMLTNode::childText(const char* name) const
{
    return firstChildNamed(m_element, QLatin1String(name)).text();
}

void TXMLTNode::setChildText(const char* name, const QString& value)
{
    QDomElement child = firstChildNamed(m_element, QLatin1String(name));
    if (child.isNull())
        child = newChild(m_element, QLatin1String(name));
    while (!child.firstChild().isNull())
        child.removeChild(child.firstChild());
    if (!value.isEmpty())
        child.appendChild(child.ownerDocument().createTextNode(value));
}

QDomElement TXMLTNode::childElement(const char* name)
{
    QDomElement child = firstChildNamed(m_element, QLatin1String(name));
    return child.isNull() ? newChild(m_element, QLatin1String(name)) : child;
}

QString TXMLTCampo::Sequencia() const
{
    return m_element.attribute(QStringLiteral("Sequencia"));
}

void TXMLTCampo::setSequencia(const QString& value)
{
    m_element.setAttribute(QStringLiteral("Sequencia"), value);
}

int TXMLTCampos::Count() const
{
    return int(campoEntries(m_element).size());
}

TXMLTCampo TXMLTCampos::Campo(int index) const
{
    const QList<QDomElement> entries = campoEntries(m_element);
    if (index < 0 || index >= entries.size())
        throw std::out_of_range("Campo: posição fora da lista");
    return TXMLTCampo(entries.at(index));
}

TXMLTCampo TXMLTCampos::Add()
{
    return TXMLTCampo(newChild(m_element, QStringLiteral("Campo")));
}

TXMLTCampo TXMLTCampos::Insert(int index)
{
    const QList<QDomElement> entries = campoEntries(m_element);
    if (index < 0 || index > entries.size())
        throw std::out_of_range("Campo: posição fora da lista");
    if (index == entries.size())
        return Add();
    QDomElement campo = newChild(m_element, QStringLiteral("Campo"));
    m_element.insertBefore(campo, entries.at(index));
    return TXMLTCampo(campo);
}

void TXMLTCampos::Clear()
{
    for (const QDomElement& entry : campoEntries(m_element))
        m_element.removeChild(entry);
}

void TXMLTCampos::Delete(int index)
{
    const QList<QDomElement> entries = campoEntries(m_element);
    if (index < 0 || index >= entries.size())
        throw std::out_of_range("Campo: posição fora da lista");
    m_element.removeChild(entries.at(index));
}

int TXMLTCampos::Remove(const TXMLTCampo& item)
{
    const int index = int(campoEntries(m_element).indexOf(item.element()));
    if (index >= 0)
        m_element.removeChild(item.element());
    return index;
}

TXMLTSelecao::TXMLTSelecao(const QDomDocument& document, const QDomElement& root)
    : TXMLTNode(root)
    , m_document(document)
{
}

// --- Documents -----------------------------------------------------------------------------

TXMLTSelecao NovaSelecao()
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement root = document.createElementNS(QLatin1String(Schema::kTargetNamespace), QStringLiteral("Selecao"));
    document.appendChild(root);
    return TXMLTSelecao(document, root);
}

TXMLTSelecao AbreSelecaoDeBytes(const QByteArray& content)
{
    refuseDocumentType(content);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(content, true, &message, &line, &column))
        throw ConfiguracaoError(Texto::tr("Documento de configuração inválido: %1 (linha %2, coluna %3)")
                                    .arg(message)
                                    .arg(line)
                                    .arg(column));
    const QDomElement root = document.documentElement();
    if (localNameOf(root) != QLatin1String("Selecao"))
        throw ConfiguracaoError(Texto::tr("Documento de configuração inválido: o elemento raiz é \"%1\", "
                                          "esperado \"Selecao\"")
                                    .arg(localNameOf(root)));
    return TXMLTSelecao(document, root);
}

TXMLTSelecao AbreSelecao(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfiguracaoError(Texto::tr("Não foi possível ler o documento de configuração %1: %2")
                                    .arg(path, file.errorString()));
    return AbreSelecaoDeBytes(file.readAll());
}

}  // namespace Sentinela
