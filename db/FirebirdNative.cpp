#include "FirebirdNative.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Db::FirebirdNative)
};

}  // namespace

namespace Sentinela::Db::Firebird {

namespace {

constexpr unsigned short kDialect = SQL_DIALECT_V6;
constexpr int kSegment = 32767;       // largest segment of a blob write
constexpr int kLongestVarying = 32765; // largest VARCHAR a message can carry

bool hasCode(const ISC_STATUS* status, ISC_STATUS code)
{
    // The vector is a list of (argument kind, value) pairs ending with isc_arg_end.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds && *p == code)
            return true;
        if (kind == isc_arg_cstring)
            p += 2;  // length, then the text
        else
            ++p;
    }
    return false;
}

DbError::Kind kindOf(const ISC_STATUS* status)
{
    if (hasCode(status, isc_no_dup) || hasCode(status, isc_unique_key_violation))
        return DbError::Kind::KeyConflict;
    if (hasCode(status, isc_io_error) || hasCode(status, isc_io_write_err))
        return DbError::Kind::Storage;
    for (const ISC_STATUS code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                                  isc_att_shutdown, isc_shutdown, isc_conn_lost, isc_bad_db_handle})
        if (hasCode(status, code))
            return DbError::Kind::LinkLost;
    for (const ISC_STATUS code : {isc_lock_timeout, isc_lock_conflict, isc_deadlock, isc_update_conflict})
        if (hasCode(status, code))
            return DbError::Kind::Busy;
    return DbError::Kind::Failure;
}

bool failed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] > 0;
}

// Days since 17 November 1858 and ten-thousandths of a second since midnight, of a local time.
ISC_TIMESTAMP timestampOf(const LocalTime& time)
{
    const auto [days, msecs] = time.localDay();
    constexpr qint64 kDaysFrom1858To1970 = 40587;
    ISC_TIMESTAMP ts;
    ts.timestamp_date = ISC_DATE(days + kDaysFrom1858To1970);
    ts.timestamp_time = ISC_TIME(msecs * 10);
    return ts;
}

// What a call is watched at least from its start, beyond a lock wait it may make.
constexpr qint64 kLeastWatchMs = 1000;

// The later of a deadline and the least time from now a call is given.
QDeadlineTimer atLeast(QDeadlineTimer deadline, qint64 leastMs)
{
    if (deadline.isForever())
        return deadline;
    const QDeadlineTimer least(leastMs);
    return deadline < least ? least : deadline;
}

// The statement text with its ":name" markers turned into "?", outside quotes.
QByteArray positional(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u':' && i + 1 < text.size() && (text.at(i + 1).isLetter() || text.at(i + 1) == u'_')) {
            out += u'?';
            ++i;
            while (i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == u'_'))
                ++i;
            --i;
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

}  // namespace

DbError errorFrom(const ISC_STATUS* status, const char* what)
{
    QString message;
    char buffer[512];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor)) {
        if (!message.isEmpty())
            message += QStringLiteral(" - ");
        message += QString::fromUtf8(buffer);
    }
    if (message.isEmpty())
        message = QCoreApplication::translate("Sentinela::Db::FirebirdNative", what);
    return DbError(message, kindOf(status));
}

// --- The watch on the attachment -------------------------------------------------------------

NetworkWatch::Guard watchAttachment(isc_db_handle handle, QDeadlineTimer deadline)
{
    // fb_cancel_abort closes the client's side of the link from any thread, at once, whatever
    // the attachment's owner is waiting for (and says nothing: it always succeeds).
    return NetworkWatch::Guard(handle ? deadline : QDeadlineTimer(QDeadlineTimer::Forever), [handle]() noexcept {
        ISC_STATUS_ARRAY status = {};
        isc_db_handle target = handle;
        fb_cancel_operation(status, &target, fb_cancel_abort);
    });
}

