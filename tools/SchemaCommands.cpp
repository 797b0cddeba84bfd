// sentinela ddl KIND   - the log tables' creation statements of a database kind
// sentinela apply LOG  - runs them in a log's database

#include "Commands.h"
#include "LogLocation.h"
#include "Terminal.h"

#include "DbAccess.h"
#include "LogTablesDdl.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    // The macro gives the struct a static tr() whose translation context is "Sentinela::Cli"; a
    // different context name here would no longer find the translated texts.
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

// Only text for the user, in the ddl help and in its error message: the kinds accepted are decided
// by logDatabaseKindFromName(), so the two have to be kept in step by hand.
const char kKinds[] = "sqlite, firebird, postgresql, sqlserver, oracle, informix";

int printDdl(const ParsedArguments& args)
{
    // Has no value until logDatabaseKindFromName() fills it in; the throw keeps it from being read
    // when the name is unknown.
    LogDatabaseKind kind;
    if (!logDatabaseKindFromName(args.positional.at(0), &kind))
        throw UsageError(Texto::tr("tipo de banco desconhecido: %1 (conhecidos: %2)")
                             .arg(args.positional.at(0), QLatin1String(kKinds)));
    QString text;
    // The statements come without a terminator, as applyDdl() runs them one by one; the semicolon
    // added here lets the output be used as a script.
    for (const QString& statement : logTablesDdl(kind))
        text += statement + QStringLiteral(";\n");
    out(text);
    return 0;
}

// Looks at what exists before creating anything: all four tables end it with success, one to three
// are an error, and only with none of them do the statements run.
int applyDdl(const ParsedArguments& args)
{
    const LogLocation location = parseLogLocation(args.positional.at(0));
    LogConnection connection(location, LogConnection::Access::CreateIfMissing);
    const QStringList tables = connection.db().tables(QSql::Tables);
    QStringList present;
    // Compared without regard to case because databases fold unquoted names differently:
    // PostgreSQL to lower case, Firebird and Oracle to upper case.
    for (const char* name : {"ITC_LOG_PROCESSO", "ITC_LOG_OCORRENCIA", "ITC_LOG_SQL", "ITC_LOG_XML"})
        if (tables.contains(QLatin1String(name), Qt::CaseInsensitive))
            present << QLatin1String(name);
    // The 4 is the length of the name list above and has to change with it.
    if (present.size() == 4) {
        out(Texto::tr("As tabelas do log já existem em %1\n").arg(location.describe()));
        return 0;
    }
    if (!present.isEmpty())
        throw Db::DbError(Texto::tr("%1 já tem parte das tabelas do log (%2); nada foi criado")
                              .arg(location.describe(), present.join(QStringLiteral(", "))));
    // Stops at the first statement that fails, and puts its text in front of the database's error.
    for (const QString& statement : logTablesDdl(location.kind)) {
        QSqlQuery query(connection.db());
        if (!query.exec(statement))
            throw Db::DbError(QStringLiteral("%1: %2").arg(statement, query.lastError().text().trimmed()));
    }
    out(Texto::tr("Tabelas do log criadas em %1\n").arg(location.describe()));
    return 0;
}

}  // namespace

Command ddlCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("ddl");
    syntax.arguments = Texto::tr("TIPO");
    syntax.summary = Texto::tr("mostra os comandos que criam as tabelas do log e seus índices");
    syntax.description = Texto::tr("TIPO: %1.\nA biblioteca nunca cria as tabelas; instaladores e administradores "
                                   "usam estes comandos.")
                           .arg(QLatin1String(kKinds));
    // printDdl() reads positional.at(0) without a check of its own, so it relies on exactly one
    // argument being required.
    syntax.minPositional = syntax.maxPositional = 1;
    return {syntax, printDdl};
}

Command applyCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("apply");
    syntax.arguments = QStringLiteral("LOG");
    syntax.summary = Texto::tr("cria as tabelas do log e seus índices no banco do LOG");
    syntax.description = Texto::tr("Um arquivo SQLite que não existe é criado; um banco Firebird ou PostgreSQL "
                                   "precisa existir. Quando as quatro tabelas já existem, nada muda.\n\n") +
                       logNamingHelp();
    syntax.minPositional = syntax.maxPositional = 1;
    return {syntax, applyDdl};
}

}  // namespace Sentinela::Cli
