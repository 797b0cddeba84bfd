#include "ViewText.h"

#include "ConsultaLog.h"
#include "DbAccess.h"
#include "ErrorBox.h"
#include "Platform.h"
#include "udmSentinela.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDomDocument>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTextStream>
#include <QTime>
#include <QVBoxLayout>

namespace Sentinela {

namespace {

QFont fonteTahoma11()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

// The busy cursor while the text is read.
struct CursorOcupado {
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;
};

// Colours of the document view, after the usual XML view of a browser.
const char kCorMarca[] = "#0000ff";     // < > </ />
const char kCorNome[] = "#990000";      // element names
const char kCorAtributo[] = "#ff0000";  // attribute names
const char kCorValor[] = "#0000ff";     // attribute values
const char kCorTexto[] = "#000000";     // text content
const char kCorComentario[] = "#888888";
const char kCorInstrucao[] = "#0000ff";

QString cor(const char* color, const QString& text)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(color), text);
}

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString recuo(int depth)
{
    return QString(depth * 2, QLatin1Char(' '));
}

QString abertura(const QDomElement& element, bool vazio)
{
    QString html = cor(kCorMarca, QStringLiteral("&lt;")) + cor(kCorNome, esc(element.tagName()));
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attr = attributes.item(i).toAttr();
        html += QLatin1Char(' ') + cor(kCorAtributo, esc(attr.name())) + cor(kCorMarca, QStringLiteral("=")) +
                cor(kCorValor, QStringLiteral("\"") + esc(attr.value()) + QStringLiteral("\""));
    }
    html += cor(kCorMarca, vazio ? QStringLiteral("/&gt;") : QStringLiteral("&gt;"));
    return html;
}

QString fechamento(const QDomElement& element)
{
    return cor(kCorMarca, QStringLiteral("&lt;/")) + cor(kCorNome, esc(element.tagName())) +
           cor(kCorMarca, QStringLiteral("&gt;"));
}

void nodeHtml(const QDomNode& node, int depth, QString& out)
{
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        const QDomNodeList children = element.childNodes();
        if (children.isEmpty()) {
            out += recuo(depth) + abertura(element, true) + QLatin1Char('\n');
            return;
        }
        // An element holding only text stays on one line.
        if (children.count() == 1 && children.at(0).isText() && !children.at(0).isCDATASection()) {
            out += recuo(depth) + abertura(element, false) +
                   QStringLiteral("<b>") + cor(kCorTexto, esc(children.at(0).nodeValue())) + QStringLiteral("</b>") +
                   fechamento(element) + QLatin1Char('\n');
            return;
        }
        out += recuo(depth) + abertura(element, false) + QLatin1Char('\n');
        for (int i = 0; i < children.count(); ++i)
            nodeHtml(children.at(i), depth + 1, out);
        out += recuo(depth) + fechamento(element) + QLatin1Char('\n');
    } else if (node.isCDATASection()) {
        out += recuo(depth) + cor(kCorMarca, QStringLiteral("&lt;![CDATA[")) + esc(node.nodeValue()) +
               cor(kCorMarca, QStringLiteral("]]&gt;")) + QLatin1Char('\n');
    } else if (node.isText()) {
        const QString text = node.nodeValue().trimmed();
        if (!text.isEmpty())
            out += recuo(depth) + QStringLiteral("<b>") + cor(kCorTexto, esc(text)) + QStringLiteral("</b>\n");
    } else if (node.isComment()) {
        out += recuo(depth) + cor(kCorComentario, QStringLiteral("&lt;!--") + esc(node.nodeValue()) +
                                                      QStringLiteral("--&gt;")) + QLatin1Char('\n');
    } else if (node.isProcessingInstruction()) {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        out += recuo(depth) + cor(kCorInstrucao, QStringLiteral("&lt;?") + esc(pi.target()) + QLatin1Char(' ') +
                                                     esc(pi.data()) + QStringLiteral("?&gt;")) + QLatin1Char('\n');
    }
}

// Whether the document declares no encoding or one that a text stream can write.
bool codificacaoGravavel(const QDomDocument& document)
{
    const QDomNode first = document.firstChild();
    if (!first.isProcessingInstruction() || first.nodeName() != QLatin1String("xml"))
        return true;
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = encoding.match(first.toProcessingInstruction().data());
    if (!match.hasMatch())
        return true;
    return QStringConverter::encodingForName(match.captured(1).toLatin1().constData()).has_value();
}

}  // namespace

