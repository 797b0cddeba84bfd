#pragma once
// The connections the library opens and owns for a host that has no Qt of its own
// (SentinelaAbreConexao, SentinelaFechaConexao in include/sentinela.h), and how a connection
// argument is told from the address of a host's QSqlDatabase.
//
// A handle is an object of the library's: the library keeps the address of every handle it ever
// made, and a connection argument is taken as a handle only when it is one of them, so that
// nothing is read through an address the host passed to decide what it is. A closed handle
// stays known as closed until a later open hands the same address out again (as a file
// descriptor's number is), so that a use after SentinelaFechaConexao is an error, not a crash.
//
// Threads: a handle belongs to the thread that opened it (its QSqlDatabase is Qt's, used on one
// thread); every use from another thread fails with the reason, and so does closing it there.
// The registry itself is safe to consult from any thread.

#include "sentinela.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace Sentinela::Owned {

// Opens the log named as the command line names it (logname/LogName.h). The password: Senha
// when given, else the one in the name, else SENTINELA_SENHA. The log must exist and hold the
// log tables. Throws Error with the reason.
SentinelaConexao* open(const QString& name, const std::optional<QString>& password);

// Closes the handle's connection and frees what the library kept for it. Null is ignored.
// Throws Error for a handle of another thread or one closed already, and for an address that is
// no handle of the library's.
void close(SentinelaConexao* handle);

// The connection of one of the library's handles; null for an address that is not one (the
// host's QSqlDatabase). Throws Error for a closed handle or a handle of another thread.
QSqlDatabase* find(SentinelaConexao* handle);

}  // namespace Sentinela::Owned
