/*
 * Shows one text in one of three controls that share the same place: a plain text area, a browser
 * for coloured XML, or a painted view for long texts. The first show starts a background reading,
 * whose result is shared with the window through FLeitura; when it ends, Mostra chooses the
 * control by length and kind. A short XML payload is parsed, saved to a temporary file, parsed
 * again from it and turned into HTML, with the plain text area as the fallback. Finding and
 * copying then work on whichever control is not hidden, so just one of the three may be left
 * unhidden at a time.
 */
#include "ViewText.h"

#include "ConsultaLog.h"
#include "DbAccess.h"
#include "ErrorBox.h"
#include "Platform.h"
#include "RecuoXml.h"
#include "TextoGrande.h"
#include "TextoOcorrencia.h"
#include "TrabalhoDeFundo.h"
#include "udmSentinela.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDomDocument>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>
#include <QStringConverter>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTextStream>
#include <QTime>
#include <QVBoxLayout>

namespace Sentinela {

namespace {

// The fixed-pitch font of the system at the size of the application's font: a host that sets a
// larger font gets larger text here too.
QFont fonteFixa()
{
    // Qt reports a point size of -1 for a font whose size was set in pixels, hence the two
    // branches: a 12-pixel application font gives pointSizeF() -1 and pixelSize() 12, and the
    // second branch copies the 12.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont aplicacao = QApplication::font();
    if (aplicacao.pointSizeF() > 0)
        font.setPointSizeF(aplicacao.pointSizeF());
    else if (aplicacao.pixelSize() > 0)
        font.setPixelSize(aplicacao.pixelSize());
    return font;
}

// How long the worker waits for the server to take its connection.
constexpr int kEsperaConexaoMs = 10000;

// Colours of the document view, after the usual XML view of a browser.
const char kCorMarca[] = "#0000ff";     // < > </ />
const char kCorNome[] = "#990000";      // element names
const char kCorAtributo[] = "#ff0000";  // attribute names
const char kCorValor[] = "#0000ff";     // attribute values
const char kCorTexto[] = "#000000";     // text content
const char kCorComentario[] = "#888888";
const char kCorInstrucao[] = "#0000ff";

// The text must already be HTML, since it goes in unescaped. Both arguments are given to one arg()
// call so that they are replaced in a single pass: a payload holding "%1" stays as it is, where
// chained calls could replace it.
QString cor(const char* color, const QString& text)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(color), text);
}

// Names and values of the payload pass through here before they join the markup; without it, a
// value such as "<b>" would be read by the browser as a tag and vanish from the view.
QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Two spaces a level, so depth 3 gives six. They are seen because htmlDoDocumento wraps the result
// in a pre element; elsewhere HTML would collapse them.
QString recuo(int depth)
{
    return QString(depth * 2, QLatin1Char(' '));
}

// With vazio the tag closes itself with "/>" and the caller must not add fechamento(); otherwise
// the caller must add it after the content.
QString abertura(const QDomElement& element, bool vazio)
{
    QString html = cor(kCorMarca, QStringLiteral("&lt;")) + cor(kCorNome, esc(element.tagName()));
    // The map keeps no particular order, so the attributes may be shown in another order than the
    // payload's.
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

// Appends the node and, by recursion, its children to out, ending each piece with a line break.
// For <a b="1"><c>x</c></a> at depth 0 it writes three lines: <a b="1">, then <c>x</c> indented by
// two spaces, then </a>. A node of a kind not tested here, such as a document type, adds nothing.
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
            // The value is not trimmed here, unlike text that stands beside other nodes, so its
            // own spaces and line breaks are kept.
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
        // This test must come before isText(), which is true for a CDATA section as well; in the
        // other order the section would lose its markers and be trimmed.
        out += recuo(depth) + cor(kCorMarca, QStringLiteral("&lt;![CDATA[")) + esc(node.nodeValue()) +
               cor(kCorMarca, QStringLiteral("]]&gt;")) + QLatin1Char('\n');
    } else if (node.isText()) {
        // Text between elements is often just the indentation of the source. Trimming it and
        // skipping what is then empty avoids blank lines, as recuo() already supplies the
        // indentation.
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
    // The parser keeps the XML declaration as a processing instruction named "xml", the first
    // child of the document. Without one no encoding is declared, and the answer is true.
    const QDomNode first = document.firstChild();
    if (!first.isProcessingInstruction() || first.nodeName() != QLatin1String("xml"))
        return true;
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    // The data is the inside of the declaration: version="1.0" encoding="UTF-8" captures UTF-8.
    // Single quotes and spaces around the equals sign match too.
    const QRegularExpressionMatch match = encoding.match(first.toProcessingInstruction().data());
    if (!match.hasMatch())
        return true;
    return QStringConverter::encodingForName(match.captured(1).toLatin1().constData()).has_value();
}

}  // namespace

