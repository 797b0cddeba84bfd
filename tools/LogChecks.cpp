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

const char kPasswordVariable[] = "SENTINELA_SENHA";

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

bool isSqliteDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() == 0)
        return true;
    static const QByteArray header = QByteArrayLiteral("SQLite format 3") + '\0';
    return file.read(16) == header;
}

void checkCanCreate(const LogLocation& location)
{
    if (onServer(location))
        return;
    const QString& path = location.database;
    const QFileInfo file(path);
    if (file.exists()) {
        if (file.isDir())
            throw Db::DbError(Texto::tr("o log é uma pasta, não um arquivo SQLite: %1").arg(path));
        if (!isSqliteDatabase(path))
            throw Db::DbError(Texto::tr("o arquivo %1 não é um banco SQLite (nem vazio): escolha outro caminho para o log")
                                  .arg(path));
        return;
    }
    const QFileInfo folder(folderOf(path));
    if (!folder.exists())
        throw Db::DbError(Texto::tr("a pasta %1 não existe: crie-a antes (mkdir -p %1) ou corrija o caminho do log")
                              .arg(folder.filePath()));
    if (!folder.isDir())
        throw Db::DbError(Texto::tr("%1 não é uma pasta: corrija o caminho do log").arg(folder.filePath()));
    if (!folder.isWritable())
        throw Db::DbError(Texto::tr("sem permissão para criar o arquivo do log na pasta %1").arg(folder.filePath()));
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
    try {
        return std::make_unique<LogConnection>(resolved, access);
    } catch (const Db::DbError& error) {
        const QString message = error.message().simplified();
        if (!onServer(resolved) || !resolved.password.isEmpty() || !message.contains(QLatin1String("password"), Qt::CaseInsensitive))
            throw;
        // The server wants a password and none was given: say where the command takes one.
        QString advice = Texto::tr("nenhuma senha foi dada: ponha a senha na variável de ambiente %1 (ou rode o "
                                   "comando num terminal, que a pergunta)")
                             .arg(QLatin1String(kPasswordVariable));
        const QString scriptVariable = resolved.kind == LogDatabaseKind::PostgreSQL ? QStringLiteral("SENTINELA_PG_PASSWORD")
                                                                                     : QStringLiteral("SENTINELA_FB_PASSWORD");
        if (qEnvironmentVariableIsSet(scriptVariable.toLatin1().constData()))
            advice += Texto::tr("; a variável %1, do script do servidor de teste, não é lida pelo comando: "
                                "%2=\"$%1\"")
                          .arg(scriptVariable, QLatin1String(kPasswordVariable));
        throw Db::DbError(message + QStringLiteral(" (") + advice + QLatin1Char(')'));
    }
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
    const LogLocation& location = connection.location();
    if (!onServer(location) && !isSqliteDatabase(location.database))
        throw Db::DbError(Texto::tr("o arquivo %1 não é um log: não é um banco SQLite").arg(location.database));
    const QStringList present = presentLogTables(connection);
    if (!present.isEmpty() && present.size() < logTableNames().size())
        throw Db::DbError(Texto::tr("%1 tem só parte das tabelas do log (%2): complete-as com os comandos de "
                                    "sentinela ddl %3")
                              .arg(location.describe(), present.join(QStringLiteral(", ")), location.kindName().toLower()));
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
            {QRegularExpression(QStringLiteral(R"re(\bfe_sendauth: no password supplied)re"), caseless), Texto::tr("o servidor pede uma senha")},
            {QRegularExpression(QStringLiteral(R"re(\b(FATAL: +)?password authentication failed for user "([^"]*)")re"), caseless),
             Texto::tr("o servidor recusou a senha do usuário %2")},
            {QRegularExpression(QStringLiteral(R"re(\b(FATAL: +)?database "([^"]*)" does not exist)re"), caseless), Texto::tr("o banco %2 não existe no servidor")},
            {QRegularExpression(QStringLiteral(R"re(\b(FATAL: +)?role "([^"]*)" does not exist)re"), caseless), Texto::tr("o usuário %2 não existe no servidor")},
            {QRegularExpression(QStringLiteral(R"re(\bcould not translate host name "([^"]*)" to address: [^.]*(\.|$))re"), caseless),
             Texto::tr("servidor desconhecido: %1")},
            {QRegularExpression(QStringLiteral(R"re(\bConnection refused( Is the server running on that host and accepting TCP/IP connections\?)?)re"), caseless),
             Texto::tr("conexão recusada: nenhum servidor atende nesse endereço e porta")},
            {QRegularExpression(QStringLiteral(R"re(\btimeout expired)re"), caseless), Texto::tr("o servidor não respondeu a tempo")},
            {QRegularExpression(QStringLiteral(R"re(\bYour user name and password are not defined\. Ask your database administrator to set up a Firebird login\.?)re"), caseless),
             Texto::tr("o servidor Firebird recusou o usuário ou a senha")},
            {QRegularExpression(QStringLiteral(R"re(\bUnable to complete network request to host "([^"]*)"\.?( Failed to establish a connection\.)?)re"), caseless),
             Texto::tr("não foi possível falar com o servidor %1")},
            {QRegularExpression(QStringLiteral(R"re(\bI/O error during "open" operation for file "([^"]*)"( -)? Error while trying to open file( -)?)re"), caseless),
             Texto::tr("o servidor Firebird não abriu o arquivo %1:")},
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
