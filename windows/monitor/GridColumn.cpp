/*
 * Fills in a column's attributes, which are const from then on: a different width or caption takes
 * a new object. The name becomes the objectName.
 */
#include "GridColumn.h"

namespace Sentinela::MonitorUi {

GridColumn::GridColumn(const QString& name, const QString& fieldName_, const QString& caption_, int width_,
                       int bestFitMaxWidth_, bool visible_, QObject* parent, Computed computed_)
    : QObject(parent), fieldName(fieldName_), caption(caption_), width(width_), bestFitMaxWidth(bestFitMaxWidth_),
      visible(visible_), computed(computed_)
{
    setObjectName(name);
}

}  // namespace Sentinela::MonitorUi
