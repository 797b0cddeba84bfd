/*
 * Runs statements on a borrowed libpq connection through its asynchronous calls, polling the
 * socket up to the caller's deadline. A run prepares its statement if the slot is new, binds the
 * values, sends, and reads results until libpq returns null; transaction control skips the first
 * two steps. The names of prepared statements are the state kept between calls: an empty name
 * means the slot must be prepared, and a timeout or a result that reports a lost link empties them
 * all. Failures leave as DbError, with a kind drawn from the connection status and the SQLSTATE.
 */
#include "PostgresNative.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

#include <poll.h>
#include <cctype>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Db::PostgresNative)
};

}  // namespace

namespace Sentinela::Db::Postgres {

namespace {

struct ResultDeleter {
    void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The result's own message comes first; without a result, as when a send is refused, the
// connection's is used. The fixed text at the end matters to readResults, which takes an empty
// message to mean that nothing has failed yet.
QString messageOf(PGconn* connection, const PGresult* result)
{
    const char* text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text)
        text = PQerrorMessage(connection);
    QString message = QString::fromUtf8(text).trimmed();
    if (message.isEmpty())
        message = Texto::tr("Falha ao executar o comando no PostgreSQL");
    return message;
}

DbError::Kind kindOf(PGconn* connection, const PGresult* result)
{
    if (PQstatus(connection) == CONNECTION_BAD)
        return DbError::Kind::LinkLost;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return DbError::Kind::Failure;
    const QLatin1String code(state);
    if (code == QLatin1String("23505"))
        return DbError::Kind::KeyConflict;
    // Lock not available, deadlock and serialization failure: another transaction stood in the
    // way.
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001"))
        return DbError::Kind::Busy;
    // Class 08 and these 57P codes count as a lost link even while PQstatus still reports a good
    // connection.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
        code == QLatin1String("57P03"))
        return DbError::Kind::LinkLost;
    if (code.startsWith(QLatin1String("53")) || code.startsWith(QLatin1String("58")))
        return DbError::Kind::Storage;  // disk full, out of memory, I/O error
    return DbError::Kind::Failure;
}

// Waits until the connection's socket is ready for `events`, at most until the deadline.
bool waitFor(PGconn* connection, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd descriptor{PQsocket(connection), events, 0};
        if (descriptor.fd < 0)
            return true;  // no socket: the next libpq call reports the broken link
        // Zero once the deadline has passed, -1 for one that never does. It is asked again on each
        // turn, so a signal that interrupts poll does not lengthen the wait.
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int ready = ::poll(&descriptor, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30)));
        // An error or hang-up on the socket also counts as ready; the caller's next libpq call
        // reports it.
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true;  // let libpq meet the error itself
    }
}

}  // namespace

// With keyed set, "insert into t values (:a, :b)" becomes "insert into t values ($1, $2) ON
// CONFLICT DO NOTHING". Names are dropped, so a name used twice takes two numbers and needs two
// values. Quotes and casts are not recognised: a colon before a letter or underscore starts a
// marker wherever it stands.
std::string postgresText(const Statement& statement)
{
    std::string text;
    const QByteArray utf8 = statement.text.toUtf8();
    text.reserve(size_t(utf8.size()) + 32);
    int number = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == ':' && i + 1 < utf8.size() && (std::isalpha(static_cast<unsigned char>(utf8.at(i + 1))) || utf8.at(i + 1) == '_')) {
            text += '$';
            text += std::to_string(++number);
            ++i;
            while (i < utf8.size() && (std::isalnum(static_cast<unsigned char>(utf8.at(i))) || utf8.at(i) == '_'))
                ++i;
            // Steps back onto the name's last character, because the for loop advances once more;
            // otherwise the comma after ":a" would be lost.
            --i;
            continue;
        }
        text += c;
    }
    // A duplicate then affects no rows instead of raising 23505, which would abort the surrounding
    // transaction.
    if (statement.keyed)
        text += " ON CONFLICT DO NOTHING";
    return text;
}

Link::Link(PGconn* connection) : m_connection(connection) {}

TransactionState Link::state() const noexcept
{
    switch (PQtransactionStatus(m_connection)) {
    case PQTRANS_IDLE:
        return TransactionState::Idle;
    case PQTRANS_INTRANS:
        return TransactionState::InTransaction;
    case PQTRANS_INERROR:
        return TransactionState::InFailedTransaction;
    case PQTRANS_ACTIVE:
        return TransactionState::Busy;
    case PQTRANS_UNKNOWN:
        break;
    }
    return TransactionState::Broken;
}

