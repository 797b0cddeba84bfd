#pragma once
// The complete text kept beside one occurrence (the pieces of an SQL statement joined in order,
// or an XML payload), read on a connection of the reader's own.
//
// A window that shows such a text reads it on a worker thread, never on its own: the worker
// clones the window's connection by name (QSqlDatabase::cloneDatabase, which takes the settings
// under Qt's lock), opens the clone waiting for its server at most the given time, reads, and
// removes the clone before it returns. The window's connection is not touched.
//
// Threads: any thread; the clone lives and dies on the calling thread. cancelado may be set by
// another thread: the reading stops between pieces and returns what it has with cancelled set.

#include <QString>

#include <atomic>

namespace Sentinela {

struct TextoLido {
    bool encontrado = false;  // the occurrence has a text of that kind
    bool cancelado = false;   // stopped by cancelado before the end
    QString texto;
};

// tipo: "XML" for ITC_LOG_XML, "SQL" for the pieces of ITC_LOG_SQL (any other kind reads the
// pieces too, as the viewer always did). conexao: the Qt name of an open connection to the log;
// nomeDoDriver: its Db::driverName (the clone does not inherit it). Throws Db::DbError when the
// clone cannot be opened in esperaMs or the statement fails.
TextoLido LeTextoDaOcorrencia(const QString& conexao, const QString& nomeDoDriver, const QString& tipo,
                              int processo, int sequencia, int esperaMs, const std::atomic<bool>& cancelado);

}  // namespace Sentinela