namespace {

// The server a QIBASE connection reaches through the network: its host, or the host of a name
// of the form "host[/port]:path" (a drive letter is no host), and its port (3050 unless set).
struct Server {
    QString host;
    int port = 3050;
};
std::optional<Server> serverOf(const QSqlDatabase& db)
{
    Server server;
    if (!db.hostName().isEmpty()) {
        server.host = db.hostName();
        if (db.port() > 0)
            server.port = db.port();
        return server;
    }
    const QString name = db.databaseName();
    const qsizetype colon = name.indexOf(u':');
    if (colon <= 1)
        return std::nullopt;
    const QString node = name.left(colon);
    const qsizetype slash = node.indexOf(u'/');
    server.host = node.left(slash);
    if (slash >= 0) {
        bool numeric = false;
        const int port = node.mid(slash + 1).toInt(&numeric);
        if (numeric && port > 0)
            server.port = port;
    }
    return server;
}

// Whether the server's port takes a TCP connection within the deadline; connected, it is closed
// at once (the server notes nothing). The Firebird client's own connect waits for the kernel's
// retries against a host that drops connection attempts (over two minutes), its connect
// timeout counting only from there. Names that do not resolve, and refusals, are the client's
// to report: true.
bool portAnswers(const Server& server, QDeadlineTimer deadline)
{
    QString host = server.host;
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(server.port).constData(), &hints, &found) != 0)
        return true;
    bool answers = true;
    for (const addrinfo* address = found; address; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address->ai_protocol);
        if (fd < 0)
            continue;
        int error = 0;
        if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                pollfd waiting{fd, POLLOUT, 0};
                int ready = 0;
                do
                    ready = ::poll(&waiting, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, 3600000)));
                while (ready < 0 && errno == EINTR);
                socklen_t length = sizeof error;
                if (ready <= 0)
                    error = ETIMEDOUT;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
        ::close(fd);
        if (error == 0)
            break;
        if (error == ETIMEDOUT) {
            answers = false;
            break;
        }
    }
    freeaddrinfo(found);
    return answers;
}

bool appendText(std::vector<char>& dpb, char item, const QByteArray& text)
{
    if (text.size() > 255)
        return false;
    dpb.push_back(item);
    dpb.push_back(char(text.size()));
    dpb.insert(dpb.end(), text.constData(), text.constData() + text.size());
    return true;
}

}  // namespace

bool serverAnswers(const QSqlDatabase& db, QDeadlineTimer deadline)
{
    const std::optional<Server> server = serverOf(db);
    if (deadline.isForever() || !server)
        return true;
    if (!portAnswers(*server, deadline))
        return false;
    // The name Qt's driver attaches to: "host/port:database", the port only when set.
    QString target;
    if (!db.hostName().isEmpty()) {
        target = db.hostName();
        if (db.port() != -1)
            target += u'/' + QString::number(db.port());
        target += u':';
    }
    target += db.databaseName();

    // The connect timeout bounds the client's wait for the server to take the connection (the
    // whole of it against a stopped server or a port that never answers), in whole seconds.
    const qint64 seconds = std::clamp<qint64>((deadline.remainingTime() + 999) / 1000, 1, 3600);
    std::vector<char> dpb{char(isc_dpb_version1)};
    if (!db.userName().isEmpty() && !appendText(dpb, isc_dpb_user_name, db.userName().toUtf8()))
        return true;
    if (!db.password().isEmpty() && !appendText(dpb, isc_dpb_password, db.password().toUtf8()))
        return true;
    dpb.push_back(char(isc_dpb_connect_timeout));
    dpb.push_back(4);
    for (int shift = 0; shift < 32; shift += 8)
        dpb.push_back(char((seconds >> shift) & 0xff));

    const QByteArray name = target.toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle probe = 0;
    QElapsedTimer waited;
    waited.start();
    isc_attach_database(status, 0, name.constData(), &probe, short(dpb.size()), dpb.data());
    if (failed(status)) {
        // A refusal comes at once; only a wait of the whole timeout is a silent server.
        return waited.elapsed() < seconds * 1000 - 100;
    }
    ISC_STATUS_ARRAY detaching = {};
    {
        const NetworkWatch::Guard guard = watchAttachment(probe, atLeast(deadline, kLeastWatchMs));
        isc_detach_database(detaching, &probe);
    }
    if (probe) {
        // Aborted under the detach: the second detach only frees the client's handle.
        ISC_STATUS_ARRAY ignored = {};
        isc_detach_database(ignored, &probe);
    }
    return true;
}