// Errors among the dropped results are dropped too; only a timeout or a lost link throws.
void Link::discardPending(QDeadlineTimer deadline)
{
    while (PQtransactionStatus(m_connection) == PQTRANS_ACTIVE) {
        awaitResult(deadline);
        PGresult* pending = PQgetResult(m_connection);
        if (!pending)
            break;
        PQclear(pending);
    }
}

// The socket is shut down but not closed, because the descriptor still belongs to the PGconn.
void Link::timedOut(QDeadlineTimer)
{
    // The server did not answer in time: the link is cut, so that nothing of this call arrives
    // later on a connection the host goes on using; the next call opens it again.
    if (const int socket = PQsocket(m_connection); socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
    PQconsumeInput(m_connection);  // libpq notices the cut link now
    m_prepared.fill(std::string());
    throw DbError(Texto::tr("O servidor PostgreSQL não respondeu dentro do tempo limite da chamada; a conexão foi "
                                 "interrompida e será aberta de novo na próxima chamada"),
                  DbError::Kind::LinkLost);
}

void Link::send(QDeadlineTimer deadline)
{
    for (;;) {
        const int flushed = PQflush(m_connection);
        if (flushed == 0)
            return;
        if (flushed < 0)
            throw DbError(messageOf(m_connection, nullptr), DbError::Kind::LinkLost);
        // Input is watched as well: a server blocked on writing its own replies may read nothing
        // more until they are taken, and waiting for output alone could stall both sides.
        if (!waitFor(m_connection, POLLOUT | POLLIN, deadline))
            timedOut(deadline);
        if (!PQconsumeInput(m_connection))
            throw DbError(messageOf(m_connection, nullptr), DbError::Kind::LinkLost);
    }
}

void Link::awaitResult(QDeadlineTimer deadline)
{
    // PQisBusy only parses what has been read already; PQconsumeInput brings in the bytes that let
    // it turn false.
    while (PQisBusy(m_connection)) {
        if (!waitFor(m_connection, POLLIN, deadline))
            timedOut(deadline);
        if (!PQconsumeInput(m_connection))
            throw DbError(messageOf(m_connection, nullptr), DbError::Kind::LinkLost);
    }
}

// The slot alone identifies the statement: once it has a name, the text is not compared, so a slot
// must stand for one text throughout the Link's life.
void Link::prepare(const Statement& statement, QDeadlineTimer deadline)
{
    std::string& name = m_prepared.at(size_t(statement.slot));
    if (!name.empty())
        return;
    // A name no other Link ever used: another thread's Link, or one made after the host released
    // the connection, may have prepared the same statement on this connection; finding the
    // name taken would abort the transaction the statement runs in.
    static std::atomic<quint64> s_next{1};
    std::string wanted = "sentinela_" + std::to_string(statement.slot) + '_' + std::to_string(s_next++);
    const std::string text = postgresText(statement);
    if (!PQsendPrepare(m_connection, wanted.c_str(), text.c_str(), 0, nullptr))
        throw DbError(messageOf(m_connection, nullptr), kindOf(m_connection, nullptr));
    send(deadline);
    readResults(deadline, Texto::tr("Não foi possível preparar o comando: "),
                [](const PGresult* result) { return PQresultStatus(result) == PGRES_COMMAND_OK; });
    // Stored only after success, so a failed preparation is tried again on the next run.
    name = std::move(wanted);
}

void Link::deallocate(QDeadlineTimer deadline) noexcept
{
    const TransactionState now = state();
    if (now != TransactionState::Idle && now != TransactionState::InTransaction)
        return;  // gone with the link, or (a failed transaction) refused until it ends
    std::string statements;
    for (std::string& name : m_prepared) {
        if (!name.empty())
            statements += "DEALLOCATE " + name + ";";
        // Cleared before the command goes out: if it fails, the next run prepares under a new name
        // instead of relying on one that may be gone.
        name.clear();
    }
    if (statements.empty())
        return;
    try {
        execute(statements.c_str(), deadline);
    } catch (...) {
        // What stays prepared goes with the server's session.
    }
}

Link::Outcome Link::run(const Statement& statement, std::initializer_list<Value> values, bool wantInteger,
                        QDeadlineTimer deadline)
{
    if (values.size() > m_texts.size())
        throw DbError(Texto::tr("Comando com valores demais"));
    prepare(statement, deadline);

    // Text pointers borrow the buffers in m_texts, which stay untouched until libpq has copied
    // them on sending. Lengths matter only for binary values, and a null pointer means SQL NULL.
    std::array<const char*, 32> pointers{};
    std::array<int, 32> lengths{};
    std::array<int, 32> formats{};
    int index = 0;
    for (const Value& value : values) {
        std::string& text = m_texts.at(size_t(index));
        switch (value.type()) {
        case Value::Type::Integer:
            text = std::to_string(value.integer());
            pointers[size_t(index)] = text.c_str();
            break;
        case Value::Type::Text: {
            // UTF-8, as Qt's driver set the connection's client encoding. A text value ends at its
            // first NUL for libpq, and PostgreSQL keeps none in a text: the writers replace them
            // before (and say so); one that still comes is replaced here rather than cut there.
            const QString& source = value.text();
            text.resize(size_t(m_utf8.requiredSpace(source.size())));
            char* end = m_utf8.appendToBuffer(text.data(), source);
            text.resize(size_t(end - text.data()));
            if (text.find('\0') != std::string::npos) {
                std::string clean;
                clean.reserve(text.size() + 16);
                // U+FFFD takes three bytes in UTF-8, so "a", NUL, "b" grows from 3 bytes to 5.
                for (const char c : text) {
                    if (c == '\0')
                        clean += "\xEF\xBF\xBD";
                    else
                        clean += c;
                }
                text = std::move(clean);
            }
            pointers[size_t(index)] = text.c_str();
            break;
        }
        case Value::Type::Time: {
            char16_t wide[32];
            const int length = isoText(value.time(), wide);
            text.resize(size_t(length));
            for (int i = 0; i < length; ++i)
                text[size_t(i)] = char(wide[i]);
            pointers[size_t(index)] = text.c_str();
            break;
        }
        case Value::Type::Bytes:
            // A null byte array must not pass as a null pointer, or it would be stored as NULL
            // instead of an empty value.
            pointers[size_t(index)] = value.bytes().isNull() ? "" : value.bytes().constData();
            lengths[size_t(index)] = int(value.bytes().size());
            formats[size_t(index)] = 1;
            break;
        case Value::Type::Null:
            pointers[size_t(index)] = nullptr;
            break;
        }
        ++index;
    }

    if (!PQsendQueryPrepared(m_connection, m_prepared.at(size_t(statement.slot)).c_str(), index, pointers.data(),
                             lengths.data(), formats.data(), 0))
        throw DbError(messageOf(m_connection, nullptr), kindOf(m_connection, nullptr));
    send(deadline);

    Outcome outcome;
    // Noted in the callback and thrown after the reading, because an exception inside the callback
    // would leave results pending.
    bool badInteger = false;
    readResults(deadline, QString(), [&](const PGresult* result) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            return false;
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) {
            outcome.row = true;
            if (wantInteger && !PQgetisnull(result, 0, 0)) {
                const QByteArray digits(PQgetvalue(result, 0, 0));
                bool ok = false;
                outcome.integer = digits.toLongLong(&ok);
                if (!ok)  // a numeric column may come as "12.0"
                    badInteger = !exactInteger(QVariant(QString::fromLatin1(digits)), &outcome.integer);
            }
        }
        // Empty for commands that count no rows; after a SELECT it is the number of rows returned.
        const char* tuples = PQcmdTuples(const_cast<PGresult*>(result));
        if (tuples && *tuples)
            outcome.affected = QByteArray(tuples).toLongLong();
        return true;
    });
    if (badInteger)
        throw DbError(Texto::tr("O valor lido não é um número inteiro de 64 bits"));
    return outcome;
}