// Builds the controls and their connections and reads nothing: the opener sets the occurrence
// after construction, and the reading waits for the first show.
TfrmViewText::TfrmViewText(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmViewText"));
    setWindowTitle(tr("Visualizador XML/SQL"));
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
    // A click on a link must not make the browser load another page in place of the document.
    wbView->setOpenLinks(false);
    wbView->setContextMenuPolicy(Qt::CustomContextMenu);
    edtSQL = new QTextEdit(area);
    edtSQL->setObjectName(QStringLiteral("edtSQL"));
    edtSQL->setReadOnly(true);
    edtSQL->setAcceptRichText(false);
    edtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtSQL->setFont(fonteFixa());
    edtSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    txtGrande = new TextoGrande(area);
    txtGrande->setFont(fonteFixa());
    txtGrande->setObjectName(QStringLiteral("txtGrande"));
    txtGrande->setContextMenuPolicy(Qt::CustomContextMenu);
    // All three go into the same grid cell. With the other two hidden below, edtSQL is what the
    // user sees, empty, while the reading runs or if it fails.
    areaLayout->addWidget(wbView, 0, 0);
    areaLayout->addWidget(edtSQL, 0, 0);
    areaLayout->addWidget(txtGrande, 0, 0);
    wbView->hide();
    txtGrande->hide();
    layout->addWidget(area, 1);

    // The row of the reading that takes long.
    pnlProgresso = new QFrame(this);
    pnlProgresso->setObjectName(QStringLiteral("pnlProgresso"));
    auto* progresso = new QHBoxLayout(pnlProgresso);
    lblProgresso = new QLabel(tr("Lendo o texto da ocorrência..."), pnlProgresso);
    pgbProgresso = new QProgressBar(pnlProgresso);
    // A range of 0 to 0 makes the bar show activity without a percentage, as the length of the
    // reading is not known beforehand.
    pgbProgresso->setRange(0, 0);
    btnCancelar = new QPushButton(tr("Cancelar"), pnlProgresso);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Push buttons in a dialog are auto-default, so one with the focus would take Enter. It is
    // turned off on the secondary buttons to leave Enter to Ok.
    btnCancelar->setAutoDefault(false);
    progresso->addWidget(lblProgresso);
    progresso->addWidget(pgbProgresso, 1);
    progresso->addWidget(btnCancelar);
    pnlProgresso->hide();
    layout->addWidget(pnlProgresso);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    FTimerProgresso = new QTimer(this);
    // One shot after a second: a quick reading stops the timer before it fires, so the row does
    // not flash by.
    FTimerProgresso->setSingleShot(true);
    FTimerProgresso->setInterval(1000);
    connect(FTimerProgresso, &QTimer::timeout, this, [this] {
        if (!FLeituraTerminada)
            pnlProgresso->show();
    });

    // The find row.
    pnlProcura = new QFrame(this);
    pnlProcura->setObjectName(QStringLiteral("pnlProcura"));
    auto* procuraLayout = new QHBoxLayout(pnlProcura);
    procuraLayout->setContentsMargins(4, 2, 4, 2);
    auto* rotulo = new QLabel(tr("&Localizar:"), pnlProcura);
    edtProcura = new QLineEdit(pnlProcura);
    edtProcura->setObjectName(QStringLiteral("edtProcura"));
    rotulo->setBuddy(edtProcura);
    btnAnterior = new QPushButton(tr("&Anterior"), pnlProcura);
    btnAnterior->setObjectName(QStringLiteral("btnAnterior"));
    btnProxima = new QPushButton(tr("&Próxima"), pnlProcura);
    btnProxima->setObjectName(QStringLiteral("btnProxima"));
    btnAnterior->setAutoDefault(false);
    btnProxima->setAutoDefault(false);
    lblProcura = new QLabel(pnlProcura);
    lblProcura->setObjectName(QStringLiteral("lblProcura"));
    procuraLayout->addWidget(rotulo);
    procuraLayout->addWidget(edtProcura, 1);
    procuraLayout->addWidget(btnAnterior);
    procuraLayout->addWidget(btnProxima);
    procuraLayout->addWidget(lblProcura);
    pnlProcura->hide();
    layout->addWidget(pnlProcura);
    connect(btnProxima, &QPushButton::clicked, this, [this] { procura(edtProcura->text(), false); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { procura(edtProcura->text(), true); });
    // Typing removes the "not found" message, which was about the previous search text.
    connect(edtProcura, &QLineEdit::textEdited, this, [this] { lblProcura->clear(); });
    auto* atalhoProcura = new QShortcut(QKeySequence::Find, this);
    connect(atalhoProcura, &QShortcut::activated, this, &TfrmViewText::abreProcura);
    auto* atalhoProxima = new QShortcut(QKeySequence::FindNext, this);
    // With nothing to look for yet, the shortcut opens the row instead of searching.
    connect(atalhoProxima, &QShortcut::activated, this, [this] {
        if (edtProcura->text().isEmpty())
            abreProcura();
        else
            procura(edtProcura->text(), false);
    });
    auto* atalhoAnterior = new QShortcut(QKeySequence::FindPrevious, this);
    connect(atalhoAnterior, &QShortcut::activated, this, [this] {
        if (edtProcura->text().isEmpty())
            abreProcura();
        else
            procura(edtProcura->text(), true);
    });

    pmcopyweb = new QMenu(this);
    pmcopyweb->setObjectName(QStringLiteral("pmcopyweb"));
    MenuItem1 = pmcopyweb->addAction(tr("Copiar"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    connect(MenuItem1, &QAction::triggered, this, &TfrmViewText::MenuItem1Click);
    // A scroll area reports the position in its viewport's coordinates, so the viewport, not the
    // control, must map it to the screen.
    connect(wbView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmcopyweb->popup(wbView->viewport()->mapToGlobal(pos)); });

    pmCopySQL = new QMenu(this);
    pmCopySQL->setObjectName(QStringLiteral("pmCopySQL"));
    Copiar1 = pmCopySQL->addAction(tr("Copiar"));
    Copiar1->setObjectName(QStringLiteral("Copiar1"));
    connect(Copiar1, &QAction::triggered, this, &TfrmViewText::Copiar1Click);
    connect(edtSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmCopySQL->popup(edtSQL->viewport()->mapToGlobal(pos)); });
    // The long view shares the menu of edtSQL; Copiar1Click finds out which of the two to copy
    // from.
    connect(txtGrande, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmCopySQL->popup(txtGrande->viewport()->mapToGlobal(pos)); });

    pnlBotoes = new QFrame(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    pnlBotoes->setFrameShape(QFrame::StyledPanel);
    auto* botoes = new QHBoxLayout(pnlBotoes);
    botoes->setContentsMargins(8, 6, 8, 6);
    lblAviso = new QLabel(pnlBotoes);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setWordWrap(true);
    btnCopiar = new QPushButton(tr("&Copiar"), pnlBotoes);
    btnCopiar->setObjectName(QStringLiteral("btnCopiar"));
    btnCopiar->setAutoDefault(false);
    btnCopiar->setToolTip(tr("Copia o texto inteiro"));
    // Copies plain text even for the XML document, whereas the browser's own menu copies the HTML
    // markup.
    connect(btnCopiar, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(textoMostrado()); });
    btnClienteOk = new QPushButton(QStringLiteral("Ok"), pnlBotoes);
    btnClienteOk->setObjectName(QStringLiteral("btnClienteOk"));
    btnClienteOk->setDefault(true);
    connect(btnClienteOk, &QPushButton::clicked, this, &QDialog::accept);
    botoes->addWidget(lblAviso, 1);
    botoes->addWidget(btnCopiar);
    botoes->addWidget(btnClienteOk);
    layout->addWidget(pnlBotoes);
}

