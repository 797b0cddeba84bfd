#include "LogChecks.h"

#include "DbAccess.h"
#include "LogTablesDdl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

bool onServer(const LogLocation& location)
{
    return location.kind != LogDatabaseKind::SQLite;
}

// The folder a path is in, as the user wrote it ("." for a bare name).
QString folderOf(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

}  // namespace

QStringList logTableNames()
{
    return {QStringLiteral("ITC_LOG_PROCESSO"), QStringLiteral("ITC_LOG_OCORRENCIA"), QStringLiteral("ITC_LOG_SQL"),
            QStringLiteral("ITC_LOG_XML")};
}

void checkCanCreate(const LogLocation& location)
{
    if (!onServer(location))
        checkSqliteCanBeCreated(location.database);
}

std::unique_ptr<LogConnection> openLog(const LogLocation& location, LogConnection::Access access)
{
    if (access == LogConnection::Access::CreateIfMissing)
        checkCanCreate(location);
    LogLocation resolved = location;
    if (onServer(resolved) && !resolved.passwordInName) {
        // Asked for once, here; the connection takes it as if it came in the name.
        resolved.password = resolvePassword(location);
        resolved.passwordInName = true;
    }
    return std::make_unique<LogConnection>(resolved, access);
}

QStringList presentLogTables(LogConnection& connection)
{
    const QStringList tables = connection.db().tables(QSql::Tables);
    QStringList present;
    for (const QString& name : logTableNames())
        if (tables.contains(name, Qt::CaseInsensitive))
            present << name;
    return present;
}

void requireLog(LogConnection& connection)
{
    connection.requireLogTables();
}

bool createLogTablesIfMissing(LogConnection& connection)
{
    const QStringList present = presentLogTables(connection);
    if (present.size() == logTableNames().size())
        return false;
    if (!present.isEmpty())
        throw Db::DbError(Texto::tr("%1 já tem parte das tabelas do log (%2); nada foi criado")
                              .arg(connection.location().describe(), present.join(QStringLiteral(", "))));
    for (const QString& statement : logTablesDdl(connection.location().kind)) {
        QSqlQuery query(connection.db());
        if (!query.exec(statement))
            throw Db::DbError(QStringLiteral("%1: %2").arg(statement, query.lastError().text().trimmed()));
    }
    return true;
}

void checkCanWrite(const QString& path, const QString& what)
{
    const QFileInfo file(path);
    if (file.exists()) {
        if (file.isDir())
            throw Db::DbError(Texto::tr("%1 não pode ser gravado em %2: é uma pasta").arg(what, path));
        if (!file.isWritable())
            throw Db::DbError(Texto::tr("%1 não pode ser gravado em %2: sem permissão para alterar o arquivo").arg(what, path));
        return;
    }
    // The nearest folder that exists must let the rest of the path be made in it.
    QString folder = folderOf(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(folder) && folderOf(folder) != folder)
        folder = folderOf(folder);
    const QFileInfo existing(folder);
    if (!existing.isDir())
        throw Db::DbError(Texto::tr("%1 não pode ser gravado em %2: %3 não é uma pasta").arg(what, path, folder));
    if (!existing.isWritable())
        throw Db::DbError(Texto::tr("%1 não pode ser gravado em %2: sem permissão para gravar na pasta %3")
                              .arg(what, path, folder));
}

