#include "ErrorBox.h"

#include <QCoreApplication>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ErrorBox)
};

}  // namespace

namespace Sentinela {

void showError(QWidget* parent, const QString& text, QMessageBox::Icon icon)
{
    const QString title = icon == QMessageBox::Critical  ? Texto::tr("Erro")
                          : icon == QMessageBox::Warning ? Texto::tr("Aviso")
                                                         : Texto::tr("Informação");
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace Sentinela
