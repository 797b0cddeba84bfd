#pragma once
// GridViewModel: the model of one of the monitor's grid views, its GridColumns over the
// data source. Thread: the thread of the windows. It owns none of the columns (they are its
// children) nor the data source.

#include "ClientDataSet.h"
#include "DataSource.h"
#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <vector>

namespace Sentinela::MonitorUi {

// A run's duration as the summary view shows it: "1:02:05", or "2 d 03:04:05" from a day on;
// empty when the end lies before the start.
QString DuracaoTexto(qint64 segundos);

// A grid view's columns over the data source: one model column per GridColumn, the cell of a
// field the dataset lacks empty. In the complete view the rows carry the monitor's colours:
// red letters for an error occurrence, light green and bold for a run's first occurrence,
// the inactive-title colour and bold for a finished run's closing row.
class GridViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridViewModel(DataSource* source, bool completeViewColours, QObject* parent);
    void addColumn(GridColumn* column) { m_columns.push_back(column); }
    const std::vector<GridColumn*>& columns() const noexcept { return m_columns; }
    Db::ClientDataSet* dataSet() const { return m_source->dataSet(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The background colour of an inactive window's title bar.
    static QColor inactiveCaptionColour();

private:
    void attach();
    QVariant fieldValue(int row, const QString& field) const;
    QVariant computedValue(int row, GridColumn::Computed computed) const;
    // Whether the field's text in the row is one of the log's words, shown in the language of
    // the texts (PalavrasDoLog.h).
    bool mostraPalavra(int row, const QString& fieldName) const;

    DataSource* m_source;
    bool m_colours;
    std::vector<GridColumn*> m_columns;
    QMetaObject::Connection m_reset, m_resetDone, m_changed, m_inserted, m_removed, m_layout;
};

}  // namespace Sentinela::MonitorUi
