#include "ErrorBox.h"

namespace Sentinela {

void showError(QWidget* parent, const QString& text, QMessageBox::Icon icon)
{
    const QString title = icon == QMessageBox::Critical  ? QStringLiteral("Erro")
                          : icon == QMessageBox::Warning ? QStringLiteral("Aviso")
                                                         : QStringLiteral("Informação");
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace Sentinela
