/*
 * Keeps one search text per source column and accepts a row only when each filtered cell contains
 * its text; changing the texts makes the proxy test its rows again.
 */
#include "FilterRowModel.h"

namespace Sentinela {

void FilterRowModel::setColumnFilter(int column, const QString& text)
{
    // Any cell contains an empty text, so a stored one would only cost a test per row.
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    invalidateRowsFilter();
}

QString FilterRowModel::columnFilter(int column) const
{
    return m_filters.value(column);
}

void FilterRowModel::clearFilters()
{
    m_filters.clear();
    invalidateRowsFilter();
}

QString FilterRowModel::shownText(const QModelIndex& sourceIndex) const
{
    return sourceIndex.data(Qt::DisplayRole).toString();
}

bool FilterRowModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QString cell = shownText(sourceModel()->index(sourceRow, it.key(), sourceParent));
        // Conditions add up: "ana" on one column accepts "Mariana", but a miss on another still
        // drops the row.
        if (!cell.contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

}  // namespace Sentinela
