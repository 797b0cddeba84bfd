#pragma once
// GridColumn: one column of the monitor's grid views, owned by its view's model.

#include <QObject>
#include <QString>

namespace Sentinela::MonitorUi {

// One column of a grid view: the field it shows (matched without regard to case), caption,
// width, best-fit limit and whether it is seen. A computed column shows a value made from
// other fields of the row instead of a field.
class GridColumn : public QObject {
    Q_OBJECT
public:
    enum class Computed {
        None,
        Duration,  // FIM - INICIO of a run, "em andamento" while it runs
    };
    GridColumn(const QString& name, const QString& fieldName, const QString& caption, int width, int bestFitMaxWidth,
               bool visible, QObject* parent, Computed computed = Computed::None);
    const QString fieldName;
    const QString caption;
    const int width;
    const int bestFitMaxWidth;
    const bool visible;
    const Computed computed;
};

}  // namespace Sentinela::MonitorUi