TfrmViewText::TfrmViewText(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmViewText"));
    setWindowTitle(tr("Visualizador XML/SQL"));
    setFont(fonteTahoma11());
    resize(521, 463);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Both display controls share the area above the button panel; one of them is seen.
    auto* area = new QWidget(this);
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    wbView = new QTextBrowser(area);
    wbView->setObjectName(QStringLiteral("wbView"));
    wbView->setOpenLinks(false);
    wbView->setContextMenuPolicy(Qt::CustomContextMenu);
    edtSQL = new QTextEdit(area);
    edtSQL->setObjectName(QStringLiteral("edtSQL"));
    edtSQL->setReadOnly(true);
    edtSQL->setAcceptRichText(false);
    edtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtSQL->setFont(fonteTahoma11());
    edtSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    areaLayout->addWidget(wbView, 0, 0);
    areaLayout->addWidget(edtSQL, 0, 0);
    wbView->hide();
    layout->addWidget(area, 1);

    pmcopyweb = new QMenu(this);
    pmcopyweb->setObjectName(QStringLiteral("pmcopyweb"));
    MenuItem1 = pmcopyweb->addAction(tr("Copiar"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    connect(MenuItem1, &QAction::triggered, this, &TfrmViewText::MenuItem1Click);
    connect(wbView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmcopyweb->popup(wbView->viewport()->mapToGlobal(pos)); });

    pmCopySQL = new QMenu(this);
    pmCopySQL->setObjectName(QStringLiteral("pmCopySQL"));
    Copiar1 = pmCopySQL->addAction(tr("Copiar"));
    Copiar1->setObjectName(QStringLiteral("Copiar1"));
    connect(Copiar1, &QAction::triggered, this, &TfrmViewText::Copiar1Click);
    connect(edtSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmCopySQL->popup(edtSQL->viewport()->mapToGlobal(pos)); });

    pnlBotoes = new QFrame(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    pnlBotoes->setFrameShape(QFrame::StyledPanel);
    pnlBotoes->setFixedHeight(41);
    btnClienteOk = new QPushButton(QStringLiteral("Ok"), pnlBotoes);
    btnClienteOk->setObjectName(QStringLiteral("btnClienteOk"));
    btnClienteOk->setGeometry(220, 8, 75, 25);
    btnClienteOk->setDefault(true);
    connect(btnClienteOk, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(pnlBotoes);
}

TfrmViewText::~TfrmViewText() = default;

QString TfrmViewText::ComandoTexto(const QString& tipo, int processo, int sequencia)
{
    return ComandoTextoDaOcorrencia(tipo, processo, sequencia);
}

QString TfrmViewText::htmlDoDocumento(const QDomDocument& document)
{
    QString body;
    const QDomNodeList children = document.childNodes();
    for (int i = 0; i < children.count(); ++i)
        nodeHtml(children.at(i), 0, body);
    return QStringLiteral("<pre style=\"font-family:'DejaVu Sans Mono'; font-size:9pt\">") + body +
           QStringLiteral("</pre>");
}

void TfrmViewText::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FCarregado)
        return;
    FCarregado = true;
    try {
        FormShow();
    } catch (const std::exception& error) {
        showError(this, errorMessage(error));
    }
}

void TfrmViewText::FormShow()
{
    TdmSentinela* dm = dmSentinela();
    if (!dm)
        throw Db::DbError(tr("Nenhum módulo de dados ativo para ler o texto da ocorrência."));

    QString arquivo;
    // The temporary file goes, whatever happens below.
    struct Remove {
        const QString& arquivo;
        ~Remove()
        {
            if (!arquivo.isEmpty() && QFile::exists(arquivo))
                QFile::remove(arquivo);
        }
    } remove{arquivo};

    Db::SqlDataSet& sds = dm->sdsAux();
    {
        CursorOcupado ocupado;
        sds.close();
        sds.setCommandText(ComandoTexto(sPbTipo, iPbProcesso, iPbSequencia));
        sds.open();
    }
    struct Fecha {
        Db::SqlDataSet& sds;
        ~Fecha() { sds.close(); }
    } fecha{sds};
    if (sds.isEmpty())
        return;

    arquivo = Platform::hostExecutableFolder() + QStringLiteral("TEMP") +
              QTime::currentTime().toString(QStringLiteral("HHmmss"));
    edtSQL->clear();
    wbView->hide();
    edtSQL->hide();

    if (sPbTipo != QLatin1String("XML")) {
        CursorOcupado ocupado;
        QString texto;
        while (!sds.eof()) {
            texto += sds.fieldAsText(QStringLiteral("CAMPO"));
            sds.next();
        }
        edtSQL->setPlainText(texto);
        edtSQL->show();
        return;
    }

    arquivo += QStringLiteral(".xml");
    const QString campo = sds.fieldAsText(QStringLiteral("CAMPO"));
    if (!MostraXML(campo, arquivo)) {
        wbView->hide();
        edtSQL->setPlainText(campo);
        edtSQL->show();
    }
}

bool TfrmViewText::MostraXML(const QString& campo, const QString& arquivo)
{
    QDomDocument documento;
    if (!documento.setContent(campo))
        return false;

    // The file carries the document in the encoding its declaration names. An encoding the
    // writer does not know (windows-1252, say) would leave UTF-8 bytes under that declaration,
    // which reads back garbled: such a document is written in UTF-8 with a declaration to match.
    const QDomNode::EncodingPolicy politica =
        codificacaoGravavel(documento) ? QDomNode::EncodingFromDocument : QDomNode::EncodingFromTextStream;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        stream.setEncoding(QStringConverter::Utf8);
        documento.save(stream, 2, politica);
    }
    if (!Platform::writePrivateFile(arquivo, bytes))
        return false;

    // The view reads the file completely before it is removed.
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument lido;
    const bool ok = lido.setContent(&file);
    file.close();
    QFile::remove(arquivo);
    if (!ok)
        return false;

    FCorpoDocumento = htmlDoDocumento(lido);
    wbView->setHtml(QStringLiteral("<html><body>") + FCorpoDocumento + QStringLiteral("</body></html>"));
    wbView->show();
    return true;
}

void TfrmViewText::Copiar1Click()
{
    edtSQL->selectAll();
    edtSQL->copy();
}

void TfrmViewText::MenuItem1Click()
{
    QGuiApplication::clipboard()->setText(FCorpoDocumento);
}

}  // namespace Sentinela
