/*
 * Swaps the dataset the grids read, signalling only when the pointer really changes.
 */
#include "DataSource.h"

namespace Sentinela::MonitorUi {

void DataSource::setDataSet(Db::ClientDataSet* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    emit dataSetChanged();
}

}  // namespace Sentinela::MonitorUi
