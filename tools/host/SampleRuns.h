#pragma once
// Sample runs recorded through the library's C interface, exactly as a host records them: used
// by `sentinela sample` and `sentinela monitor`. Called from the thread that owns the connection.

#include <QSqlDatabase>

namespace Sentinela::Cli {

// Records three runs on the open connection: one completed (a message, a statement, an XML
// payload, another message), one with an exception (closed with C, stored as E) and one left
// running. Waits pauseMs milliseconds between calls. Returns the first run's number. A failure
// the library reports is printed and does not stop the others.
int recordSampleRuns(QSqlDatabase& db, int pauseMs = 0);

}  // namespace Sentinela::Cli