// --- Attachment ---------------------------------------------------------------------------

Attachment::Attachment(isc_db_handle handle) : m_handle(handle) {}

NetworkWatch::Guard Attachment::watch(Wait wait) const
{
    const qint64 least = kLeastWatchMs + (wait == Wait::Locks ? qint64(m_lockTimeoutSeconds) * 1000 : 0);
    return watchAttachment(m_handle, atLeast(m_deadline, least));
}

std::optional<DbError> Attachment::outcome(const NetworkWatch::Guard& guard, const ISC_STATUS* status, const char* what)
{
    if (guard.fired())
        m_lost = true;
    if (!failed(status))
        return std::nullopt;
    if (guard.fired())
        return serverSilent(guard.watchedMs());
    DbError error = errorFrom(status, what);
    if (error.kind() == DbError::Kind::LinkLost)
        m_lost = true;
    return error;
}

void Attachment::requireLink() const
{
    if (m_lost)
        throw DbError(Texto::tr("A ligação com o servidor Firebird se perdeu; a conexão precisa ser aberta de novo"),
                      DbError::Kind::LinkLost);
}

Attachment::~Attachment()
{
    for (auto& statement : m_statements)
        statement.reset();
    rollback();
}

void Attachment::begin(int lockTimeoutSeconds)
{
    if (m_transaction)
        return;
    requireLink();
    const int32_t timeout = std::max(1, lockTimeoutSeconds);
    const char tpb[] = {isc_tpb_version3,
                        isc_tpb_write,
                        isc_tpb_read_committed,
                        isc_tpb_rec_version,
                        isc_tpb_wait,
                        isc_tpb_lock_timeout,
                        4,
                        char(timeout & 0xff),
                        char((timeout >> 8) & 0xff),
                        char((timeout >> 16) & 0xff),
                        char((timeout >> 24) & 0xff)};
    m_lockTimeoutSeconds = timeout;
    ISC_STATUS_ARRAY status = {};
    const NetworkWatch::Guard guard = watch(Wait::Answer);
    isc_start_transaction(status, &m_transaction, 1, &m_handle, short(sizeof tpb), tpb);
    if (const std::optional<DbError> error = outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Não foi possível iniciar a transação"))) {
        m_transaction = 0;
        throw *error;
    }
}

void Attachment::commit()
{
    if (!m_transaction)
        return;
    if (m_lost) {
        m_transaction = 0;  // the server rolled it back when the link went
        requireLink();
    }
    ISC_STATUS_ARRAY status = {};
    std::optional<DbError> error;
    {
        const NetworkWatch::Guard guard = watch(Wait::Answer);
        isc_commit_transaction(status, &m_transaction);
        error = outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Não foi possível confirmar a transação"));
    }
    if (error) {
        rollback();
        throw *error;
    }
    m_transaction = 0;
}

void Attachment::rollback() noexcept
{
    if (!m_transaction)
        return;
    if (!m_lost) {
        ISC_STATUS_ARRAY status = {};
        try {
            const NetworkWatch::Guard guard = watchAttachment(m_handle, atLeast(m_deadline, kLeastWatchMs));
            isc_rollback_transaction(status, &m_transaction);
            outcome(guard, status, "");
        } catch (...) {
            isc_rollback_transaction(status, &m_transaction);  // the watch could not start its thread
        }
    }
    m_transaction = 0;  // a transaction that cannot be rolled back (its link is gone) is gone too
}

