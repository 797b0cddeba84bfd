#pragma once
// The writers of the execution log: run registration and closing, the occurrence writer, the
// statement, payload and exception records, and the trace file beside the host program.
// They work only through the connection the host passes (db/DbWork.h).
//
// Threads: every writer may be called from any host thread, on a connection of that thread.
// None of them holds a lock of the library while it waits for the database: a call waits only
// for the database's own locks (on SQLite at most the connection's busy timeout in all), and
// never for another thread's call. Numbers stay unique between the threads of one host through
// NumberReservations, and between host processes through the tables' unique keys (a writer
// that loses a number to another process takes the next one, a bounded number of times).
// The trace file's lines of one library instance never interleave (its own lock, held only
// while it writes).
//
// Transactions: inside the host's transaction the writers work in it and never commit or
// roll it back. Without one, a registration, a statement record and a payload record are each
// one transaction of the library's own (read committed), all of it or nothing; a lone
// occurrence is one statement.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "Error.h"
#include "Spool.h"
#include "TraceFile.h"

#include <cstdint>
#include <vector>

namespace Sentinela {

// A call that would need a run or occurrence number past 2147483647 (the host's numbers are
// 32-bit): it wrote nothing, left the counter as it was and left its trace lines; the host
// hears it as its last error (IncluiProcesso: -1).
class NumberRangeExhausted : public Error {
public:
    using Error::Error;
};

// "dd/mm/yyyy - hh:nn" of the build.
QString buildStamp();
// The first IPv4 address listed for the local host, or an empty text.
QString localIPv4Address();

int32_t IncluiProcesso(QSqlDatabase& Conexao, const QString& Modulo, const QString& Configuracao,
                       const QString& Descricao);
void EncerraProcesso(QSqlDatabase& Conexao, int32_t Processo, const QString& Status);
void GravaOcorrencia(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                     const QString& Tipo, const QString& EntradaSaida, const QString& Detalhado);
void GravaExcecaoLog(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Mensagem);
void GravaSQLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                 const QString& Texto, bool GravaOcorrenciaTambem);
void GravaXMLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t Sequencia, const QString& EntradaSaida,
                 const QString& Descricao, const QString& Texto, bool GravaOcorrenciaTambem);

// The local journal (Spool.h, Journaling.h). Writes one entry into the log, with its own
// times; `mayBeThere`: the replay before may have written it (and died), so it is looked for
// first and not written twice. Throws DbError when the log refuses it.
void writeJournalEntry(QSqlDatabase& db, Spool::Journal& journal, const Spool::Entry& entry, bool mayBeThere);
// Writes the connection's journal into the log, for at most sliceMs; true when it is empty.
bool writeJournal(QSqlDatabase& db, int sliceMs);

// Frees what the writers keep for the connection on this thread (its prepared statements).
void LiberaConexao(const QSqlDatabase& Conexao) noexcept;

// The pieces a statement text is stored in (at most 3990 characters each): where each begins in
// the text, and its length; and the same as copies.
struct Piece {
    qsizetype start = 0;
    qsizetype length = 0;
};
std::vector<Piece> statementPieces(QStringView Texto);
QStringList splitStatement(const QString& Texto);

}  // namespace Sentinela