// What the worker hands over. The window and the worker share it; the worker writes it until
// it ends, the window reads it only after that (the thread's finished signal).
struct TfrmViewText::Leitura {
    // The one member the window writes while the worker runs, hence atomic. The worker looks at it
    // before indenting and also passes it to the reading and to RecuaXml.
    std::atomic<bool> cancelado{false};
    TextoLido lido;
    // When not empty, the reading failed, and the message is shown in place of a text.
    QString erro;
    bool xml = false;
    // Keeps this value when no indenting was tried: the text is not XML, is short, or the reading
    // was cancelled.
    Recuo recuo = Recuo::NaoAnalisa;
    // The indented copy of a long XML payload; Mostra uses it when recuo is Feito.
    QString recuado;
};

// Covers a window destroyed without done() having run during the reading. The worker holds its own
// shared pointer, so the data it is writing outlives the window; the application-wide cursor would
// not be put back by anyone else.
TfrmViewText::~TfrmViewText()
{
    if (FLeitura) {
        FLeitura->cancelado = true;
        QApplication::restoreOverrideCursor();
    }
}

// Ok, Cancelar, Escape and the close button all end here. FLeitura is emptied so that the end
// callback of the worker finds another pointer and does nothing, and so that the destructor does
// not restore the cursor a second time.
void TfrmViewText::done(int result)
{
    if (FLeitura) {
        FLeitura->cancelado = true;
        FLeitura.reset();
        FTimerProgresso->stop();
        pnlProgresso->hide();
        FLeituraTerminada = true;
        QApplication::restoreOverrideCursor();
    }
    QDialog::done(result);
}

