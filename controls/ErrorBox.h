#pragma once
// The one way the library's windows and controls show a message to the person at the screen: a
// modal box over `parent` with the text, the icon and an OK button. The title follows the icon:
// "Erro" for QMessageBox::Critical, "Aviso" for QMessageBox::Warning, "Informação" for any other.
// Returns when the box is closed.
//
// Thread: the thread of the application's windows only. Needs a QApplication.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace Sentinela {

void showError(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Critical);

}  // namespace Sentinela
