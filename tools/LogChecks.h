#pragma once
// What the commands check of a log before they write anything, the connection opened with the
// reason of a failure said so that the user knows what to do, and the English texts of drivers
// and of the system said in the language of the command's texts.
//
// Main thread, like every command.

#include "LogLocation.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Sentinela::Cli {

// The four log tables, in the order their DDL creates them.
QStringList logTableNames();

// An SQLite log about to be created: its folder exists, and a file already at the path is an
// SQLite database. Nothing is created. Throws Db::DbError. Server logs: nothing to check.
void checkCanCreate(const LogLocation& location);

// Opens the log (LogConnection), asking for the password first (once). With CreateIfMissing,
// checkCanCreate() comes first (before a password is asked for). Throws Db::DbError.
std::unique_ptr<LogConnection> openLog(const LogLocation& location, LogConnection::Access access);

// The log's tables that are there, of the four.
QStringList presentLogTables(LogConnection& connection);

// Throws Db::DbError when the four tables are not all there: an SQLite file that is no
// database says so (rather than advise `sentinela apply`, which cannot create them there), and
// so does a database with only some of them (apply refuses those).
void requireLog(LogConnection& connection);

// Creates the four tables when none is there; refuses, before creating any, a database that has
// only some of them. Returns whether it created them. Throws Db::DbError.
bool createLogTablesIfMissing(LogConnection& connection);

// A path the command will write (a picture, a document): its folder exists or can be made (the
// nearest folder that exists is writable), and a file already there can be written. Nothing is
// created. Throws Db::DbError naming `what` ("a imagem").
void checkCanWrite(const QString& path, const QString& what);

// The message with the English texts that drivers and the system put in it (libpq, the Firebird
// client, SQLite, strerror) replaced by the command's words for them, in the language of the
// texts; a text it does not know stays as it is.
QString withKnownReasons(const QString& message);

}  // namespace Sentinela::Cli
