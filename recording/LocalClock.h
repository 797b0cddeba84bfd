#pragma once
// The local clock the log's date-times are stamped with (EXECUCAO, INICIO, FIM, DATA).
//
// QDateTime::currentDateTime() asks the C library for the local offset on every call, and
// without TZ set glibc then checks /etc/localtime each time: a fifth of the time of an SQLite
// insert. Here the offset is looked up once per hour of UTC (at both ends of the hour; in an
// hour in which it changes, on every call), so a change of the system's time zone shows from
// the next hour on.
//
// Threads: any thread; each keeps its own hour.

#include "DbWork.h"

namespace Sentinela {

Db::LocalTime localNow();

}  // namespace Sentinela
