/*
 * Turns the text that names a log into a LogLocation, and opens and checks the database it points
 * to. parseLogName() splits the text and fills in a missing user; the password from the
 * environment is read by a separate function, and LogConnection uses only what the location holds.
 * A LogConnection opens in its constructor under a connection name of its own, and closes and
 * unregisters it in its destructor. Bad names throw LogNameError; a database that cannot be used
 * throws Db::DbError, with the driver's text reworded by connectReason(). The log's tables are not
 * looked at until hasLogTables() or requireLogTables() is called.
 */
#include "LogName.h"

#include "ConnectDeadline.h"
#include "DbAccess.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <iterator>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language). They
// are the command line's (the context where their English is kept): a log is named the same way
// there and in SentinelaAbreConexao.
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela {

namespace {

const char kPasswordVariable[] = "SENTINELA_SENHA";
// How long a connect may wait for the server's answer.
constexpr int kConnectSeconds = 10;
// Given to ConnectDeadline when the name has no port: it finds the client's sockets by the
// server's port, so it needs a real number even then.
constexpr int kFirebirdPort = 3050;
const char kUserVariable[] = "SENTINELA_USUARIO";

// hasLogTables() and requireLogTables() both go by this list, and the test for a partial log uses
// its length, so a table added here becomes required in both.
const char* const kLogTables[] = {"ITC_LOG_PROCESSO", "ITC_LOG_OCORRENCIA", "ITC_LOG_SQL", "ITC_LOG_XML"};

// The folder a path is in, as the user wrote it ("." for a bare name).
QString folderOf(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

// The reason a server gave for refusing a connection, in the words of the command's texts: the
// cases a user meets (no password, a password refused, a database or user missing, nobody at the
// address, an unknown host, Firebird's login or file); a text it does not know stays as it is.
QString connectReason(const LogLocation& location, const QString& driverText)
{
    struct Reason {
        QRegularExpression english;
        QString words;  // %1, %2: the captured parts
    };
    constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;
    // The entries are tried in order, each on the text as the earlier ones left it, and more than
    // one can apply. The first has no words and so removes the connection prefix, leaving the
    // cause that follows it for the others to reword.
    const QList<Reason> reasons{
        {QRegularExpression(QStringLiteral(R"re(connection to server (at "[^"]*", port \d+|on socket "[^"]*") failed: *)re"), caseless), QString()},
        {QRegularExpression(QStringLiteral(R"re(\bfe_sendauth: no password supplied)re"), caseless), Texto::tr("o servidor pede uma senha")},
        {QRegularExpression(QStringLiteral(R"re(\b(FATAL: +)?password authentication failed for user "([^"]*)")re"), caseless),
         Texto::tr("o servidor recusou a senha do usuário %2")},
        {QRegularExpression(QStringLiteral(R"re(\b(FATAL: +)?database "([^"]*)" does not exist)re"), caseless), Texto::tr("o banco %2 não existe no servidor")},
        {QRegularExpression(QStringLiteral(R"re(\b(FATAL: +)?role "([^"]*)" does not exist)re"), caseless), Texto::tr("o usuário %2 não existe no servidor")},
        {QRegularExpression(QStringLiteral(R"re(\bcould not translate host name "([^"]*)" to address: [^.]*(\.|$))re"), caseless),
         Texto::tr("servidor desconhecido: %1")},
        {QRegularExpression(QStringLiteral(R"re(\bConnection refused( Is the server running (on that host and accepting TCP/IP connections|locally and accepting connections on that socket)\?)?)re"), caseless),
         Texto::tr("conexão recusada: nenhum servidor atende nesse endereço e porta")},
        {QRegularExpression(QStringLiteral(R"re(\bNo such file or directory Is the server running locally and accepting connections on that socket\?)re"), caseless),
         Texto::tr("nenhum servidor atende no socket local")},
        {QRegularExpression(QStringLiteral(R"re(\btimeout expired)re"), caseless), Texto::tr("o servidor não respondeu a tempo")},
        {QRegularExpression(QStringLiteral(R"re(\bYour user name and password are not defined\. Ask your database administrator to set up a Firebird login\.?)re"), caseless),
         Texto::tr("o servidor Firebird recusou o usuário ou a senha")},
        {QRegularExpression(QStringLiteral(R"re(\bUnable to complete network request to host "([^"]*)"\.?( Failed to establish a connection\.)?)re"), caseless),
         Texto::tr("não foi possível falar com o servidor %1")},
        {QRegularExpression(QStringLiteral(R"re(\bI/O error during "open" operation for file "([^"]*)"( -)? Error while trying to open file( -)?( No such file or directory)?)re"), caseless),
         Texto::tr("o servidor Firebird não abriu o arquivo %1 (o arquivo ou a pasta não existe no servidor?)")},
    };
    // Driver texts can span lines. Joining them with single spaces lets a pattern match across
    // what was a line break, as the ones with "Is the server running" do.
    QString text = driverText.simplified();
    bool noPassword = false;
    for (const Reason& reason : reasons) {
        const QRegularExpressionMatch match = reason.english.match(text);
        if (!match.hasMatch())
            continue;
        QString words = reason.words;
        // Puts the captured parts into the words. For 'FATAL: password authentication failed for
        // user "ana"', group 1 is "FATAL: " and group 2 is "ana", so %2 becomes ana and group 1 is
        // dropped, as the words have no %1.
        for (int i = match.lastCapturedIndex(); i >= 1; --i)
            words.replace(QLatin1Char('%') + QString::number(i), match.captured(i));
        // The match's positions refer to the text before this replacement, so they are used once
        // and the next entry matches afresh. What surrounds the match stays.
        text.replace(match.capturedStart(), match.capturedLength(), words);
        // Looks at the pattern, not at the message: it marks the fe_sendauth entry, the one
        // pattern with "no password" in it. Rewording that pattern would turn off the hint below.
        noPassword = noPassword || reason.english.pattern().contains(QLatin1String("no password"));
    }
    text = text.simplified();
    if (noPassword && location.password.isEmpty()) {
        // Say where the command line and the library take a password from.
        text += Texto::tr(" (nenhuma senha foi dada: ponha a senha na variável de ambiente %1, ou rode o "
                          "comando num terminal, que a pergunta)")
                    .arg(QLatin1String(kPasswordVariable));
        const char* scriptVariable = location.kind == LogDatabaseKind::PostgreSQL ? "SENTINELA_PG_PASSWORD" : "SENTINELA_FB_PASSWORD";
        // Only the variable's name goes into the message, never its value. %1 stands twice in the
        // text, and one argument fills both places.
        if (qEnvironmentVariableIsSet(scriptVariable))
            text += Texto::tr("; a variável %1, do script do servidor de teste, não é lida: %2=\"$%1\"")
                        .arg(QLatin1String(scriptVariable), QLatin1String(kPasswordVariable));
    }
    return text;
}

// One counter serves all prefixes, so two calls with the same prefix differ: "x" gives x0, then x1
// if nothing else asked between. This matters because QSqlDatabase::addDatabase() replaces a
// connection that already has the name. Relaxed order is enough, as only the number has to be
// unique.
QString uniqueConnectionName(const QString& prefix)
{
    static QAtomicInt counter;
    return prefix + QString::number(counter.fetchAndAddRelaxed(1));
}

}  // namespace

// A kind without a case here is called SQLite, in line with open(), whose default branch opens an
// SQLite file. requireLogTables() puts this name, in lower case, into the command it suggests.
QString LogLocation::kindName() const
{
    switch (kind) {
    case LogDatabaseKind::Firebird:
        return QStringLiteral("Firebird");
    case LogDatabaseKind::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    default:
        return QStringLiteral("SQLite");
    }
}

// Leaves the password out, so the result can go into error messages. The port appears only when
// one was given. A Firebird database /var/log.fdb comes out after a second slash, the form
// parseLogName() reads back.
QString LogLocation::describe() const
{
    if (kind == LogDatabaseKind::SQLite)
        return QStringLiteral("sqlite:") + database;
    QString text = kind == LogDatabaseKind::Firebird ? QStringLiteral("firebird://") : QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    text += host;
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    return text + QLatin1Char('/') + database;
}

// Takes three forms: sqlite:PATH, a bare path, and a server URL. The first two return early,
// without a user or a password; only the URL form goes through QUrl and the defaults at the end.
LogLocation parseLogName(const QString& text)
{
    LogLocation location;
    if (text.trimmed().isEmpty())
        throw LogNameError(Texto::tr("o nome do log está vazio"));
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (text.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive) && schemeEnd < 0) {
        location.database = text.mid(7);
        if (location.database.isEmpty())
            throw LogNameError(Texto::tr("falta o arquivo do log SQLite depois de 'sqlite:'"));
        return location;
    }
    if (schemeEnd < 0) {
        location.database = text;  // a bare path names an SQLite file
        return location;
    }
    const QString scheme = text.left(schemeEnd).toLower();
    if (scheme == QLatin1String("firebird"))
        location.kind = LogDatabaseKind::Firebird;
    else if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres"))
        location.kind = LogDatabaseKind::PostgreSQL;
    else if (scheme == QLatin1String("sqlite"))
        throw LogNameError(Texto::tr("um log SQLite se escreve sqlite:CAMINHO, não '%1'").arg(text));
    else
        throw LogNameError(Texto::tr("tipo de banco desconhecido: '%1' (use sqlite:, firebird:// ou postgresql://)")
                             .arg(text.left(schemeEnd)));

    // PostgreSQL without a server (postgresql:///banco, postgresql://user@/banco) connects through
    // the local socket; QUrl refuses a user or a port without a host, so a stand-in host is read
    // and dropped.
    const qsizetype authorityStart = schemeEnd + 3;
    // The server part ends at the first slash after "://", or at the end of the text when there is
    // none.
    qsizetype authorityEnd = text.indexOf(QLatin1Char('/'), authorityStart);
    if (authorityEnd < 0)
        authorityEnd = text.size();
    // Searching back from the end of the server part ignores an @ in the database path. Without an
    // @ the result is 0, and the next line falls back to the start of the server part.
    const qsizetype hostStart = text.lastIndexOf(QLatin1Char('@'), authorityEnd - 1) + 1;
    const qsizetype hostAt = hostStart > authorityStart ? hostStart : authorityStart;
    const bool localSocket = location.kind == LogDatabaseKind::PostgreSQL
                             && (hostAt == authorityEnd || text.at(hostAt) == QLatin1Char(':'));
    const QString urlText = localSocket ? QString(text).insert(hostAt, QLatin1String("socket.invalid")) : text;
    // Strict mode rejects a malformed URL instead of repairing it, so a mistyped name gives an
    // error and not a connection to somewhere else.
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw LogNameError(Texto::tr("nome de log inválido: '%1' (esperado %2://[usuário[:senha]@]servidor[:porta]/banco)")
                             .arg(text, scheme));
    location.host = localSocket ? QString() : url.host();
    // 0 here means that no port was given, and open() then leaves the driver's default.
    location.port = url.port(0);
    // Without an argument, port() gives -1 for a missing port, so 0 can only be a port written as
    // :0.
    if (url.port() == 0)
        throw LogNameError(Texto::tr("porta inválida em '%1'").arg(text));
    // Percent codes are decoded, so a user with an @ can be written a%40b and arrives as a@b.
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    location.passwordInName = !url.password().isNull() && !url.password().isEmpty();
    // The path after the server: "/alias" or "//absolute/path" (Firebird), "/name" (PostgreSQL).
    const QString path = url.path(QUrl::FullyDecoded);
    // Drops one slash only: "/banco" becomes "banco", and "//var/log.fdb" becomes the absolute
    // path "/var/log.fdb".
    location.database = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    if (location.database.isEmpty())
        throw LogNameError(location.kind == LogDatabaseKind::Firebird
                             ? Texto::tr("falta o banco depois do servidor em '%1' (um caminho absoluto leva "
                                              "duas barras: firebird://servidor:3050//var/log.fdb)")
                                   .arg(text)
                             : Texto::tr("falta o nome do banco depois do servidor em '%1'").arg(text));
    // A user in the name comes first, then the environment variable, then the default for the kind
    // of database. A variable set to nothing counts as missing.
    if (location.user.isEmpty())
        location.user = qEnvironmentVariable(kUserVariable);
    if (location.user.isEmpty())
        location.user = location.kind == LogDatabaseKind::Firebird ? QStringLiteral("SYSDBA") : QStringLiteral("postgres");
    return location;
}

// False also when the file is missing or cannot be read, so callers that need to tell these apart
// check for existence first.
bool isSqliteDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // SQLite takes an empty file as a new database, so it passes although it has no header yet.
    if (file.size() == 0)
        return true;
    // The header is 15 characters and a zero byte, 16 in all. A shorter file yields fewer bytes
    // and so does not match.
    static const QByteArray header = QByteArrayLiteral("SQLite format 3") + '\0';
    return file.read(16) == header;
}

// Finds out beforehand what would stop SQLite from creating or using the file, so that the message
// can name the cause. It creates nothing itself. An existing file is judged by its content alone,
// and the folder is checked only when there is no file.
void checkSqliteCanBeCreated(const QString& path)
{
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

// A variable that is set but empty gives an empty password, not nullopt, so a caller can tell "no
// password" from "not said".
std::optional<QString> passwordFromEnvironment()
{
    if (qEnvironmentVariableIsSet(kPasswordVariable))
        return qEnvironmentVariable(kPasswordVariable);
    return std::nullopt;
}

LogConnection::LogConnection(const LogLocation& location, Access access, const QString& namePrefix, int sqliteBusyMs)
    : m_location(location),
      m_access(access),
      m_prefix(namePrefix),
      m_sqliteBusyMs(sqliteBusyMs),
      m_connectionName(uniqueConnectionName(namePrefix))
{
    open();
}

LogConnection::~LogConnection()
{
    close();
}

// Can be called again: after the first time m_db is no longer valid and nothing happens.
void LogConnection::close()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    // The handle has to be let go before removeDatabase(), which otherwise warns that the
    // connection is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Registers the connection under m_connectionName, sets its options by kind, then opens it.
// Options are set before m_db.open() because Qt reads them only while connecting.
void LogConnection::open()
{
    // A server's log: the driver, where the server is, who connects, and the driver's options.
    const auto onServer = [this](const QString& driver, const QString& options) {
        m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
        m_db.setHostName(m_location.host);
        if (m_location.port > 0)
            m_db.setPort(m_location.port);
        m_db.setDatabaseName(m_location.database);
        m_db.setUserName(m_location.user);
        m_db.setPassword(m_location.password);
        m_db.setConnectOptions(options);
    };
    switch (m_location.kind) {
    case LogDatabaseKind::Firebird:
        onServer(QStringLiteral("QIBASE"), QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        break;
    case LogDatabaseKind::PostgreSQL:
        onServer(QStringLiteral("QPSQL"), QStringLiteral("connect_timeout=%1").arg(kConnectSeconds));
        break;
    default: {
        const QFileInfo file(m_location.database);
        // Unless told not to, SQLite creates a missing file, so a mistyped path would give a new
        // empty log instead of this error.
        if (m_access != Access::CreateIfMissing && !file.exists())
            throw Db::DbError(Texto::tr("o arquivo do log não existe: %1").arg(m_location.database));
        if (file.isDir())
            throw Db::DbError(Texto::tr("o log é uma pasta, não um arquivo SQLite: %1").arg(m_location.database));
        if (m_access == Access::CreateIfMissing)
            checkSqliteCanBeCreated(m_location.database);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setDatabaseName(m_location.database);
        // Hosts write to the same file: wait for their short transactions instead of failing.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_sqliteBusyMs);
        if (m_access == Access::ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        m_db.setConnectOptions(options);
        break;
    }
    }
    bool opened = false;
    bool timedOut = false;
    if (m_location.kind == LogDatabaseKind::Firebird) {
        // The Firebird client would wait three minutes for a server that does not answer;
        // PostgreSQL's connect_timeout above gives up after the same time as this.
        ConnectDeadline deadline(m_location.host, m_location.port > 0 ? m_location.port : kFirebirdPort,
                                 std::chrono::seconds(kConnectSeconds));
        opened = m_db.open();
        // Called right after open() so that the limit covers the connect and nothing later.
        timedOut = deadline.finish();
    } else {
        opened = m_db.open();
    }
    // Checked before the result of open(): once the limit has passed, the sockets may have been
    // shut down, so even a connection reported as open is closed and refused.
    if (timedOut) {
        m_db.close();
        throw Db::DbError(Texto::tr("não foi possível abrir o log %1: o servidor não respondeu em %2 s")
                              .arg(m_location.describe())
                              .arg(kConnectSeconds));
    }
    if (!opened) {
        const QSqlError error = m_db.lastError();
        // The driver's own text, without Qt's suffix ("QPSQL: Unable to connect").
        QString reason = error.databaseText().trimmed();
        // Some failures leave the database's part of the error empty; the full text is then used.
        if (reason.isEmpty())
            reason = error.text().trimmed();
        throw Db::DbError(Texto::tr("não foi possível abrir o log %1: %2")
                              .arg(m_location.describe(), connectReason(m_location, reason)));
    }
}

// Connects again with the same location, access and busy time, under a new connection name.
// Queries made on the old connection cannot be used afterwards.
void LogConnection::reopen()
{
    close();
    m_connectionName = uniqueConnectionName(m_prefix);
    open();
}

// True only when all the tables are there; a partial log gives false, just like an empty database.
// Case is ignored because servers fold unquoted names differently: PostgreSQL to lower case,
// Firebird to upper.
bool LogConnection::hasLogTables()
{
    const QStringList tables = m_db.tables(QSql::Tables);
    for (const char* name : kLogTables)
        if (!tables.contains(QLatin1String(name), Qt::CaseInsensitive))
            return false;
    return true;
}

void LogConnection::requireLogTables()
{
    // SQLite reads the file only when first used, so opening some other kind of file succeeds. The
    // header is checked here, before tables() is asked.
    if (m_location.kind == LogDatabaseKind::SQLite && !isSqliteDatabase(m_location.database))
        throw Db::DbError(Texto::tr("o arquivo %1 não é um log: não é um banco SQLite").arg(m_location.database));
    const QStringList tables = m_db.tables(QSql::Tables);
    QStringList present;
    for (const char* name : kLogTables)
        if (tables.contains(QLatin1String(name), Qt::CaseInsensitive))
            present << QLatin1String(name);
    // With two of the four tables present, the message lists those two and points to the DDL to
    // complete them. With none, the next check suggests creating them all; with four, the function
    // returns quietly.
    if (!present.isEmpty() && present.size() < qsizetype(std::size(kLogTables)))
        throw Db::DbError(Texto::tr("%1 tem só parte das tabelas do log (%2): complete-as com os comandos de "
                                    "sentinela ddl %3")
                              .arg(m_location.describe(), present.join(QStringLiteral(", ")), m_location.kindName().toLower()));
    if (present.isEmpty())
        throw Db::DbError(Texto::tr("%1 não tem as tabelas do log (crie-as com: sentinela apply %1)")
                              .arg(m_location.describe()));
}

}  // namespace Sentinela