QString TfrmViewText::ComandoTexto(const QString& tipo, int processo, int sequencia)
{
    return ComandoTextoDaOcorrencia(tipo, processo, sequencia);
}

// The declaration, any comments and the root element are all children of the document, so each
// starts at depth 0.
QString TfrmViewText::htmlDoDocumento(const QDomDocument& document)
{
    QString body;
    const QDomNodeList children = document.childNodes();
    for (int i = 0; i < children.count(); ++i)
        nodeHtml(children.at(i), 0, body);
    return QStringLiteral("<pre style=\"font-family:'DejaVu Sans Mono'; font-size:9pt\">") + body +
           QStringLiteral("</pre>");
}

// A dialog can be shown more than once, but the text is read once. The flag is set before
// FormShow, so a failed start is not tried again on the next show. The exception is caught here
// because it must not leave a Qt event handler.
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
    if (!dm) {
        // Nothing will run in the background, so the reading counts as ended before the error goes
        // to showEvent. No cursor or timer has been set yet that would need undoing.
        FLeituraTerminada = true;
        throw Db::DbError(tr("Nenhum módulo de dados ativo para ler o texto da ocorrência."));
    }
    const QString conexao = dm->NomeConexaoLeitura();
    // Looked up on this thread because a QSqlDatabase connection may be used only by the thread
    // that created it; the worker receives just the two names. The false keeps the lookup from
    // opening the connection.
    const QString driver = Db::driverName(QSqlDatabase::database(conexao, false));
    auto leitura = std::make_shared<Leitura>();
    // The comparison is exact: any kind other than "XML" in capitals is shown as plain text.
    leitura->xml = sPbTipo == QLatin1String("XML");
    FLeitura = leitura;
    // Runs on the worker, so it captures copies and the shared result, and not the window, which
    // may be gone before it ends.
    const auto trabalho = [leitura, conexao, driver, tipo = sPbTipo, processo = iPbProcesso,
                           sequencia = iPbSequencia] {
        // An exception may not leave the thread; it becomes a message that terminou shows in the
        // window.
        try {
            leitura->lido = LeTextoDaOcorrencia(conexao, driver, tipo, processo, sequencia, kEsperaConexaoMs,
                                                leitura->cancelado);
            // A long payload is indented here, off the window's thread; a short one as always.
            if (leitura->xml && leitura->lido.texto.size() > kTextoComum && !leitura->cancelado)
                leitura->recuo = RecuaXml(leitura->lido.texto, &leitura->recuado, leitura->cancelado);
        } catch (const std::exception& error) {
            leitura->erro = errorMessage(error);
        } catch (...) {
            leitura->erro = tr("Erro desconhecido ao ler o texto da ocorrência.");
        }
    };
    // Undoes what the start did (timer, row, cursor) before it shows anything, so an error box
    // does not appear under the busy cursor.
    const auto terminou = [this, leitura] {
        // After done() FLeitura is empty while this callback still holds its own pointer. They
        // differ, and the result is dropped without touching a cursor that is already restored.
        if (leitura != FLeitura)
            return;
        FTimerProgresso->stop();
        pnlProgresso->hide();
        FLeituraTerminada = true;
        QApplication::restoreOverrideCursor();
        try {
            if (!leitura->erro.isEmpty())
                showError(this, leitura->erro);
            else
                Mostra(*leitura);
        } catch (const std::exception& error) {
            showError(this, errorMessage(error));
        }
        FLeitura.reset();
        // Sent after a text and after an error alike, with FLeituraTerminada already true; not
        // sent for a reading dropped by done().
        emit leituraConcluida();
    };
    // The override cursor is a stack for the whole application, so this call needs a matching
    // restore: in terminou, done() or the destructor.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FTimerProgresso->start();
    iniciaTrabalhoDeFundo(trabalho, this, terminou);
}

