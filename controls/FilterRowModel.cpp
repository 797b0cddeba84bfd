#include "FilterRowModel.h"

namespace Sentinela {

void FilterRowModel::setColumnFilter(int column, const QString& text)
{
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

bool FilterRowModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QString cell = sourceModel()->index(sourceRow, it.key(), sourceParent).data(Qt::DisplayRole).toString();
        if (!cell.contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

}  // namespace Sentinela
