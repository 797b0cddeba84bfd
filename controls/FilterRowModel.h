#pragma once
// FilterRowModel: the conditions of a grid's filter row, as a proxy over the grid's model.
//
// A row passes when, for every column with a filter text, the text the cell shows contains it
// (letters compared without regard to case). The model filters; FilterRowGrid sets its texts
// as the user types in the filter row.
// Thread: the thread of the windows. It does not own its source model.

#include <QHash>
#include <QSortFilterProxyModel>
#include <QString>

namespace Sentinela {

class FilterRowModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The filter text of a column of the source model; an empty text removes the condition.
    void setColumnFilter(int column, const QString& text);
    QString columnFilter(int column) const;
    // Every row passes again.
    void clearFilters();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // The text a cell of the source model shows, which the filter texts are looked for in: its
    // display text, unless the proxy shows another (a word in the language of the texts).
    virtual QString shownText(const QModelIndex& sourceIndex) const;

private:
    QHash<int, QString> m_filters;  // source column -> text its cells must contain
};

}  // namespace Sentinela