// Takes the result by reference to move its strings into the view rather than copy them, so
// leitura.lido.texto may be empty afterwards. When no record was found it returns at once and
// edtSQL stays empty.
void TfrmViewText::Mostra(Leitura& leitura)
{
    if (!leitura.lido.encontrado)
        return;
    edtSQL->clear();
    wbView->hide();
    edtSQL->hide();
    txtGrande->hide();
    QString& texto = leitura.lido.texto;

    // The limit is 65536 UTF-16 units: a text of exactly that size still takes the ordinary path,
    // as it does in the worker's test, and the two tests must agree or a long XML would arrive
    // without its indented copy.
    if (texto.size() > kTextoComum) {
        // Taken before the branches below, which empty texto.
        const QString tamanho = QLocale(QLocale::Portuguese, QLocale::Brazil)
                                   .formattedDataSize(texto.size(), 1, QLocale::DataSizeSIFormat);
        QString aviso;
        if (!leitura.xml) {
            aviso = tr("Texto de %1 caracteres.").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(texto.size()));
            txtGrande->setTexto(std::move(texto), false);
        } else if (leitura.recuo == Recuo::Feito) {
            aviso = tr("Documento de %1, recuado e colorido.").arg(tamanho);
            // The raw text is released before the indented one is handed over, so that two copies
            // of a large payload are not held while the view takes its text.
            texto.clear();
            texto.squeeze();
            txtGrande->setTexto(std::move(leitura.recuado), true);
        } else {
            aviso = tr("Documento de %1 que não é um XML válido: mostrado como foi gravado.").arg(tamanho);
            txtGrande->setTexto(std::move(texto), false);
        }
        // Known only after setTexto has divided the text into lines.
        if (txtGrande->quebrouLinhas())
            aviso += QLatin1Char(' ') + tr("Linhas de mais de %1 caracteres continuam na linha seguinte.")
                                            .arg(TextoGrande::kColunasPorLinha);
        lblAviso->setText(aviso);
        txtGrande->show();
        txtGrande->setFocus();
        return;
    }

    if (!leitura.xml) {
        edtSQL->setPlainText(texto);
        edtSQL->show();
        return;
    }

    // The name carries the time to the second: at 14:05:09 it ends in TEMP140509.xml.
    const QString arquivo = Platform::hostExecutableFolder() + QStringLiteral("TEMP") +
                            QTime::currentTime().toString(QStringLiteral("HHmmss")) + QStringLiteral(".xml");
    // The temporary file goes, whatever happens below.
    struct Remove {
        // The guard holds a reference, so arquivo must be declared before it and thus be destroyed
        // after it. When MostraXML has already removed the file, the exists() test makes this a
        // no-op.
        const QString& arquivo;
        ~Remove()
        {
            if (QFile::exists(arquivo))
                QFile::remove(arquivo);
        }
    } remove{arquivo};
    // A false result comes before the browser is shown, so the payload appears as it was stored,
    // in the plain text area.
    if (!MostraXML(texto, arquivo)) {
        wbView->hide();
        edtSQL->setPlainText(texto);
        edtSQL->show();
    }
}