QString withKnownReasons(const QString& message)
{
    // English texts, as libpq, the Firebird client, SQLite and the C library write them, and the
    // words of the command for each (%1: the first captured part). Qt's own prefixes and suffixes
    // of a driver's failure go: the sentence around them already says what failed.
    struct Reason {
        QRegularExpression english;
        QString words;
    };
    static const QList<Reason>* const reasons = [] {
        constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;
        return new QList<Reason>{
            {QRegularExpression(QStringLiteral(R"re(connection to server (at "[^"]*", port \d+|on socket "[^"]*") failed: *)re"), caseless), QString()},
            {QRegularExpression(QStringLiteral(R"re( *\bQPSQL: *(Unable to connect\.?)?)re"), caseless), QString()},
            {QRegularExpression(QStringLiteral(R"re( *\bError opening database\.?$)re"), caseless), QString()},
            {QRegularExpression(QStringLiteral(R"re(\bcould not translate host name "([^"]*)" to address: [^.]*(\.|$))re"), caseless),
             Texto::tr("servidor desconhecido: %1")},
            {QRegularExpression(QStringLiteral(R"re(\bConnection refused( Is the server running on that host and accepting TCP/IP connections\?)?)re"), caseless),
             Texto::tr("conexão recusada: nenhum servidor atende nesse endereço e porta")},
            {QRegularExpression(QStringLiteral(R"re(\btimeout expired)re"), caseless), Texto::tr("o servidor não respondeu a tempo")},
            {QRegularExpression(QStringLiteral(R"re(\bunable to open database file)re"), caseless), Texto::tr("não foi possível abrir o arquivo")},
            {QRegularExpression(QStringLiteral(R"re(\bfile is not a database)re"), caseless), Texto::tr("o arquivo não é um banco SQLite")},
            {QRegularExpression(QStringLiteral(R"re(\battempt to write a readonly database)re"), caseless), Texto::tr("o arquivo do log só pode ser lido")},
            {QRegularExpression(QStringLiteral(R"re(\bdatabase is locked)re"), caseless), Texto::tr("o banco está bloqueado por outra conexão")},
            {QRegularExpression(QStringLiteral(R"re(\bdatabase or disk is full)re"), caseless), Texto::tr("o disco está cheio")},
            {QRegularExpression(QStringLiteral(R"re(\bdisk I/O error)re"), caseless), Texto::tr("erro de leitura ou gravação no disco")},
            {QRegularExpression(QStringLiteral(R"re(\bNo such file or directory)re"), caseless), Texto::tr("o arquivo ou a pasta não existe")},
            {QRegularExpression(QStringLiteral(R"re(\bPermission denied)re"), caseless), Texto::tr("permissão negada")},
            {QRegularExpression(QStringLiteral(R"re(\bNo space left on device)re"), caseless), Texto::tr("não há espaço no disco")},
            {QRegularExpression(QStringLiteral(R"re(\bRead-only file system)re"), caseless), Texto::tr("o sistema de arquivos só pode ser lido")},
            {QRegularExpression(QStringLiteral(R"re(\bDisk quota exceeded)re"), caseless), Texto::tr("a cota de disco acabou")},
            {QRegularExpression(QStringLiteral(R"re(\bIs a directory)re"), caseless), Texto::tr("é uma pasta")},
            {QRegularExpression(QStringLiteral(R"re(\bNot a directory)re"), caseless), Texto::tr("uma parte do caminho não é uma pasta")},
        };
    }();
    // Each reason replaces what it finds in the text as the driver wrote it: the words put in
    // are never looked at again (under English texts they could read like a driver's).
    struct Piece {
        QString text;
        bool original;
    };
    QList<Piece> pieces{{message.simplified(), true}};
    for (const Reason& reason : *reasons) {
        QList<Piece> next;
        for (const Piece& piece : pieces) {
            if (!piece.original) {
                next << piece;
                continue;
            }
            qsizetype from = 0;
            auto matches = reason.english.globalMatch(piece.text);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                next << Piece{piece.text.mid(from, match.capturedStart() - from), true};
                QString words = reason.words;
                for (int i = match.lastCapturedIndex(); i >= 1; --i)
                    words.replace(QLatin1Char('%') + QString::number(i), match.captured(i));
                next << Piece{words, false};
                from = match.capturedEnd();
            }
            next << Piece{piece.text.mid(from), true};
        }
        pieces = std::move(next);
    }
    QString result;
    for (const Piece& piece : pieces)
        result += piece.text;
    return result.simplified();
}

}  // namespace Sentinela::Cli
