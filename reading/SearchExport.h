#pragma once
// The search of the log written as CSV, without a window: the rows and columns the search
// window's grid would show for the same filters (one line per occurrence, the newest run
// first, the grid's columns under their captions, the texts as the grid shows them), in the
// form of CsvExport.h. `sentinela export` writes it to a file or the standard output; a web
// reader can send it as it is.
//
// The statement is the search's own (ConsultaLog), the newest run first, read row by row and
// written as it comes: a large result never stands in memory, and nothing goes to a scratch file.
//
// Thread: the thread that owns the connection. The caller owns the connection and the device.

#include "ConsultaLog.h"
#include "CsvExport.h"

#include <QSqlDatabase>

class QIODevice;

namespace Sentinela::Csv {

struct SearchOptions {
    Options csv;
    int limit = 0;            // above 0: only the newest occurrences, at most this many
    bool allColumns = false;  // also the columns the grid hides
};

struct SearchWritten {
    qsizetype found = 0;    // occurrences the search found
    qsizetype written = 0;  // lines written after the captions
};

// Runs the search on the connection and writes its CSV to the device. Throws Db::DbError, with
// the reason in Portuguese, when the statement or a write fails (the device may then hold part
// of the file: write to a QSaveFile and commit only after this returns).
SearchWritten writeSearch(const QSqlDatabase& db, const TFiltroPesquisa& filtro, const SearchOptions& options,
                          QIODevice& device);

}  // namespace Sentinela::Csv