// What is displayed comes from the second parse, of the saved file, not from campo directly. Each
// failure returns false before FCorpoDocumento and the browser are changed.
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
    // The inner block ends the life of the stream, whose destructor flushes it, so bytes is
    // complete before it is written to disk.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        // This encoding counts when politica is EncodingFromTextStream; with EncodingFromDocument,
        // save() takes the one the document declares.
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

    // Kept apart from the html and body wrapper, as the browser's "Copiar" gives out just this
    // part.
    FCorpoDocumento = htmlDoDocumento(lido);
    wbView->setHtml(QStringLiteral("<html><body>") + FCorpoDocumento + QStringLiteral("</body></html>"));
    wbView->show();
    return true;
}

// The long view has its text copied whole and directly. In edtSQL the copy goes through the
// selection, so it replaces a find mark and leaves everything selected; with an empty text nothing
// is selected and the clipboard keeps what it had.
void TfrmViewText::Copiar1Click()
{
    if (!txtGrande->isHidden()) {
        QGuiApplication::clipboard()->setText(txtGrande->texto());
        return;
    }
    edtSQL->selectAll();
    edtSQL->copy();
}

// Asks isHidden() and not isVisible(): a control inside a window that is not on screen is not
// visible, but it is hidden only if hide() was called on it, which is how Mostra records its
// choice.
QString TfrmViewText::textoMostrado() const
{
    if (!txtGrande->isHidden())
        return txtGrande->texto();
    if (!wbView->isHidden())
        return wbView->toPlainText();
    return edtSQL->toPlainText();
}

// The former search text is selected, so typing replaces it and Enter repeats it.
void TfrmViewText::abreProcura()
{
    pnlProcura->show();
    edtProcura->setFocus();
    edtProcura->selectAll();
}

// Searches from the current selection and, on a miss, once more from the other end. In "ab ab"
// with the cursor at 0, looking for "ab" marks 0 to 2, then 3 to 5; the third call misses, goes
// back to the start and marks 0 to 2 again. Case is ignored, as no flag asks for it.
bool TfrmViewText::procura(const QString& oQue, bool paraTras)
{
    bool achou = false;
    if (!txtGrande->isHidden()) {
        achou = txtGrande->procura(oQue, paraTras);
    } else if (!oQue.isEmpty()) {
        QTextEdit* area = wbView->isHidden() ? edtSQL : wbView;
        const QTextDocument::FindFlags flags = paraTras ? QTextDocument::FindBackward : QTextDocument::FindFlags();
        achou = area->find(oQue, flags);
        if (!achou) {
            // Around the end (the beginning) and on.
            QTextCursor cursor = area->textCursor();
            // This move drops the selection, so after a text that is nowhere to be found no mark
            // is left, and the cursor stays at the start or the end.
            cursor.movePosition(paraTras ? QTextCursor::End : QTextCursor::Start);
            area->setTextCursor(cursor);
            achou = area->find(oQue, flags);
        }
    }
    // An empty search returns false but is not reported as "not found".
    lblProcura->setText(achou || oQue.isEmpty() ? QString() : tr("Texto não encontrado"));
    return achou;
}

void TfrmViewText::keyPressEvent(QKeyEvent* event)
{
    // QLineEdit lets Enter go on to the dialog, where QDialog would press the default button, Ok,
    // and close the window. It must be taken here before the base class sees it.
    if (pnlProcura->isVisible() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        edtProcura->hasFocus()) {
        procura(edtProcura->text(), event->modifiers() & Qt::ShiftModifier);
        return;
    }
    // The first Escape closes the find row; with the row hidden, the next one reaches QDialog and
    // closes the window.
    if (event->key() == Qt::Key_Escape && pnlProcura->isVisible()) {
        pnlProcura->hide();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Puts the HTML source on the clipboard as plain text, with its span tags, and not the text as the
// browser renders it.
void TfrmViewText::MenuItem1Click()
{
    QGuiApplication::clipboard()->setText(FCorpoDocumento);
}

}  // namespace Sentinela
