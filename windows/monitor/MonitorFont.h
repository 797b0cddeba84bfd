#pragma once
// The monitor's font: DejaVu Sans, in pixel sizes, where the form has Tahoma.

#include <QFont>
#include <QString>

namespace Sentinela::MonitorUi {

inline QFont tahoma(int pixelHeight, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

}  // namespace Sentinela::MonitorUi
