#include "MonitorEntry.h"

#include "ConfiguracaoMonitor.h"
#include "Error.h"
#include "Idioma.h"
#include "monitor.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::MonitorEntry)
};

}  // namespace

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
        throw Error(Texto::tr("A aplicação Qt do programa hospedeiro não pode mostrar janelas (não é uma QApplication)"));
    }

    {
        // The window's texts in the language the site chose (the settings document), else in the
        // program's or the system's.
        const Traducao traducao(idiomaDasJanelas());
        TfrmMonitor frmMonitor;
        frmMonitor.exec();
    }
}

}  // namespace Sentinela
