#pragma once
// Whether settings a user typed reach a log: a connection of the caller's own is opened with
// them, waiting for the server at most until a deadline, the log's tables are looked for, and
// the connection goes. Nothing is created or written: an SQLite path must name a file that is
// there, and it is opened read-only.
//
// Threads: any thread (the connection dialog runs it on a worker); the connection lives and
// dies on the calling thread.

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Sentinela {

struct ConexaoDigitada {
    QString tipo;  // as TBD::Tipo: "Firebird", "SQLite", "PostgreSQL", ...
    QString host;
    QString dataBase;
    QString usuario;
    QString senha;
};

// Throws Db::DbError with the reason in Portuguese: the kind is unknown, the SQLite file is not
// there or is no database, the server did not answer by the deadline or refused, the log tables
// are missing.
void TestaConexaoDoLog(const ConexaoDigitada& conexao, QDeadlineTimer prazo);

// The log tables (ITC_LOG_PROCESSO, ITC_LOG_OCORRENCIA, ITC_LOG_SQL, ITC_LOG_XML) the open
// connection's database lacks; empty for a log. Throws Db::DbError when the catalog cannot be read.
QStringList TabelasDoLogQueFaltam(const QSqlDatabase& db);

// Throws Db::DbError when the kind is SQLite and the path names no file: opening it would
// create an empty one.
void ExigeArquivoSQLite(const QString& tipo, const QString& caminho);

// "O banco de dados não tem as tabelas do log: ..." for the tables missing.
QString TextoTabelasQueFaltam(const QStringList& faltam);

}  // namespace Sentinela
