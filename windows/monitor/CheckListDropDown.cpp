/*
 * Keeps checkable texts in a combo box and lets the user tick several of them without closing the
 * list. The ticks live in the item model as check states, and the closed control's text is rebuilt
 * from them at each paint, so a change of ticks must be followed by update(). In the open list,
 * mouse events pass through eventFilter(), which pairs a press with its release by row and then
 * calls setTicked(). showPopup() resets that pairing before it opens and widens the list.
 */
#include "CheckListDropDown.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QStylePainter>

#include <algorithm>

namespace Sentinela::MonitorUi {

CheckListDropDown::CheckListDropDown(QWidget* parent) : QComboBox(parent), m_items(new QStandardItemModel(this))
{
    setModel(m_items);
    // view() has the list built by now, so this filter is installed after the combo box's own. Qt
    // calls the newest filter first, so clicks are taken here before the code that would pick an
    // item and close the list.
    view()->viewport()->installEventFilter(this);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

void CheckListDropDown::clearItems()
{
    m_items->clear();
    update();
}

void CheckListDropDown::appendItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    m_items->appendRow(item);
    // A combo box makes the first item added to an empty list its current one. The -1 undoes that,
    // since the ticks hold the choice, not a current item.
    setCurrentIndex(-1);
}

int CheckListDropDown::itemCount() const
{
    return m_items->rowCount();
}

QString CheckListDropDown::itemTextAt(int index) const
{
    // index must lie from 0 to itemCount() - 1: the model gives null for another row, and the
    // pointer is dereferenced here, in isTicked() and in setTicked().
    return m_items->item(index)->text();
}

bool CheckListDropDown::isTicked(int index) const
{
    return m_items->item(index)->checkState() == Qt::Checked;
}

void CheckListDropDown::setTicked(int index, bool ticked)
{
    m_items->item(index)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    update();
}

QStringList CheckListDropDown::tickedTexts() const
{
    QStringList texts;
    for (int i = 0; i < itemCount(); ++i)
        if (isTicked(i))
            texts << itemTextAt(i);
    return texts;
}

QString CheckListDropDown::shownText() const
{
    return tickedTexts().join(QStringLiteral("; "));
}

bool CheckListDropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view()->viewport())
        return QComboBox::eventFilter(watched, event);
    const auto itemAt = [this](QEvent* e) {
        return view()->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QModelIndex index = itemAt(event);
        m_pressedRow = index.isValid() ? index.row() : -1;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Only a click inside the open list toggles: the release of the press that opened it
        // lands on whatever item then lies under the pointer, and ticks nothing.
        const QModelIndex index = itemAt(event);
        // The value -1 means no press is under way and never equals a valid row. A press on row 2
        // released on row 3 changes nothing.
        if (index.isValid() && index.row() == m_pressedRow)
            setTicked(index.row(), !isTicked(index.row()));
        m_pressedRow = -1;
        return true;  // the list stays open
    }
    default:
        return QComboBox::eventFilter(watched, event);
    }
}

int CheckListDropDown::popupWidthForItems() const
{
    // Each item is drawn as a checkable menu item: the style says how wide one must be for its
    // text to show whole.
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < itemCount(); ++i) {
        QStyleOptionMenuItem option;
        option.initFrom(view());
        option.text = itemTextAt(i);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checkType = QStyleOptionMenuItem::NonExclusive;
        option.checked = isTicked(i);
        option.font = view()->font();
        const QSize text(metrics.horizontalAdvance(option.text), metrics.height());
        widest = std::max(widest, view()->style()->sizeFromContents(QStyle::CT_MenuItem, &option, text, view()).width());
    }
    QWidget* popup = view()->window();
    // The difference covers borders and a scroll bar, and is right once the list is laid out,
    // hence the call after QComboBox::showPopup(). With a popup of 200, a viewport of 190 and a
    // widest item of 240, the result is 250.
    const int frame = popup->width() - view()->viewport()->width();
    return widest + frame;
}

void CheckListDropDown::showPopup()
{
    m_pressedRow = -1;
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (popup == window())
        return;
    const QRect screen = popup->screen() ? popup->screen()->availableGeometry() : QRect();
    QRect geometry = popup->geometry();
    int width = std::max(geometry.width(), popupWidthForItems());
    if (screen.isValid()) {
        width = std::min(width, screen.width());
        geometry.setWidth(width);
        // right() is left + width - 1: at left 1800 with width 300 it is 2099, so on a screen that
        // ends at 1919 the list moves to left 1620.
        if (geometry.right() > screen.right())
            geometry.moveRight(screen.right());
        if (geometry.left() < screen.left())
            geometry.moveLeft(screen.left());
    } else {
        geometry.setWidth(width);
    }
    popup->setGeometry(geometry);
}

void CheckListDropDown::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        emit exited();
}

void CheckListDropDown::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = shownText();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace Sentinela::MonitorUi
