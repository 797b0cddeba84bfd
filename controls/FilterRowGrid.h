#pragma once
// FilterRowGrid: a table view with a filter row above its columns.
//
// Each edit of the filter row stands over the column it filters, whatever the columns'
// widths, order and visibility and however far the view is scrolled to the side; an edit
// over no column, or over a hidden one, is hidden.
//
// As the user types, the grid sets the text as its column's condition in filterModel() and
// keeps the user's place: the view stays scrolled to the side where it was, so the edit typed
// in stays in view; the current row stays current while it passes, and when it is filtered
// out (or there was none) the first row left becomes current, in a column in view. Then it
// reports the text by filterChanged, for what the window shows beyond the grid (a total, the
// current row's details). Escape in an edit empties it, and goes no further (a dialog would
// close on it).
//
// Thread: the thread of the windows. The grid owns its view, the filter row and its edits;
// the model it shows is the caller's.

#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QTableView;

namespace Sentinela {

class FilterRowModel;

class FilterRowGrid : public QWidget {
    Q_OBJECT
public:
    // The view shows `model`.
    explicit FilterRowGrid(FilterRowModel* model, QWidget* parent = nullptr);
    ~FilterRowGrid() override;

    QTableView* view() const noexcept { return m_view; }
    FilterRowModel* filterModel() const noexcept { return m_model; }
    // The row above the view that holds the edits.
    QWidget* filterBar() const noexcept { return m_filterBar; }

    // A new edit at the end of the filter row, over a column of the model (-1: none yet). The
    // filter row is as high as its first edit unless setFilterRowHeight says otherwise.
    QLineEdit* addFilterEdit(int column = -1);
    // The model column an edit stands over (-1: none, the edit is hidden).
    void setFilterColumn(int edit, int column);
    int filterColumn(int edit) const;
    // The edits in the order they were added; filterEdit is null out of range.
    const QList<QLineEdit*>& filterEdits() const noexcept { return m_edits; }
    QLineEdit* filterEdit(int edit) const;
    void setFilterRowHeight(int height);
    // Empties every edit and lets every row through again, without reporting it.
    void clearFilterTexts();

    // The row of the filter model's source behind a row of the view, or -1.
    int dataSetRow(int viewRow) const;

public slots:
    // Puts each edit over its column; the grid does so itself whenever the columns or the
    // view move, and the caller after it hides or shows a column.
    void placeFilterEdits();

signals:
    // The text of the edit over a model column (-1: none) changed, typed or set by the
    // program; the grid has already filtered its rows by it.
    void filterChanged(int column, const QString& text);
    // The edits were put over their columns.
    void filterEditsPlaced();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text of an edit as the condition of its column, keeping the user's place.
    void applyFilter(int column, const QString& text);

    FilterRowModel* m_model;
    QWidget* m_filterBar;
    QTableView* m_view;
    QList<QLineEdit*> m_edits;
    QList<int> m_columns;  // the model column of each edit, -1 for none
    bool m_heightSet = false;
};

}  // namespace Sentinela
