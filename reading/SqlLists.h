#pragma once
// The bodies of the IN lists the readers write into their statements: run numbers as decimal
// digits, names as SQL string literals. A list that comes from outside (a window's check list
// as text) is read back literal by literal, so that it can only ever add values to a condition.
//
// Plain functions of their arguments; any thread.

#include <QList>
#include <QString>
#include <QStringList>

namespace Sentinela {

// "1,2,3": the numbers as decimal digits, separated by commas.
QString numberList(const QList<qint64>& numbers);

// The body of an IN list: each name as an SQL string literal, ", " between.
QString ListaLiterais(const QStringList& nomes);

// A list of SQL string literals separated by commas, as the windows write it, written out again
// in its canonical form (ListaLiterais). Throws Db::DbError for anything else in the text.
QString ListaLiteraisVerificada(const QString& lista);

}  // namespace Sentinela
