#include "MonitorEntry.h"

#include "Error.h"
#include "monitor.h"

#include <QApplication>

#include <memory>

namespace Sentinela {

void abreMonitor()
{
    // A host that runs no Qt application of its own gets one while the monitor is open.
    std::unique_ptr<QApplication> aplicacao;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char nome[] = "Sentinela";
        static char* argv[] = {nome, nullptr};
        aplicacao = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw Error(QStringLiteral("A aplicação Qt do programa hospedeiro não pode mostrar janelas (não é uma QApplication)"));
    }

    {
        TfrmMonitor frmMonitor;
        frmMonitor.exec();
    }
}

}  // namespace Sentinela
