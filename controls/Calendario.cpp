#include "Calendario.h"

#include "Idioma.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTextCharFormat>

TDropDown::TDropDown(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FCalendario"));
    setWindowTitle(tr("Selecione uma data"));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    // A black window one pixel larger on each side than the calendar: a thin black frame.
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::black);
    setPalette(paleta);
    setAutoFillBackground(true);

    Calendario = new QCalendarWidget(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setGridVisible(false);
    Calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Months and days of the week in the language of the texts (Portuguese, or English under the
    // English translation: British English, day before month), the week from Sunday, whatever
    // the machine.
    Calendario->setLocale(Sentinela::idiomaAtual() == Sentinela::Idioma::Ingles
                              ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                              : QLocale(QLocale::Portuguese, QLocale::Brazil));
    Calendario->setFirstDayOfWeek(Qt::Sunday);
    Calendario->move(1, 1);
    Calendario->resize(Calendario->sizeHint());
    resize(Calendario->width() + 2, Calendario->height() + 2);

    // Double clicks reach the calendar's inner view; watch every part of it.
    const auto partes = Calendario->findChildren<QWidget*>();
    for (QWidget* parte : partes)
        parte->installEventFilter(this);
    Calendario->installEventFilter(this);
}

void TDropDown::Mostra(int X, int Y, const QDate& Data)
{
    // The weekdays' row in the button colours of the palette in force: the calendar's own is
    // the alternate base with the text colour, white on white under a dark palette that leaves
    // the alternate base light.
    QTextCharFormat cabecalho = Calendario->headerTextFormat();
    cabecalho.setBackground(Calendario->palette().color(QPalette::Button));
    cabecalho.setForeground(Calendario->palette().color(QPalette::ButtonText));
    Calendario->setHeaderTextFormat(cabecalho);
    Calendario->setSelectedDate(Data.isValid() ? Data : QDate::currentDate());
    move(X, Y);
    show();
    Calendario->resize(Calendario->sizeHint());
    resize(Calendario->width() + 2, Calendario->height() + 2);
    Calendario->setFocus(Qt::PopupFocusReason);
}

int TDropDown::TopoDosDias() const
{
    const auto* vista = Calendario->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!vista || !vista->model())
        return 46;
    const int linha = Calendario->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const QRect celula = vista->visualRect(vista->model()->index(linha, 0));
    return vista->viewport()->mapTo(Calendario, celula.topLeft()).y();
}

void TDropDown::CalendarioDblClick(const QPoint& posicao)
{
    const QRect dias(QPoint(0, TopoDosDias()), QPoint(Calendario->width(), Calendario->height()));
    if (dias.contains(posicao))
        close();
}

void TDropDown::FormDeactivate()
{
    if (FFechando)
        return;
    FFechando = true;
    if (OnFechaPopup)
        OnFechaPopup(this, Calendario->selectedDate());
    close();
    FFechando = false;
}

void TDropDown::hideEvent(QHideEvent* evento)
{
    QWidget::hideEvent(evento);
    // However the pop-up goes away (a click outside, Escape, the double click), it has lost
    // activation.
    FormDeactivate();
}

bool TDropDown::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonDblClick) {
        auto* widget = qobject_cast<QWidget*>(objeto);
        auto* mouse = static_cast<QMouseEvent*>(evento);
        if (widget && (widget == Calendario || Calendario->isAncestorOf(widget))) {
            // The first click of the pair has already selected the day.
            CalendarioDblClick(widget->mapTo(Calendario, mouse->position().toPoint()));
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