// The simple query protocol takes several statements separated by semicolons, which deallocate
// relies on; each gives its own result.
void Link::execute(const char* sql, QDeadlineTimer deadline)
{
    if (!PQsendQuery(m_connection, sql))
        throw DbError(messageOf(m_connection, nullptr), kindOf(m_connection, nullptr));
    send(deadline);
    readResults(deadline, QString(), [](const PGresult* result) {
        const ExecStatusType status = PQresultStatus(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    });
}

// Only the first failure is kept, and it is thrown once libpq has returned null, when the command
// is over.
void Link::readResults(QDeadlineTimer deadline, const QString& context, const std::function<bool(const PGresult*)>& take)
{
    // Every result of the command is read, also after a failure, so that nothing stays pending.
    QString failure;
    DbError::Kind kind = DbError::Kind::Failure;
    for (;;) {
        awaitResult(deadline);
        Result result(PQgetResult(m_connection));
        if (!result)
            break;
        if (!take(result.get()) && failure.isEmpty()) {
            failure = messageOf(m_connection, result.get());
            kind = kindOf(m_connection, result.get());
        }
    }
    if (!failure.isEmpty()) {
        if (kind == DbError::Kind::LinkLost)
            m_prepared.fill(std::string());
        throw DbError(context + failure, kind);
    }
}

}  // namespace Sentinela::Db::Postgres
