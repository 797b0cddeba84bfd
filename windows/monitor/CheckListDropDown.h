#pragma once
// CheckListDropDown: the drop-down check list of the monitor's module, process and
// configuration filters. Thread: the thread of the windows; the control owns its items.

#include <QComboBox>
#include <QString>
#include <QStringList>

class QStandardItemModel;

namespace Sentinela::MonitorUi {

// A drop-down list of checkable items that shows the ticked ones. A click on an item in the
// open list (press and release on the same item, on its box or its text) ticks or unticks it
// and leaves the list open; the press that opens the list ticks nothing. The open list is as
// wide as its longest item, within the screen. exited() is sent when the control loses the
// focus (not when its own list opens).
class CheckListDropDown : public QComboBox {
    Q_OBJECT
public:
    explicit CheckListDropDown(QWidget* parent = nullptr);
    void showPopup() override;
    void clearItems();
    void appendItem(const QString& text);  // unticked
    int itemCount() const;
    QString itemTextAt(int index) const;
    bool isTicked(int index) const;
    void setTicked(int index, bool ticked);
    QStringList tickedTexts() const;
    // The text the closed control shows: the ticked items separated by "; ".
    QString shownText() const;

signals:
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the open list needs to show every item whole.
    int popupWidthForItems() const;

    QStandardItemModel* m_items;
    int m_pressedRow = -1;  // the item a press in the open list began on
};

}  // namespace Sentinela::MonitorUi
