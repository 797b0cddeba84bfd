#pragma once
// The trace file: "ONDServer_<yyyymmdd>_1.log" in the host program's folder, the record of last
// resort when the log itself fails. It is written only when it exists (an operator switches it
// on by creating it), by every library instance in the folder, each piece of lines appended
// whole under an exclusive lock of the file.
//
// Threads: any thread. The lines of one library instance never interleave. Only a failing call
// waits for the file (up to five attempts, 100 ms apart, while another program holds it), and
// it waits alone: no lock of the library is held while it sleeps. A call that works never
// waits for the file.
//
// Ownership: the process-wide record of repeats belongs to this unit; what is still counted
// when the library is unloaded or the program ends (return from main, std::exit) is written
// then.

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
// file does not exist; dropped after five attempts while another program holds the file.
// Throws TraceFileError when the open file does not take it.
void GravaArquivoLog(const QString& Texto);

// The two lines of a failure ("Comando: ", "Exceção: ") on a connection. The same failure on
// the same connection again, in another call, within a while of its lines (a minute, doubling
// up to an hour while it goes on), is counted instead of written; the count goes into one
// line ("Exceção repetida N vezes entre ... e ...: ...") when another failure is written,
// when a call on that connection succeeds again, or when the library is unloaded or the
// program ends. The lines of one call are never summarised. A failure whose lines did not reach
// the file (there was none, or it stayed held) is not counted as written: its next repeat
// writes them. Throws TraceFileError when the open file does not take them.
void GravaFalha(const QSqlDatabase& Conexao, const QString& Comando, const QString& Motivo);

// The host calls, as the summaries see them: one begins and ends on a thread, on the connection
// the host passed; a call that failed (a failure traced, a registration refused, an exception)
// ends as failed.
namespace Trace {
bool callRunning() noexcept;
void beginCall(const QSqlDatabase& db) noexcept;
void markCallFailed() noexcept;
// Ends the running call; when it did not fail, the repeats counted on its connection are
// written, in one attempt that waits for nothing (a file held keeps them for a later one).
void endCall(bool exceptionPassed) noexcept;
}  // namespace Trace

}  // namespace Sentinela
