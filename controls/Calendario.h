#pragma once
// TDropDown: the borderless pop-up window with a month calendar that the date picker drops
// down below itself.

#include <QDate>
#include <QWidget>

#include <functional>

class QCalendarWidget;

// Called when the pop-up closes, with the pop-up and the calendar's date.
using TFechaPopupEvent = std::function<void(QObject* Sender, const QDate& Data)>;

class TDropDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)

public:
    explicit TDropDown(QWidget* owner = nullptr);

    QDate Date() const { return FDate; }
    void SetDate(const QDate& data) { FDate = data; }

    TFechaPopupEvent OnFechaPopup;

    QCalendarWidget* Calendario = nullptr;

    // Shows the pop-up at the screen position (X, Y) with the calendar on Data (today when
    // Data is no date).
    void Mostra(int X, int Y, const QDate& Data);

    // Top of the day area in calendar coordinates: a double click above it (in the month
    // header) does not close the pop-up.
    int TopoDosDias() const;

public slots:
    // The pop-up lost activation: reports the calendar's date and closes.
    void FormDeactivate();
    // A double click at posicao (calendar coordinates): closes the pop-up when it lies in the
    // day area.
    void CalendarioDblClick(const QPoint& posicao);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    QDate FDate;
    bool FFechando = false;
};
