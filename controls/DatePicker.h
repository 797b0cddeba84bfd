#pragma once
// TDatePicker: date entry control — a masked edit for day/month/year with a small button on
// its right that drops down a month calendar (TDropDown). It holds one date without time of
// day, or no date (a null QDate).

#include "Calendario.h"
#include "TraducaoQt.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QToolButton;
class TVelkoTabelaORM;
Q_MOC_INCLUDE("VelkoTabelaORM.h")

// Called when the typed text is no date. The handler may supply another date, or set
// RaiseException to have the conversion failure raised.
using TOnDateConvertError =
    std::function<void(QObject* Sender, const QString& DateString, QDate& Date, bool& RaiseException)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TDatePicker : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor HeaderColor MEMBER FHeaderColor)
    Q_PROPERTY(QColor CalendarColor MEMBER FCalendarColor)
    Q_PROPERTY(QColor FooterColor MEMBER FFooterColor)
    Q_PROPERTY(QColor TodayColor MEMBER FTodayColor)
    Q_PROPERTY(QFont DayNameFont MEMBER FDayNameFont)
    Q_PROPERTY(QFont GrayDateFont MEMBER FGrayDateFont)
    Q_PROPERTY(QFont NormalDateFont MEMBER FNormalDateFont)
    Q_PROPERTY(QFont SelectedDateFont MEMBER FSelectedDateFont)
    Q_PROPERTY(QString TodayCaption MEMBER FTodayCaption)
    Q_PROPERTY(bool Checked MEMBER FChecked)
    Q_PROPERTY(bool AllowNoDate MEMBER FAllowNoDate)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString EditText READ EditText WRITE SetEditText)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TVelkoTabelaORM* TabelaORM READ TabelaORM WRITE SetTabelaORM)
    Q_PROPERTY(QString NomeCampo READ NomeCampo WRITE SetNomeCampo)
    Q_PROPERTY(bool IsDroppedDown READ IsDroppedDown)

public:
    // The edit's text when no digit is typed.
    static QString MascaraEmBranco() { return QStringLiteral("  /  /    "); }
    // Day/month/year with '/' (one or two digits for day and month; a two-digit year falls
    // within fifty years of today). ok tells whether the text is a valid date.
    static QDate TextoParaData(const QString& texto, bool* ok);

    explicit TDatePicker(QWidget* owner = nullptr);
    ~TDatePicker() override;

    // Focuses the picker and, when it and its edit are enabled, its edit. Never throws.
    void SetFocus();
    void Clear() { SetDate(QDate()); }

    QDate Date() const { return FDate; }
    void SetDate(const QDate& data);
    void SetDate(const QDateTime& dataHora) { SetDate(dataHora.date()); }  // the day only
    // "" without a date, else dd/mm/yyyy. Writing a date text sets the date; any text is shown.
    QString Text() const;
    void SetText(const QString& texto);
    QString EditText() const;
    void SetEditText(const QString& texto);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool habilitado);
    bool IsDroppedDown() const { return FDroppedDown; }
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool tabStop) { setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus); }

    TVelkoTabelaORM* TabelaORM() const;
    void SetTabelaORM(TVelkoTabelaORM* tabela);
    QString NomeCampo() const { return FNomeCampo; }
    void SetNomeCampo(const QString& nome) { FNomeCampo = nome; }

    // Converts the typed text into Date (run on leaving the picker and on Enter). Throws
    // EConvertError when the text is no date and the OnDateConvertError handler asks for it.
    // A text that is no date, and that no handler turns into one, goes back to the date before,
    // and a tip under the picker says so (MensagemData).
    void ConverteTexto();
    // What the last conversion told the user (empty when the text was a date).
    const QString& MensagemData() const noexcept { return FMensagemData; }
    // The pop-up's close handler.
    void FechaPopup(QObject* Sender, const QDate& Data);

    TDropDown* Calendario() const { return FCalendario; }
    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }

    // The down chevron of the button, drawn for the given size.
    static QPixmap Glifo(int tamanho = 16);

    TOnDateConvertError OnDateConvertError;
    // Entering and leaving the picker; they start with the picker's own behaviour (focus the
    // edit; convert the text), which a handler assigned here replaces.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

signals:
    void OnChange();
    void OnClick();
    void OnKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void OnKeyPress(const QString& Key);
    void OnKeyUp(int Key, Qt::KeyboardModifiers Shift);
    void OnMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& posicao);
    void OnMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& posicao);

protected:
    virtual void Change();
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AbrePopup();
    void FocoMudou(QWidget* antigo, QWidget* novo);
    bool Contem(const QWidget* widget) const;
    void EntraPadrao();
    void SaiPadrao();

    QPointer<TDropDown> FCalendario;
    QLineEdit* FEdit = nullptr;
    QToolButton* FButton = nullptr;
    bool FEnabled = true;
    bool FDroppedDown = false;
    QDate FDate;
    QPointer<TVelkoTabelaORM> FTabelaORM;
    QString FNomeCampo;
    QString FMensagemData;
    QColor FHeaderColor;
    QColor FCalendarColor;
    QColor FFooterColor;
    QColor FTodayColor;
    QFont FDayNameFont;
    QFont FGrayDateFont;
    QFont FNormalDateFont;
    QFont FSelectedDateFont;
    QString FTodayCaption;
    bool FChecked = false;
    bool FAllowNoDate = false;
    bool FDentro = false;  // the focus is in the picker (its edit, button or pop-up)
    Sentinela::TraducaoQt FTraducaoQt;  // the edit's context menu in Portuguese
};
