#pragma once
// TEditNumero: single-line edit for numbers written the Brazilian way (comma as decimal
// separator, dot as thousands separator). It filters what is typed, limits the integer and
// decimal digits to what its edit mask allows, formats the number with the mask when focus
// leaves, and opens a calculator when Ctrl is pressed twice in a row.
//
// What the user types or pastes is kept whole or refused, never changed: a number in the
// Brazilian form ("1.234,56", "-3,25") that the mask holds stays as written; anything else (a
// digit past the mask's room, decimals where the mask has none, a dot that does not part
// thousands) is refused as a whole, the text stays as it was, and the edit says why in a tip
// under it (MensagemRecusa). The sign is no digit.
//
// TCalculadora: the small calculator dialog used by the edit (shown modally) and by the
// currency edit's drop-down (shown as a pop-up).

#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QString>

#include "Error.h"
#include "TraducaoQt.h"

#include <memory>

class QKeyEvent;
class QFocusEvent;
class TVelkoTabelaORM;
Q_MOC_INCLUDE("VelkoTabelaORM.h")

// A text that does not convert to the requested type (number or date).
class EConvertError : public Sentinela::Error {
public:
    using Sentinela::Error::Error;
    const QString& Mensagem() const noexcept { return message(); }
};

class TCalculadora : public QDialog {
    Q_OBJECT
public:
    // The text the display shows after an invalid operation (division by zero).
    static QString TextoErro() { return tr("Erro"); }

    explicit TCalculadora(QWidget* parent = nullptr, const QLocale& local = QLocale());

    double Valor() const;          // the number on the display; 0 after an error
    void SetValor(double valor);   // puts a number on the display and starts a new calculation
    QString TextoVisor() const;    // the display exactly as shown

    // One key of the calculator: '0'-'9', ',' or '.', '+', '-', '*', '/', '=', 'C' (clear),
    // '\b' (remove the last digit).
    void ProcessaTecla(QChar tecla);

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Calcula();
    void MostraNumero(double valor);
    double NumeroDoVisor(bool* ok) const;

    QLocale FLocal;
    QLineEdit* edtVisor = nullptr;
    double FAcumulador = 0;
    QChar FOperacao;          // pending operation, null when none
    bool FNovoNumero = true;  // the next digit starts a new number on the display
    bool FErro = false;
};

class TEditNumero : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString MascaraEdicao READ MascaraEdicao WRITE SetMascaraEdicao)
    Q_PROPERTY(uint DecimalPlaces READ DecimalPlaces WRITE SetDecimalPlaces)
    Q_PROPERTY(bool DecimalPlacesAlwaysShown READ DecimalPlacesAlwaysShown WRITE SetDecimalPlacesAlwaysShown)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(bool ShowButton READ ShowButton WRITE SetShowButton)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(TVelkoTabelaORM* TabelaORM READ TabelaORM WRITE SetTabelaORM)
    Q_PROPERTY(QString NomeCampo READ NomeCampo WRITE SetNomeCampo)

public:
    explicit TEditNumero(QWidget* parent = nullptr);
    ~TEditNumero() override;

    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment alinhamento);

    // The text without leading and trailing blanks.
    QString Text() const;
    // Writes a number given as text: formats it with the mask and stores it in Value; a text
    // that is empty or has other characters than digits, '-', ',' and '.' clears the edit.
    // Throws EConvertError when the text has only those characters but is no number.
    void SetText(const QString& valor);

    QString MascaraEdicao() const { return StMascara; }
    void SetMascaraEdicao(const QString& mascara) { StMascara = mascara; }
    uint DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(uint casas) { FDecimalPlaces = casas; }
    bool DecimalPlacesAlwaysShown() const { return FDecimalPlacesAlwaysShown; }
    void SetDecimalPlacesAlwaysShown(bool sempre) { FDecimalPlacesAlwaysShown = sempre; }
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& formato) { FDisplayFormat = formato; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double maximo) { FMaxValue = maximo; }
    bool ShowButton() const { return FShowButton; }
    void SetShowButton(bool mostra) { FShowButton = mostra; }

    double Value() const { return FValue; }
    void SetValue(double valor);

    TVelkoTabelaORM* TabelaORM() const;
    void SetTabelaORM(TVelkoTabelaORM* tabela);
    QString NomeCampo() const { return FNomeCampo; }
    void SetNomeCampo(const QString& nome) { FNomeCampo = nome; }

    // The number in the text whatever the regional separators are: dots are thousands
    // separators, the first comma the decimal separator; anything unreadable gives 0.
    Q_INVOKABLE double ValorFloat() const;

    // Why the user's last change was refused, in Portuguese; empty once a change is taken.
    const QString& MensagemRecusa() const noexcept { return FMensagemRecusa; }

    // The calculator while it is shown (for the window that drives it), else null.
    TCalculadora* Calculadora() const { return FCalculadora.get(); }

    // Number formatting with a picture such as "0.00", ",0.##" or "#,##0.00;-#,##0.00":
    // '#' and '0' are digit places, ',' asks for thousands separators, the first '.' marks the
    // decimal point, ';' separates the positive, negative and zero sections, other characters
    // are copied. An empty picture gives the general format (up to 15 significant digits).
    // The separators are those of local; agrupar false leaves out the thousands separators.
    static QString FormataFloat(const QString& mascara, double valor, const QLocale& local,
                                bool agrupar = true);
    // Text to number under local's separators, without thousands separators, as the
    // regional conversion does; ok tells whether it converted.
    static double ConverteFloat(const QString& texto, const QLocale& local, bool* ok);
    // The general number format under local (no thousands separators).
    static QString FloatParaTexto(double valor, const QLocale& local);
    // The message of a text that is no number: "'texto' não é um número válido".
    static QString MensagemNaoEhNumero(const QString& texto);

signals:
    void OnChange();

protected:
    virtual void Change();
    virtual void DoEnter();
    virtual void DoExit();

    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    // The Text writer. semMilhares false keeps the dots: for a number the edit formatted
    // itself without thousands separators, where a dot can only be the decimal point.
    void EscreveTexto(const QString& valor, const QLocale& local, bool semMilhares = true);
    void NormalizaMascara();
    void EnviaBackspace();
    // Why the text typed while editing cannot stand (empty when it can); digitando: one key
    // typed, which may leave the last group of thousands short.
    QString MotivoDaRecusa(const QString& texto, bool digitando) const;
    void Recusa(const QString& motivo);
    void AbreCalculadora();

    Qt::Alignment FAlignment = Qt::AlignRight;
    QString StMascara;
    bool saindo = false;
    bool editando = false;
    bool naopassou = false;
    bool FDecimalPlacesAlwaysShown = false;
    uint FDecimalPlaces = 0;
    QString FDisplayFormat;
    double FValue = 0;
    double FMaxValue = 0;
    bool FShowButton = false;
    int iPvQtdVezesTeclaCtrl = 0;
    std::unique_ptr<TCalculadora> FCalculadora;
    QPointer<TVelkoTabelaORM> FTabelaORM;
    QString FNomeCampo;
    QString FTextoAceito;     // the text as the last change the edit took left it
    QString FMensagemRecusa;
    bool FEscrevendo = false; // the program writes the text: nothing to refuse
    Sentinela::TraducaoQt FTraducaoQt;  // its context menu in Portuguese
};
