#pragma once
// TfrmViewText: the viewer of the complete text kept beside one occurrence - an SQL statement
// (its pieces in ITC_LOG_SQL joined in order, in a read-only text area) or an XML payload
// (ITC_LOG_XML, shown as an indented, coloured document when it parses, as raw text otherwise).
//
// Openers set sPbTipo, iPbProcesso and iPbSequencia, then exec() the window and free it. The
// text is read on show through the current data module's sdsAux; a query that fails is shown
// in an error box and the window stays with its empty text area.

#include <QDialog>
#include <QString>

class QAction;
class QDomDocument;
class QFrame;
class QMenu;
class QPushButton;
class QTextBrowser;
class QTextEdit;

namespace Sentinela {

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
    QFrame* pnlBotoes = nullptr;
    QPushButton* btnClienteOk = nullptr;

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Step 6 of loading: the payload through the temporary file into the document view.
    // False when the payload does not parse or the file cannot be written or read.
    bool MostraXML(const QString& campo, const QString& arquivo);

    bool FCarregado = false;
    QString FCorpoDocumento;
};

}  // namespace Sentinela
