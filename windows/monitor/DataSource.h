#pragma once
// DataSource: what the monitor's grids read, the dataset of the data module.
// Thread: the thread of the windows. It does not own the dataset.

#include "ClientDataSet.h"

#include <QObject>
#include <QPointer>

namespace Sentinela::MonitorUi {

// The data source between the data module's dataset and the grids.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}
    Db::ClientDataSet* dataSet() const noexcept { return m_dataSet; }
    void setDataSet(Db::ClientDataSet* dataSet);

signals:
    void dataSetChanged();

private:
    QPointer<Db::ClientDataSet> m_dataSet;
};

}  // namespace Sentinela::MonitorUi
