#pragma once
// TfrmViewText: the viewer of the complete text kept beside one occurrence - an SQL statement
// (its pieces in ITC_LOG_SQL joined in order, in a read-only text area) or an XML payload
// (ITC_LOG_XML, shown as an indented, coloured document when it parses, as raw text otherwise).
//
// Openers set sPbTipo, iPbProcesso and iPbSequencia, then exec() the window and free it. On
// show, a worker thread reads the text on a connection of its own, a clone of the current data
// module's (TextoOcorrencia.h), so the window and the one behind it go on while it reads; past a
// second the window says it is reading, with a "Cancelar" that stops the reading and closes it.
// A query that fails is shown in an error box and the window stays with its empty text area.
//
// A text of up to kTextoComum characters is shown as it always was: an SQL text in edtSQL, an XML
// document, indented and coloured, in wbView. A longer one goes to txtGrande, which holds it
// once and paints only the lines in sight (a 50 MB payload in a few seconds, its memory given
// back when the window goes); an XML payload there is indented by the worker and coloured as it
// is painted, and lblAviso says how the text is shown.
//
// Ctrl+F opens the find row (F3 and Shift+F3, or Enter and Shift+Enter, the next and the
// previous place; Escape closes the row). "Copiar" copies the whole text as shown.
//
// Threads: the windows' thread. The worker owns what it reads until it hands it over; a window
// closed while it reads leaves it to end by itself, and what it read is dropped.

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QDomDocument;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTextEdit;
class QTimer;

namespace Sentinela {

class TextoGrande;

class TfrmViewText : public QDialog {
    Q_OBJECT
public:
    explicit TfrmViewText(QWidget* parent = nullptr);
    ~TfrmViewText() override;

    // Set by the opener before the window is shown.
    QString sPbTipo;       // "SQL", "XML" or another kind text
    int iPbProcesso = 0;   // PROCESSO of the occurrence
    int iPbSequencia = 0;  // SEQUENCIA of the occurrence

    QTextBrowser* wbView = nullptr;  // the XML document
    QMenu* pmcopyweb = nullptr;
    QAction* MenuItem1 = nullptr;    // "Copiar" of the document view
    QTextEdit* edtSQL = nullptr;     // the SQL text (or a payload that does not parse)
    QMenu* pmCopySQL = nullptr;
    QAction* Copiar1 = nullptr;      // "Copiar" of the text area
    TextoGrande* txtGrande = nullptr;  // a text longer than kTextoComum
    QFrame* pnlProcura = nullptr;     // the find row (Ctrl+F)
    QLineEdit* edtProcura = nullptr;
    QPushButton* btnAnterior = nullptr;
    QPushButton* btnProxima = nullptr;
    QLabel* lblProcura = nullptr;     // "Texto não encontrado"
    QFrame* pnlProgresso = nullptr;   // shown when the reading takes more than a second
    QLabel* lblProgresso = nullptr;
    QProgressBar* pgbProgresso = nullptr;
    QPushButton* btnCancelar = nullptr;
    QFrame* pnlBotoes = nullptr;
    QLabel* lblAviso = nullptr;       // how a long text is shown
    QPushButton* btnCopiar = nullptr; // the whole text
    QPushButton* btnClienteOk = nullptr;

    static constexpr int kTextoComum = 64 * 1024;

    // The worker has handed over its text (or its error), or there was nothing to read.
    bool leituraTerminada() const noexcept { return FLeituraTerminada; }
    // The whole text as shown, whichever control shows it.
    QString textoMostrado() const;
    // Marks the next (previous) place of the text, as the find row does; false when none.
    bool procura(const QString& oQue, bool paraTras);

    // The statement that reads the text of one occurrence (ConsultaLog's ComandoTextoDaOcorrencia);
    // only the two integers vary.
    static QString ComandoTexto(const QString& tipo, int processo, int sequencia);
    // The HTML of a parsed document: declaration, elements, attributes, text, comments and
    // CDATA, one node a line, indented by depth and coloured by kind.
    static QString htmlDoDocumento(const QDomDocument& document);

    // The markup of the body of the document the browser shows (what "Copiar" there copies).
    const QString& corpoDocumento() const noexcept { return FCorpoDocumento; }

public slots:
    void Copiar1Click();
    void MenuItem1Click();
    // Closing the window while the worker reads lets go of the reading: what it reads is dropped.
    void done(int result) override;

signals:
    void leituraConcluida();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Leitura;
    void FormShow();
    void Mostra(Leitura& leitura);
    void abreProcura();
    // Step 6 of loading: the payload through the temporary file into the document view.
    // False when the payload does not parse or the file cannot be written or read.
    bool MostraXML(const QString& campo, const QString& arquivo);

    bool FCarregado = false;
    bool FLeituraTerminada = false;
    QString FCorpoDocumento;
    std::shared_ptr<Leitura> FLeitura;
    QTimer* FTimerProgresso = nullptr;
};

}  // namespace Sentinela
