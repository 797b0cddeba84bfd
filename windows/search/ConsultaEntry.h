#pragma once
// The host's entry point to the search window in the direct technology (or "DATASNAP"): a
// data module of its own as the current one, bound to the host's connection or remote
// server, and the search window shown modally over it; both are freed before returning.

#include "Provider.h"

#include <QString>

class QSqlDatabase;

namespace Sentinela {

// Runs on the calling thread and returns when the window has closed. A host without a Qt
// application gets one for the duration of the call. Errors leave as exceptions (Error and its
// kinds, or any std::exception); the caller at the C boundary catches them.
void abreConsulta(QSqlDatabase* conexao, const QString& modulo, const QString& processos, const QString& tecnologia,
                  Db::RemoteServer* remoteServer, void* conexaoSC);

}  // namespace Sentinela
