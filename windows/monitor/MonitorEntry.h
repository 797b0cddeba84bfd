#pragma once
// The action of the library's menu entry: the live monitor, shown modally on the calling
// thread.

namespace Sentinela {

// Creates the monitor window TfrmMonitor without owner, shows it modally (caption "Monitor do
// Log de Execução do Ondara") and frees it when it closes. Its texts are in the language of
// idiomaDasJanelas() (ConfiguracaoMonitor.h), installed for as long as it is open. A host without a QApplication gets
// one for the duration of the call; an existing one is reused. Throws Error when the process
// has a QCoreApplication that cannot show windows (not a QApplication), and lets
// other exceptions of the window's construction pass; the caller keeps them off the C ABI.
void abreMonitor();

}  // namespace Sentinela
