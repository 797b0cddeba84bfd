#pragma once
// The trace file: "ONDServer_<yyyymmdd>_1.log" in the host program's folder, the record of last
// resort when the log itself fails. It is written only when it exists (an operator switches it
// on by creating it), a line at a time, by every library instance in the folder.
//
// Threads: any thread. The lines of one library instance never interleave.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "Error.h"

namespace Sentinela {

// An error of the trace file writer after the file was opened; it is passed to the host.
class TraceFileError : public Error {
public:
    using Error::Error;
};

QString traceFilePath(const QDate& day);
// Appends one line "   dd/mm/yyyy hh:nn:ss: " + Texto; nothing for an empty text or when the
// file does not exist.
void GravaArquivoLog(const QString& Texto);

// The two lines of a failure ("Comando: ", "Exceção: ") on a connection. The same failure on
// the same connection again, in another call, within a while of its lines (a minute, doubling
// up to an hour while it goes on), is counted instead of written; the count goes into one
// line ("Exceção repetida N vezes entre ... e ...: ...") when another failure is written,
// when a call succeeds again, or when the library is unloaded. The lines of one call are
// never summarised.
void GravaFalha(const QSqlDatabase& Conexao, const QString& Comando, const QString& Motivo);

// The host calls, as the summaries see them: one begins and ends on a thread, on the connection
// the host passed; a call that failed (a failure traced, a registration refused, an exception)
// ends as failed.
namespace Trace {
bool callRunning() noexcept;
void beginCall(const QSqlDatabase& db) noexcept;
void markCallFailed() noexcept;
// Ends the running call; when it did not fail, repeats counted meanwhile are written down.
void endCall(bool exceptionPassed) noexcept;
}  // namespace Trace

}  // namespace Sentinela
