#pragma once
// Typed binding of the selection-job document (root element Selecao) over Qt's DOM.
//
// Every element kind has a node class giving named access to its children: reading a leaf
// gives the text of the first child element of that name (empty where there is none), writing
// a leaf creates the element where it is missing (appended after the existing children) and
// sets its text, and reading a nested element gives its typed node, creating it where missing.
// Children are found by local name, so documents in another namespace (or none) read the same;
// new elements take the namespace of the element they are added to.
//
// The node classes are light handles on elements of a shared document (as QDomElement is);
// TXMLTSelecao also keeps its document alive.
// Threads: a document and its handles are used on one thread at a time (QDomDocument is not
// safe to share); different documents may be used on different threads.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include "Error.h"

namespace Sentinela {

// A configuration document that cannot be read or written: the message says why.
class ConfiguracaoError : public Error {
public:
    using Error::Error;
};

namespace Schema {

// The default namespace of the documents this library writes.
inline constexpr char kTargetNamespace[] = "http://www.ondara.com.br/schemas/Selecao";

// Interface identifiers of the element kinds.
inline constexpr char IID_IXMLTSelecao[] = "{4A3F7643-3EB2-4DD7-8468-736DDB610FBF}";
inline constexpr char IID_IXMLTOrigem[] = "{0FC51ABA-A182-4CD8-AE5B-537A524A302B}";
inline constexpr char IID_IXMLTBanco[] = "{B10253BC-F612-4BCC-B55B-427BE9932B35}";
inline constexpr char IID_IXMLTResult[] = "{6BB565E2-DF33-4852-AE56-A1C2E3FE84EF}";
inline constexpr char IID_IXMLTDestino[] = "{8F5CCACC-2FC2-47B9-AA50-0AAA68A0FD92}";
inline constexpr char IID_IXMLTFtp[] = "{BCD1CB40-D734-4EEE-9798-C2F66531B21F}";
inline constexpr char IID_IXMLTSoap[] = "{2483B682-124B-4608-A595-E77A50BF298B}";
inline constexpr char IID_IXMLTCampos[] = "{BE3A3252-A97B-4599-8B54-11813D96F338}";
inline constexpr char IID_IXMLTCampo[] = "{94E64400-85A5-47C4-B1EC-98278431549D}";
inline constexpr char IID_IXMLTAgendamento[] = "{C13BE5CF-4B2F-4113-B3F5-D14E2948A35D}";

}  // namespace Schema

// Common ground of the node classes: one element of the document.
class TXMLTNode {
public:
    explicit TXMLTNode(const QDomElement& element);
    const QDomElement& element() const noexcept { return m_element; }
    QString nodeName() const;  // the local name
    // The element's XML text, without an XML declaration, indentation or line breaks.
    QString XML() const;

protected:
    QString childText(const char* name) const;
    void setChildText(const char* name, const QString& value);
    QDomElement childElement(const char* name);  // creates it where missing

    QDomElement m_element;
};

#define SENTINELA_XMLT_LEAF(Name)                                                                 \
    QString Name() const { return childText(#Name); }                                             \
    void set##Name(const QString& value) { setChildText(#Name, value); }

class TXMLTBanco : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    SENTINELA_XMLT_LEAF(Tipo)
    SENTINELA_XMLT_LEAF(Host)
    SENTINELA_XMLT_LEAF(DataBase)
    SENTINELA_XMLT_LEAF(User)
    SENTINELA_XMLT_LEAF(Passwd)
    SENTINELA_XMLT_LEAF(DMS)
};

class TXMLTResult : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    SENTINELA_XMLT_LEAF(Tipo)
    SENTINELA_XMLT_LEAF(Destino)
    SENTINELA_XMLT_LEAF(Dados)
    SENTINELA_XMLT_LEAF(Mascara)
    SENTINELA_XMLT_LEAF(Criptografia)
};

class TXMLTOrigem : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    SENTINELA_XMLT_LEAF(Tipo)
    TXMLTBanco Banco() { return TXMLTBanco(childElement("Banco")); }
    SENTINELA_XMLT_LEAF(Execute)
    TXMLTResult Result() { return TXMLTResult(childElement("Result")); }
};

class TXMLTFtp : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    SENTINELA_XMLT_LEAF(Servidor)
    SENTINELA_XMLT_LEAF(Porta)
    SENTINELA_XMLT_LEAF(Usuario)
    SENTINELA_XMLT_LEAF(Senha)
    SENTINELA_XMLT_LEAF(CampoPasta)
    SENTINELA_XMLT_LEAF(PastaDestino)
};

class TXMLTSoap : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    SENTINELA_XMLT_LEAF(Url)
    SENTINELA_XMLT_LEAF(Chave)
    SENTINELA_XMLT_LEAF(Usuario)
    SENTINELA_XMLT_LEAF(Senha)
};

class TXMLTDestino : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    SENTINELA_XMLT_LEAF(Modulo)
    SENTINELA_XMLT_LEAF(Redir)
    SENTINELA_XMLT_LEAF(Tipo)
    TXMLTFtp Ftp() { return TXMLTFtp(childElement("Ftp")); }
    TXMLTSoap Soap() { return TXMLTSoap(childElement("Soap")); }
};

class TXMLTCampo : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    QString Sequencia() const;
    void setSequencia(const QString& value);
    SENTINELA_XMLT_LEAF(Nome)
    SENTINELA_XMLT_LEAF(Valor)
};

// The Campo entries of a Campos element, in document order.
class TXMLTCampos : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    int Count() const;
    TXMLTCampo Campo(int index) const;  // from 0; throws std::out_of_range
    TXMLTCampo Add();
    TXMLTCampo Insert(int index);  // before the entry at index; at the end when index == Count()
    void Clear();
    void Delete(int index);
    int Remove(const TXMLTCampo& item);  // the position it had, -1 when it is not an entry here
};

class TXMLTAgendamento : public TXMLTNode {
public:
    using TXMLTNode::TXMLTNode;
    SENTINELA_XMLT_LEAF(Tipo)
    SENTINELA_XMLT_LEAF(Ocorrencia)
    SENTINELA_XMLT_LEAF(Horario)
    SENTINELA_XMLT_LEAF(Intervalo)
    SENTINELA_XMLT_LEAF(DiasLog)
};

class TXMLTSelecao : public TXMLTNode {
public:
    TXMLTSelecao(const QDomDocument& document, const QDomElement& root);
    const QDomDocument& document() const noexcept { return m_document; }
    SENTINELA_XMLT_LEAF(Nome)
    SENTINELA_XMLT_LEAF(Descricao)
    TXMLTOrigem Origem() { return TXMLTOrigem(childElement("Origem")); }
    TXMLTDestino Destino() { return TXMLTDestino(childElement("Destino")); }
    TXMLTCampos Campos() { return TXMLTCampos(childElement("Campos")); }
    TXMLTAgendamento Agendamento() { return TXMLTAgendamento(childElement("Agendamento")); }

private:
    QDomDocument m_document;
};

#undef SENTINELA_XMLT_LEAF

// A new document, XML version "1.0", whose root is an empty Selecao in the target namespace.
TXMLTSelecao NovaSelecao();
// Parses the file, honouring its declared encoding. Documents with a document type declaration
// are refused (no DTD, no entity expansion). Throws ConfiguracaoError with the parser's reason.
TXMLTSelecao AbreSelecao(const QString& path);
// The same for a document already in memory (raw bytes, as in a file).
TXMLTSelecao AbreSelecaoDeBytes(const QByteArray& content);

}  // namespace Sentinela