Statement& Attachment::statement(int slot, QStringView text)
{
    std::unique_ptr<Statement>& entry = m_statements.at(size_t(slot));
    if (!entry) {
        requireLink();
        entry = std::make_unique<Statement>(*this, text);
    }
    return *entry;
}

// --- Statement ----------------------------------------------------------------------------

XSQLDA* Statement::allocate(int variables)
{
    const int n = std::max(1, variables);
    auto* area = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!area)
        throw DbError(Texto::tr("Memória insuficiente para o comando"));
    area->version = SQLDA_VERSION1;
    area->sqln = short(n);
    return area;
}

Statement::Statement(Attachment& attachment, QStringView text) : m_attachment(attachment)
{
    try {
        prepare(positional(text));
    } catch (...) {
        release();
        throw;
    }
}

void Statement::prepare(const QByteArray& sql)
{
    ISC_STATUS_ARRAY status = {};
    const NetworkWatch::Guard guard = m_attachment.watch(Attachment::Wait::Answer);
    isc_dsql_allocate_statement(status, &m_attachment.m_handle, &m_statement);
    if (const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Não foi possível preparar o comando")))
        throw *error;
    m_output = allocate(1);
    isc_dsql_prepare(status, &m_attachment.m_transaction, &m_statement, 0, sql.constData(), kDialect, m_output);
    if (const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Não foi possível preparar o comando")))
        throw *error;
    describe(guard, m_output, false);
    m_input = allocate(1);
    describe(guard, m_input, true);

    m_inputBuffers.resize(size_t(m_input->sqld));
    for (int i = 0; i < m_input->sqld; ++i) {
        XSQLVAR& var = m_input->sqlvar[i];
        var.sqlind = &m_inputBuffers[size_t(i)].indicator;
        m_inputBuffers[size_t(i)].indicator = -1;  // null until bound
        var.sqltype = short(var.sqltype | 1);
    }
    prepareOutput();
}

Statement::~Statement()
{
    release();
}

void Statement::release() noexcept
{
    // A statement of a lost attachment went with it on the server, and goes with the
    // attachment's handle in the client when Qt detaches it.
    if (m_statement && !m_attachment.m_lost) {
        ISC_STATUS_ARRAY status = {};
        try {
            const NetworkWatch::Guard guard =
                watchAttachment(m_attachment.m_handle, atLeast(m_attachment.m_deadline, kLeastWatchMs));
            isc_dsql_free_statement(status, &m_statement, DSQL_drop);  // fails harmlessly when the attachment is gone
            m_attachment.outcome(guard, status, "");
        } catch (...) {
            isc_dsql_free_statement(status, &m_statement, DSQL_drop);  // the watch could not start its thread
        }
    }
    m_statement = 0;
    std::free(m_input);
    std::free(m_output);
    m_input = m_output = nullptr;
}

// Input areas are described here; an output area came back from the prepare, and is only
// described again when it needs more room.
void Statement::describe(const NetworkWatch::Guard& guard, XSQLDA*& area, bool input)
{
    ISC_STATUS_ARRAY status = {};
    if (input)
        isc_dsql_describe_bind(status, &m_statement, kDialect, area);
    if (!failed(status) && area->sqld > area->sqln) {
        const int needed = area->sqld;
        std::free(area);
        area = allocate(needed);
        if (input)
            isc_dsql_describe_bind(status, &m_statement, kDialect, area);
        else
            isc_dsql_describe(status, &m_statement, kDialect, area);
    }
    if (const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Não foi possível descrever o comando")))
        throw *error;
}

void Statement::prepareOutput()
{
    m_outputBuffers.resize(size_t(m_output->sqld));
    for (int i = 0; i < m_output->sqld; ++i) {
        XSQLVAR& var = m_output->sqlvar[i];
        Buffer& buffer = m_outputBuffers[size_t(i)];
        const int type = var.sqltype & ~1;
        const size_t size = type == SQL_VARYING ? size_t(var.sqllen) + sizeof(short) : size_t(std::max<short>(var.sqllen, 8));
        buffer.data.assign(size, 0);
        var.sqldata = buffer.data.data();
        var.sqlind = &buffer.indicator;
        var.sqltype = short(var.sqltype | 1);
    }
}

void Statement::bind(int index, const Value& value)
{
    if (index < 0 || index >= m_input->sqld)
        throw DbError(Texto::tr("O comando tem %1 parâmetros, não %2").arg(m_input->sqld).arg(index + 1));
    XSQLVAR& var = m_input->sqlvar[index];
    Buffer& buffer = m_inputBuffers[size_t(index)];
    buffer.indicator = 0;
    switch (value.type()) {
    case Value::Type::Null:
        buffer.indicator = -1;
        return;
    case Value::Type::Integer: {
        const qint64 v = value.integer();
        buffer.data.resize(sizeof v);
        std::memcpy(buffer.data.data(), &v, sizeof v);
        var.sqltype = SQL_INT64 | 1;
        var.sqllen = sizeof v;
        var.sqlscale = 0;
        break;
    }
    case Value::Type::Time: {
        const ISC_TIMESTAMP ts = timestampOf(value.time());
        buffer.data.resize(sizeof ts);
        std::memcpy(buffer.data.data(), &ts, sizeof ts);
        var.sqltype = SQL_TIMESTAMP | 1;
        var.sqllen = sizeof ts;
        var.sqlscale = 0;
        break;
    }
    case Value::Type::Text: {
        // As Qt's driver sends texts: UTF-8, in the character set the parameter was described
        // with. The server checks the length against the column and says so when it is long.
        const QByteArray utf8 = value.text().toUtf8();
        if (utf8.size() > kLongestVarying)
            throw DbError(Texto::tr("Texto de %1 bytes longo demais para um parâmetro do Firebird (máximo %2)")
                              .arg(utf8.size())
                              .arg(kLongestVarying));
        const short length = short(utf8.size());
        buffer.data.resize(sizeof length + size_t(length));
        std::memcpy(buffer.data.data(), &length, sizeof length);
        std::memcpy(buffer.data.data() + sizeof length, utf8.constData(), size_t(length));
        var.sqltype = SQL_VARYING | 1;
        var.sqllen = std::max<short>(length, 1);
        break;
    }
    case Value::Type::Bytes: {
        m_attachment.requireLink();
        const QByteArray& bytes = value.bytes();
        ISC_STATUS_ARRAY status = {};
        isc_blob_handle blob = 0;
        buffer.blob = ISC_QUAD{};
        const NetworkWatch::Guard guard = m_attachment.watch(Attachment::Wait::Answer);
        isc_create_blob2(status, &m_attachment.m_handle, &m_attachment.m_transaction, &blob, &buffer.blob, 0, nullptr);
        if (const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Não foi possível criar o BLOB")))
            throw *error;
        for (qsizetype done = 0; done < bytes.size();) {
            const unsigned short chunk = static_cast<unsigned short>(std::min<qsizetype>(kSegment, bytes.size() - done));
            isc_put_segment(status, &blob, chunk, bytes.constData() + done);
            if (const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Não foi possível gravar o BLOB"))) {
                if (!m_attachment.m_lost) {
                    ISC_STATUS_ARRAY ignored = {};
                    isc_cancel_blob(ignored, &blob);
                }
                throw *error;
            }
            done += chunk;
        }
        isc_close_blob(status, &blob);
        if (const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Não foi possível gravar o BLOB")))
            throw *error;
        var.sqltype = SQL_BLOB | 1;
        var.sqllen = sizeof(ISC_QUAD);
        var.sqldata = reinterpret_cast<ISC_SCHAR*>(&buffer.blob);
        return;
    }
    }
    var.sqldata = buffer.data.data();
}

void Statement::execute()
{
    m_attachment.requireLink();
    ISC_STATUS_ARRAY status = {};
    const NetworkWatch::Guard guard = m_attachment.watch(Attachment::Wait::Locks);
    isc_dsql_execute(status, &m_attachment.m_transaction, &m_statement, kDialect, m_input);
    if (const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Falha ao executar o comando")))
        throw *error;
}

qint64 Statement::affectedRows()
{
    if (m_attachment.m_lost)
        return -1;
    const char item[] = {isc_info_sql_records};
    char answer[64] = {};
    ISC_STATUS_ARRAY status = {};
    {
        const NetworkWatch::Guard guard = m_attachment.watch(Attachment::Wait::Answer);
        isc_dsql_sql_info(status, &m_statement, sizeof item, item, sizeof answer, answer);
        if (m_attachment.outcome(guard, status, "") || answer[0] != isc_info_sql_records)
            return -1;
    }
    qint64 total = 0;
    for (const char* p = answer + 3; *p != isc_info_end && p < answer + sizeof answer - 3;) {
        const char kind = *p++;
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        const ISC_LONG count = isc_vax_integer(p, length);
        p += length;
        if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count ||
            kind == isc_info_req_delete_count)
            total += count;
    }
    return total;
}

qint64 Statement::integerOf(const XSQLVAR& var) const
{
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return 0;
    const auto scaled = [&](qint64 raw) {
        if (var.sqlscale == 0)
            return raw;
        qint64 divisor = 1;
        for (int i = 0; i < -var.sqlscale; ++i)
            divisor *= 10;
        if (var.sqlscale > 0 || raw % divisor != 0)
            throw DbError(Texto::tr("O valor lido não é um número inteiro"));
        return raw / divisor;
    };
    switch (var.sqltype & ~1) {
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, var.sqldata, sizeof v);
        return scaled(v);
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, var.sqldata, sizeof v);
        return scaled(v);
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, var.sqldata, sizeof v);
        return scaled(v);
    }
    case SQL_DOUBLE: {
        double v;
        std::memcpy(&v, var.sqldata, sizeof v);
        qint64 out = 0;
        if (!exactInteger(QVariant(v), &out))
            throw DbError(Texto::tr("O valor %1 lido não é um inteiro de 64 bits").arg(v));
        return out;
    }
    default:
        throw DbError(Texto::tr("O valor lido não é um número inteiro"));
    }
}

bool Statement::firstRow(qint64* first)
{
    m_attachment.requireLink();
    ISC_STATUS_ARRAY status = {};
    const NetworkWatch::Guard guard = m_attachment.watch(Attachment::Wait::Locks);
    isc_dsql_execute(status, &m_attachment.m_transaction, &m_statement, kDialect, m_input);
    if (const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Falha ao executar o comando")))
        throw *error;
    const ISC_STATUS fetched = isc_dsql_fetch(status, &m_statement, kDialect, m_output);
    ISC_STATUS_ARRAY closing = {};
    if (fetched != 0 && fetched != 100) {
        const std::optional<DbError> error = m_attachment.outcome(guard, status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Falha ao ler o resultado"));
        if (!m_attachment.m_lost)
            isc_dsql_free_statement(closing, &m_statement, DSQL_close);
        throw error ? *error : errorFrom(status, QT_TRANSLATE_NOOP("Sentinela::Db::FirebirdNative", "Falha ao ler o resultado"));
    }
    const bool row = fetched == 0;
    qint64 value = 0;
    bool ok = true;
    DbError readError{QString()};
    if (row && first && m_output->sqld > 0) {
        try {
            value = integerOf(m_output->sqlvar[0]);
        } catch (const DbError& error) {
            ok = false;
            readError = error;
        }
    }
    if (!m_attachment.m_lost) {
        isc_dsql_free_statement(closing, &m_statement, DSQL_close);
        m_attachment.outcome(guard, closing, "");  // the row read stands; a link lost now is the next call's
    }
    if (!ok)
        throw readError;
    if (first)
        *first = value;
    return row;
}

}  // namespace Sentinela::Db::Firebird
