#include "ONDFuncoes.h"

#include "BuildStamp.h"
#include "DbWork.h"
#include "HostBoundary.h"
#include "Journaling.h"
#include "LocalClock.h"
#include "NumberReservations.h"
#include "Platform.h"
#include "Textos.h"
#include "TraceFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringMatcher>
#include <QSqlDriver>

#include <algorithm>

#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ONDFuncoes)
};

}  // namespace

namespace Sentinela {

using Db::DbError;
using Db::Value;
using Db::Work;

namespace {

constexpr int kPieceLength = 3990;
constexpr qint64 kLargestNumber = std::numeric_limits<int32_t>::max();
// How many times a writer takes the next number after another process took the one it chose,
// where the database cannot make the allocation one step with the insert for every process.
// Where it can (Work::serialise), a writer that lost a number once allocates under it and goes
// on until the call's time is up: no number is refused for contention alone.
constexpr int kNumberAttempts = 64;

// --- The statements, one text each, every host value bound -----------------------------------

constexpr Db::Statement kLargestRun{0, u"Select coalesce(max(PROCESSO),0) PROCESSO from ITC_LOG_PROCESSO"};
constexpr Db::Statement kLargestRunNvl{1, u"Select NVL(max(PROCESSO),0) PROCESSO from ITC_LOG_PROCESSO"};
constexpr Db::Statement kInsertRun{
    2, u"Insert into ITC_LOG_PROCESSO values (:PROCESSO, :MODULO, :CONFIGURACAO, :DESCRICAO, :data, null, 'A')", true};
constexpr Db::Statement kLargestOccurrence{
    3, u" Select coalesce(max(SEQUENCIA),0) SEQUENCIA       from ITC_LOG_OCORRENCIA   where PROCESSO = :PROCESSO"};
constexpr Db::Statement kLargestOccurrenceNvl{
    4, u" Select NVL(max(SEQUENCIA),0) SEQUENCIA       from ITC_LOG_OCORRENCIA   where PROCESSO = :PROCESSO"};
constexpr Db::Statement kInsertOccurrence{
    5,
    u"INSERT INTO ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, DETALHADO) "
    u"VALUES (:PROCESSO, :SEQUENCIA, :EXECUCAO, :DESCRICAO, :TIPO, :ENTRADA_SAIDA, :DETALHADO)",
    true};
constexpr Db::Statement kInsertPiece{
    6, u"Insert into ITC_LOG_SQL values (:PROCESSO, :SEQUENCIA, :CONTADOR, :data, :descricao, :texto)"};
constexpr Db::Statement kInsertPayload{7, u"Insert into ITC_LOG_XML values (:PROCESSO, :SEQUENCIA, :data, :descricao, :xml)"};
constexpr Db::Statement kRunErrors{
    8, u"select SEQUENCIA              from ITC_LOG_OCORRENCIA    where TIPO = 'E'            and PROCESSO = :PROCESSO"};
constexpr Db::Statement kCloseRun{
    9, u"Update ITC_LOG_PROCESSO        set FIM    = :data,            STATUS = :STATUS  where PROCESSO = :PROCESSO"};
// What a replay of the local journal asks to know an entry it wrote before (a replay that died
// after writing it): a run by its texts and start, an occurrence by its time and text, pieces
// and a payload by their time.
constexpr Db::Statement kRunRegistered{
    10, u"select PROCESSO from ITC_LOG_PROCESSO where MODULO = :MODULO and CONFIGURACAO = :CONFIGURACAO and "
        u"DESCRICAO = :DESCRICAO and INICIO = :INICIO"};
constexpr Db::Statement kOccurrenceWritten{
    11, u"select SEQUENCIA from ITC_LOG_OCORRENCIA where PROCESSO = :PROCESSO and EXECUCAO = :EXECUCAO and "
        u"DESCRICAO = :DESCRICAO"};
constexpr Db::Statement kPiecesWritten{
    12, u"select CONTADOR from ITC_LOG_SQL where PROCESSO = :PROCESSO and SEQUENCIA = :SEQUENCIA and CONTADOR = 0 and "
        u"DATA = :data"};
constexpr Db::Statement kPayloadWritten{
    13, u"select SEQUENCIA from ITC_LOG_XML where PROCESSO = :PROCESSO and SEQUENCIA = :SEQUENCIA and DATA = :data"};

bool informix(const QSqlDatabase& db)
{
    // The driver name does not change while a driver lives; remember the answer per driver,
    // since every occurrence asks.
    struct Known {
        const QSqlDriver* driver = nullptr;
        QPointer<QSqlDriver> alive;
        bool informix = false;
    };
    thread_local Known last;
    const QSqlDriver* driver = db.driver();
    if (!driver || last.driver != driver || last.alive.isNull()) {
        last.driver = driver;
        last.alive = const_cast<QSqlDriver*>(driver);
        last.informix = Db::driverName(db).toUpper() == QLatin1String("INFORMIX");
    }
    return last.informix;
}

// Texts as their columns hold them. A database that refuses a text longer than its column (or,
// PostgreSQL, one with a NUL) would lose the whole row for it: the text is cut to the column's
// width instead, the cut marked at its end, NULs replaced, and the host told in its last error.
class TextFitting {
public:
    explicit TextFitting(Work& work) : m_work(work) {}
    TextFitting(const TextFitting&) = delete;
    TextFitting& operator=(const TextFitting&) = delete;

    // The text itself when it fits (no copy); otherwise `storage`, made to fit.
    const QString& fit(QStringView table, QStringView column, const QString& text, QString& storage)
    {
        const int width = m_work.textWidth(table, column);
        const bool nul = m_work.refusesNulInText() && text.contains(QChar(u'\0'));
        if (!nul && (width <= 0 || text.size() <= width))
            return text;
        storage = text;
        if (nul) {
            storage.replace(QChar(u'\0'), QChar(0xFFFD));
            note(Texto::tr("%1.%2: caracteres nulos trocados por %3").arg(table, column, QChar(0xFFFD)));
        }
        if (width > 0 && storage.size() > width) {
            const qsizetype original = storage.size();
            const QString marker = width >= 60 ? QStringLiteral(" [cortado: %1 caracteres]").arg(original)
                                   : width >= 2 ? QStringLiteral("\u2026")
                                                : QString();
            qsizetype keep = width - marker.size();
            if (keep > 0 && storage.at(keep - 1).isHighSurrogate())
                --keep;  // never half a character
            storage.truncate(keep);
            storage += marker;
            note(Texto::tr("%1.%2 cortado de %3 para %4 caracteres").arg(table, column).arg(original).arg(width));
        }
        return storage;
    }

    // What the host's call had cut so far; the call's end tells the host (HostCall).
    static QStringList& notes()
    {
        thread_local QStringList t_notes;
        return t_notes;
    }

private:
    static void note(const QString& text)
    {
        if (!notes().contains(text))
            notes().append(text);
    }
    Work& m_work;
};

// --- One call of the host ---------------------------------------------------------------------

// Marks one host call for the trace file's summaries (TraceFile.h): when the outermost one ends
// without a failure, repeats counted meanwhile are written down (recording works again).
class HostCall {
public:
    explicit HostCall(const QSqlDatabase& db) : m_outer(!Trace::callRunning()), m_exceptions(std::uncaught_exceptions())
    {
        if (m_outer) {
            Trace::beginCall(db);
            TextFitting::notes().clear();
        }
    }
    // The call did not do what it was asked (a registration that returns -1).
    static void failed() noexcept { Trace::markCallFailed(); }
    ~HostCall()
    {
        if (!m_outer)
            return;
        Trace::endCall(std::uncaught_exceptions() > m_exceptions);
        QStringList& cuts = TextFitting::notes();
        if (!cuts.isEmpty()) {
            // After a failure of the call, its message comes first.
            const QString failure = QString::fromUtf16(Boundary::lastError());
            const QString cut = Texto::tr("texto cortado para caber no log: ") + cuts.join(QStringLiteral("; "));
            Boundary::setLastError(failure.isEmpty() ? cut.at(0).toUpper() + cut.mid(1) : failure + QStringLiteral("; ") + cut);
            cuts.clear();
        }
    }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

private:
    Db::CallBudget m_budget;  // what the whole call may wait for the database
    bool m_outer;
    int m_exceptions;
};

// A failure of the occurrence inside a record: the record writer rolls the record back (when the
// transaction is the library's) and journals it, or writes its exception occurrence instead.
class RecordFailed : public Error {
public:
    RecordFailed(const QString& message, bool unavailable) : Error(message), m_unavailable(unavailable) {}
    bool unavailable() const noexcept { return m_unavailable; }

private:
    bool m_unavailable;
};

// The reservations of a record's occurrence live until the record's transaction has ended.
struct RecordReservations {
    RecordReservations() : previous(t_current) { t_current = this; }
    ~RecordReservations() { t_current = previous; }
    RecordReservations(const RecordReservations&) = delete;
    RecordReservations& operator=(const RecordReservations&) = delete;
    std::vector<Reservation> held;
    RecordReservations* previous;
    static thread_local RecordReservations* t_current;
};
thread_local RecordReservations* RecordReservations::t_current = nullptr;

// A failure while recording the exception occurrence of a failure is traced but not
// recorded once more: that ends the chain.
thread_local int t_failureDepth = 0;
// Occurrences this thread failed to write, so that a failure can tell whether its exception
// occurrence reached the log.
thread_local quint64 t_failedOccurrences = 0;

// A record was lost: its exception occurrence is written (once: not for the failure of an
// exception occurrence), and the host hears it all the same, as the calling thread's last error
// - what was lost, why, and whether the log holds the failure.
void reportLostRecord(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& what,
                      const QString& reason)
{
    QString message = what + QStringLiteral(": ") + reason;
    if (t_failureDepth == 0) {
        ++t_failureDepth;
        struct DepthGuard {
            ~DepthGuard() { --t_failureDepth; }
        } guard;
        const quint64 failedBefore = t_failedOccurrences;
        GravaExcecaoLog(Conexao, Processo, Sequencia, reason);
        message += t_failedOccurrences == failedBefore
                       ? Texto::tr(" (a falha está no log como ocorrência de erro)")
                       : Texto::tr(" (a ocorrência de erro sobre a falha também não foi gravada)");
    }
    Boundary::setLastError(message);
}

void forgetHostHoldsWhenIdle(const Work& work)
{
    if (!work.inHostTransaction() && !work.joined())
        NumberReservations::releaseHeldBy(work.connectionId());
}

[[noreturn]] void exhausted(const QSqlDatabase& db, const QString& command, const QString& message)
{
    GravaFalha(db, command, message);
    throw NumberRangeExhausted(message);
}

// The start message of a run, recognised in any occurrence's text.
bool isStartMessage(const QString& text)
{
    static const QStringMatcher start(u"Iniciando processamento");
    return start.indexIn(text) >= 0;
}

// The message stored for an occurrence: a start message gets the build stamp and the address.
QString occurrenceMessage(const QString& Descricao)
{
    QString message = Descricao;
    if (isStartMessage(message)) {
        if (!message.contains(QLatin1String("Compila")))
            message += QStringLiteral(" - Compilação: ") + buildStamp();
        message += QStringLiteral(" - ") + localIPv4Address();
    }
    return message;
}

// --- Allocation and insert ------------------------------------------------------------------

// A run's number, past the largest stored and past the numbers other threads of the process
// hold, and its row: the next number when another process took it first, allocated in one
// step with the insert once one was lost, where the database can make it so. `inicio`: the
// time to store (a journal's entry), or the clock at each attempt.
qint64 insertRun(Work& work, const QSqlDatabase& db, const QString& modulo, const QString& configuracao,
                 const QString& descricao, std::optional<Db::LocalTime> inicio, Reservation& reservation,
                 QString& command)
{
    const Db::Statement& largestStatement = informix(db) ? kLargestRunNvl : kLargestRun;
    qint64 wanted = 0;
    bool serialised = work.serialisesFirst(Work::Allocation::Runs) && work.serialise(Work::Allocation::Runs, 0);
    for (int attempt = 0;; ++attempt) {
        command = largestStatement.text.toString();
        const qint64 largest = work.queryInteger(largestStatement, {});
        const qint64 number = reservation.take(largest, wanted);
        if (number > kLargestNumber) {
            reservation.release();
            exhausted(db, command,
                      Texto::tr("Numeração de processos esgotada: o próximo processo precisaria do número %1, e o "
                                     "número de um processo não passa de 2147483647")
                          .arg(number));
        }
        command = kInsertRun.text.toString();
        const Db::LocalTime time = inicio ? *inicio : localNow();
        if (work.insert(kInsertRun, {Value::integer(number), Value::text(modulo), Value::text(configuracao),
                                     Value::text(descricao), Value::time(time)}))
            return number;
        reservation.release();  // another process registered this number first
        wanted = number + 1;
        if (!serialised)
            serialised = work.serialise(Work::Allocation::Runs, 0);
        if ((!serialised && attempt + 1 >= kNumberAttempts) || work.timeIsUp())
            throw DbError(Texto::tr("Nenhum número de processo livre após %1 tentativas").arg(attempt + 1),
                          DbError::Kind::KeyConflict);
    }
}

// The texts of an occurrence as stored.
struct OccurrenceTexts {
    const QString& descricao;
    const QString& tipo;
    const QString& entradaSaida;
    const QString& detalhado;
};

// An occurrence's number, `wanted` at least, and its row, as insertRun does for runs. The
// host's counter, when given, is raised to the number at once. `advances`: the number must
// leave room for the next one.
qint64 insertOccurrence(Work& work, const QSqlDatabase& db, int32_t run, qint64 wanted, bool advances,
                        const OccurrenceTexts& texts, std::optional<Db::LocalTime> at, Reservation& reservation,
                        const Db::Statement*& command, int32_t* counter)
{
    const Db::Statement& largestStatement = informix(db) ? kLargestOccurrenceNvl : kLargestOccurrence;
    bool serialised = false;
    for (int attempt = 0;; ++attempt) {
        command = &largestStatement;
        const qint64 largest = work.queryInteger(largestStatement, {Value::integer(run)});
        const qint64 number = reservation.take(largest, wanted);
        if (number > kLargestNumber || (advances && number == kLargestNumber)) {
            reservation.release();
            exhausted(db, command->text.toString(),
                      Texto::tr("Sequência de ocorrências esgotada no processo %1: a ocorrência precisaria do "
                                     "número %2, e o contador não passa de 2147483647")
                          .arg(run)
                          .arg(number));
        }
        if (counter)
            *counter = int32_t(number);  // the host's counter is raised at once
        command = &kInsertOccurrence;
        const Db::LocalTime time = at ? *at : localNow();
        if (work.insert(kInsertOccurrence,
                        {Value::integer(run), Value::integer(number), Value::time(time), Value::text(texts.descricao),
                         Value::text(texts.tipo), Value::text(texts.entradaSaida), Value::text(texts.detalhado)}))
            return number;
        // Another process took the number first: the next one, from now on allocated in one
        // step with the insert where the database can make it so.
        reservation.release();
        wanted = number + 1;
        if (!serialised)
            serialised = work.serialise(Work::Allocation::Occurrences, run);
        if ((!serialised && attempt + 1 >= kNumberAttempts) || work.timeIsUp())
            throw DbError(Texto::tr("Nenhum número de ocorrência livre no processo %1 após %2 tentativas")
                              .arg(run)
                              .arg(attempt + 1),
                          DbError::Kind::KeyConflict);
    }
}

// --- The local journal --------------------------------------------------------------------

// How long a call may spend writing the journal into the log before its own record.
constexpr int kDrainSliceMs = 1000;
// The records of statements and payloads nest an occurrence: theirs is not journaled alone.
thread_local int t_recordDepth = 0;
struct RecordScope {
    RecordScope() { ++t_recordDepth; }
    ~RecordScope() { --t_recordDepth; }
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;
};

// The journal a top-level record call uses: none when journaling is off. When it still holds
// records, the call first writes what it can of them into the log; `pending` then says whether
// the call's own record goes after them into the journal.
struct JournalUse {
    std::optional<Spool::Journal> journal;
    bool pending = false;
};

JournalUse journalUse(QSqlDatabase& db)
{
    JournalUse use;
    use.journal = Journaling::journalOf(db);
    if (use.journal && use.journal->hasEntries())
        use.pending = Journaling::drain(db, *use.journal, kDrainSliceMs) == Journaling::Drain::Pending;
    return use;
}

// The number a run stands for in the log: a provisional run of this process whose
// registration reached the log has its real number there.
int32_t runInLog(Work& work, const QSqlDatabase& db, int32_t run)
{
    if (!Journaling::isProvisional(run))
        return run;
    const std::optional<qint32> real = Journaling::realRun(
        Spool::databaseIdentity(db), run, [&](const Spool::Registration& registration) -> std::optional<qint32> {
            const std::optional<qint64> found = work.queryFirst(
                kRunRegistered, {Value::text(registration.modulo), Value::text(registration.configuracao),
                                 Value::text(registration.descricao), Value::time(registration.inicio)});
            return found ? std::optional<qint32>(qint32(*found)) : std::nullopt;
        });
    return real ? *real : run;
}

// The number to journal a run's record under: the real one once this process knows it.
int32_t runForJournal(const QSqlDatabase& db, int32_t run)
{
    if (!Journaling::isProvisional(run))
        return run;
    const std::optional<qint32> real = Journaling::realRun(
        Spool::databaseIdentity(db), run, [](const Spool::Registration&) { return std::optional<qint32>(); });
    return real ? *real : run;
}

// Appends an entry; false, with the host told why, when the journal cannot take it either.
// `mayBeInLog`: the record was on its way when the link was lost (the log may hold it).
bool journaled(Spool::Journal& journal, const Spool::Entry& entry, const QString& lost, const QString& reason,
               bool mayBeInLog = false)
{
    try {
        journal.append(entry, mayBeInLog);
        return true;
    } catch (const std::exception& error) {
        Boundary::setLastError(lost + QStringLiteral(": ") + reason + Texto::tr("; nem no diário local: ") +
                               errorMessage(error));
        return false;
    }
}

// An occurrence of the host into the journal, numbered by the host's counter (the log's largest
// is not known now; the replay takes the next free number when another took it), the counter
// advanced as if it had been written. `sent`: the insert of the occurrence, at `at`, was on its
// way when the link was lost: the replay looks for it (by its run, time and text) first.
bool journalOccurrence(Spool::Journal& journal, const QSqlDatabase& db, int32_t Processo, int32_t& Sequencia,
                       const QString& message, const QString& Tipo, const QString& EntradaSaida,
                       const QString& detalhado, const QString& reason, const Db::LocalTime& at, bool sent)
{
    const int32_t number = std::max<int32_t>(Sequencia, 1);
    const Spool::Occurrence entry{runForJournal(db, Processo), number, at, message, Tipo, EntradaSaida, detalhado};
    if (!journaled(journal, entry, Texto::tr("A ocorrência do processo %1 não foi gravada no log").arg(Processo),
                   reason, sent))
        return false;
    Sequencia = number;
    if ((Tipo == QLatin1String("E") || Tipo == QLatin1String("N")) && number < kLargestNumber)
        Sequencia = number + 1;
    return true;
}

// The occurrence writer. `callerAdvances`: the caller moves the counter past the number
// afterwards (a statement record), so the number must leave room for that.
void writeOccurrence(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                     const QString& Tipo, const QString& EntradaSaida, const QString& Detalhado, bool callerAdvances)
{
    const HostCall call(Conexao);
    const bool topLevel = t_recordDepth == 0;
    const QString detalhado = Tipo == QLatin1String("E") ? QStringLiteral("N") : Detalhado;
    const bool advances = callerAdvances || Tipo == QLatin1String("E") || Tipo == QLatin1String("N");
    const QString message = occurrenceMessage(Descricao);
    JournalUse use;
    if (topLevel) {
        use = journalUse(Conexao);
        if (use.pending && journalOccurrence(*use.journal, Conexao, Processo, Sequencia, message, Tipo, EntradaSaida,
                                             detalhado, Texto::tr("o diário local ainda tem registros à espera"),
                                             localNow(), false))
            return;
    }
    const Db::Statement* command = informix(Conexao) ? &kLargestOccurrenceNvl : &kLargestOccurrence;
    std::optional<Work> work;
    // The occurrence's time, the same in the log and in the journal: an insert whose answer was
    // lost is found by it at the replay.
    const Db::LocalTime at = localNow();
    bool sent = false;
    try {
        work.emplace(Conexao, Work::Scope::Statement);
        forgetHostHoldsWhenIdle(*work);
        const int32_t run = runInLog(*work, Conexao, Processo);

        TextFitting fitting(*work);
        QString fittedMessage, fittedTipo, fittedEntradaSaida, fittedDetalhado;
        const OccurrenceTexts texts{
            fitting.fit(u"ITC_LOG_OCORRENCIA", u"DESCRICAO", message, fittedMessage),
            fitting.fit(u"ITC_LOG_OCORRENCIA", u"TIPO", Tipo, fittedTipo),
            fitting.fit(u"ITC_LOG_OCORRENCIA", u"ENTRADA_SAIDA", EntradaSaida, fittedEntradaSaida),
            fitting.fit(u"ITC_LOG_OCORRENCIA", u"DETALHADO", detalhado, fittedDetalhado)};

        Reservation reservation(work->databaseId(), run, work->connectionId());
        sent = true;
        const qint64 number = insertOccurrence(*work, Conexao, run, Sequencia, advances, texts, at,
                                               reservation, command, &Sequencia);
        work->commit();
        if (work->joined() && work->inOwnTransaction() && RecordReservations::t_current)
            RecordReservations::t_current->held.push_back(std::move(reservation));
        else
            reservation.settle(work->inHostTransaction());

        if (Tipo == QLatin1String("E") || Tipo == QLatin1String("N"))
            Sequencia = int32_t(number + 1);
    } catch (const TraceFileError&) {
        throw;
    } catch (const NumberRangeExhausted&) {
        throw;
    } catch (const RecordFailed&) {
        throw;
    } catch (const std::exception& error) {
        const QString reason = errorMessage(error);
        const bool insideOwnRecord = work && work->joined() && work->inOwnTransaction();
        if (work)
            work->abandon();
        GravaFalha(Conexao, command->text.toString(), reason);
        // The occurrence of a record: the record writer decides (the whole record to the
        // journal, or its exception occurrence).
        if (insideOwnRecord || (!topLevel && Journaling::unavailable(error)))
            throw RecordFailed(reason, Journaling::unavailable(error));
        if (use.journal && Journaling::unavailable(error)) {
            if (journalOccurrence(*use.journal, Conexao, Processo, Sequencia, message, Tipo, EntradaSaida, detalhado,
                                  reason, at, sent))
                return;
            ++t_failedOccurrences;
            return;  // the host heard why, from journalOccurrence
        }
        ++t_failedOccurrences;
        reportLostRecord(Conexao, Processo, Sequencia,
                         Texto::tr("A ocorrência do processo %1 não foi gravada no log").arg(Processo), reason);
    }
}

// --- Writing the journal into the log ------------------------------------------------------

// An occurrence of the journal: under its own number when still free, else the next one (the
// host's counter was all it had). `mayBeThere`: the replay before this one may have written it
// and died: then it is found by its run, time and text, and not written again. Returns the
// number and whether it was there already.
std::pair<qint64, bool> replayOccurrence(Work& work, const QSqlDatabase& db, const Spool::Occurrence& entry,
                                         bool mayBeThere)
{
    TextFitting fitting(work);
    QString fittedDescricao, fittedTipo, fittedEntradaSaida, fittedDetalhado;
    const OccurrenceTexts texts{
        fitting.fit(u"ITC_LOG_OCORRENCIA", u"DESCRICAO", entry.descricao, fittedDescricao),
        fitting.fit(u"ITC_LOG_OCORRENCIA", u"TIPO", entry.tipo, fittedTipo),
        fitting.fit(u"ITC_LOG_OCORRENCIA", u"ENTRADA_SAIDA", entry.entradaSaida, fittedEntradaSaida),
        fitting.fit(u"ITC_LOG_OCORRENCIA", u"DETALHADO", entry.detalhado, fittedDetalhado)};
    if (mayBeThere) {
        if (const std::optional<qint64> found = work.queryFirst(
                kOccurrenceWritten,
                {Value::integer(entry.run), Value::time(entry.execucao), Value::text(texts.descricao)}))
            return {*found, true};
    }
    Reservation reservation(work.databaseId(), entry.run, work.connectionId());
    const Db::Statement* command = nullptr;
    const qint64 number = insertOccurrence(work, db, entry.run, entry.sequencia, false, texts, entry.execucao,
                                           reservation, command, nullptr);
    return {number, false};
}

// A run still provisional in an entry (its registration was in another journal, or settled
// by this process before the entry was appended): its real number, when this process knows it.
int32_t realRunOf(Work& work, const QSqlDatabase& db, int32_t run)
{
    return runInLog(work, db, run);
}

void replayRegistration(QSqlDatabase& db, Spool::Journal& journal, const Spool::Registration& entry, bool mayBeThere)
{
    Work work(db, Work::Scope::Transaction);
    TextFitting fitting(work);
    QString fittedModulo, fittedConfiguracao, fittedDescricao;
    const QString& modulo = fitting.fit(u"ITC_LOG_PROCESSO", u"MODULO", entry.modulo, fittedModulo);
    const QString& configuracao = fitting.fit(u"ITC_LOG_PROCESSO", u"CONFIGURACAO", entry.configuracao, fittedConfiguracao);
    const QString& descricao = fitting.fit(u"ITC_LOG_PROCESSO", u"DESCRICAO", entry.descricao, fittedDescricao);
    std::optional<qint64> number;
    if (mayBeThere)
        number = work.queryFirst(kRunRegistered, {Value::text(modulo), Value::text(configuracao),
                                                  Value::text(descricao), Value::time(entry.inicio)});
    Reservation reservation(work.databaseId(), NumberReservations::kRuns, work.connectionId());
    if (!number) {
        QString command;
        number = insertRun(work, db, modulo, configuracao, descricao, entry.inicio, reservation, command);
    }
    work.commit();
    reservation.settle(false);
    journal.settleRun(entry.provisionalRun, qint32(*number));
    Journaling::settled(Spool::databaseIdentity(db), entry.provisionalRun, qint32(*number));
}

// The number a statement or payload record of the journal is written under: its occurrence's
// (written first, when it has one), else its own. None when the record is in the log already
// (`written` tells, for a record without occurrence).
template <typename Record>
std::optional<qint64> recordNumber(Work& work, const QSqlDatabase& db, const Record& entry, int32_t run, bool mayBeThere,
                                   const Db::Statement& written)
{
    if (entry.occurrence) {
        Spool::Occurrence occurrence = *entry.occurrence;
        occurrence.run = run;
        const auto [number, there] = replayOccurrence(work, db, occurrence, mayBeThere);
        if (there)
            return std::nullopt;  // the whole record went in with it
        return number;
    }
    if (mayBeThere &&
        work.queryHasRow(written, {Value::integer(run), Value::integer(entry.sequencia), Value::time(entry.data)}))
        return std::nullopt;
    return entry.sequencia;
}

void replayStatement(QSqlDatabase& db, const Spool::StatementRecord& entry, bool mayBeThere)
{
    Work work(db, Work::Scope::Transaction);
    const int32_t run = realRunOf(work, db, entry.run);
    const std::optional<qint64> number = recordNumber(work, db, entry, run, mayBeThere, kPiecesWritten);
    if (!number)
        return;
    TextFitting fitting(work);
    QString fittedDescricao, fittedPiece;
    const QString& descricao = fitting.fit(u"ITC_LOG_SQL", u"DESCRICAO", entry.descricao, fittedDescricao);
    for (qsizetype i = 0; i < entry.pieces.size(); ++i)
        work.execute(kInsertPiece, {Value::integer(run), Value::integer(*number), Value::integer(i),
                                    Value::time(entry.data), Value::text(descricao),
                                    Value::text(fitting.fit(u"ITC_LOG_SQL", u"SQL", entry.pieces.at(i), fittedPiece))});
    work.commit();
}

void replayPayload(QSqlDatabase& db, const Spool::PayloadRecord& entry, bool mayBeThere)
{
    Work work(db, Work::Scope::Transaction);
    const int32_t run = realRunOf(work, db, entry.run);
    const std::optional<qint64> number = recordNumber(work, db, entry, run, mayBeThere, kPayloadWritten);
    if (!number)
        return;
    TextFitting fitting(work);
    QString fittedDescricao;
    work.execute(kInsertPayload, {Value::integer(run), Value::integer(*number), Value::time(entry.data),
                                  Value::text(fitting.fit(u"ITC_LOG_XML", u"DESCRICAO", entry.descricao, fittedDescricao)),
                                  Value::bytes(entry.xml)});
    work.commit();
}

void replayClosing(QSqlDatabase& db, const Spool::Closing& entry)
{
    Work work(db, Work::Scope::Statement);
    const int32_t run = realRunOf(work, db, entry.run);
    const QString status = work.queryHasRow(kRunErrors, {Value::integer(run)}) ? QStringLiteral("E") : entry.status;
    TextFitting fitting(work);
    QString fittedStatus;
    work.execute(kCloseRun, {Value::time(entry.fim), Value::text(fitting.fit(u"ITC_LOG_PROCESSO", u"STATUS", status, fittedStatus)),
                             Value::integer(run)});
    work.commit();
}

}  // namespace

QString buildStamp()
{
    return QString::fromUtf16(SENTINELA_BUILD_STAMP);
}

QString localIPv4Address()
{
    // Without Qt Network: a host that records loads Qt Core and Qt Sql only.
    return Platform::firstIPv4AddressOfThisMachine();
}

// --- Runs -----------------------------------------------------------------------------------

int32_t IncluiProcesso(QSqlDatabase& Conexao, const QString& Modulo, const QString& Configuracao,
                       const QString& Descricao)
{
    const HostCall call(Conexao);
    // A run registered while the log cannot be written goes into the journal, under a
    // provisional number no run of the log has.
    const auto intoJournal = [&](Spool::Journal& journal, const QString& reason) -> int32_t {
        Spool::Registration registration{0, Modulo, Configuracao, Descricao, localNow()};
        const qint32 provisional = Journaling::provisionalRun(Spool::databaseIdentity(Conexao), registration);
        if (!journaled(journal, registration, Texto::tr("O processo não foi registrado no log"), reason))
            return -1;
        return provisional;
    };
    JournalUse use = journalUse(Conexao);
    if (use.pending)
        return intoJournal(*use.journal, Texto::tr("o diário local ainda tem registros à espera"));
    QString command = (informix(Conexao) ? kLargestRunNvl : kLargestRun).text.toString();
    std::optional<Work> started;
    try {
        // A connection that cannot be used, or a transaction that cannot be begun, is a failed
        // registration like any other (the host hears why, the trace file keeps it).
        Work& work = started.emplace(Conexao, Work::Scope::Transaction);
        forgetHostHoldsWhenIdle(work);
        TextFitting fitting(work);
        QString fittedModulo, fittedConfiguracao, fittedDescricao;
        const QString& modulo = fitting.fit(u"ITC_LOG_PROCESSO", u"MODULO", Modulo, fittedModulo);
        const QString& configuracao = fitting.fit(u"ITC_LOG_PROCESSO", u"CONFIGURACAO", Configuracao, fittedConfiguracao);
        const QString& descricao = fitting.fit(u"ITC_LOG_PROCESSO", u"DESCRICAO", Descricao, fittedDescricao);
        Reservation reservation(work.databaseId(), NumberReservations::kRuns, work.connectionId());
        const qint64 number = insertRun(work, Conexao, modulo, configuracao, descricao, std::nullopt, reservation, command);
        // A registration whose commit fails was rolled back: no run, so no number.
        work.commit();
        reservation.settle(work.inHostTransaction());
        return int32_t(number);
    } catch (const NumberRangeExhausted&) {
        throw;
    } catch (const TraceFileError&) {
        throw;
    } catch (const std::exception& error) {
        // Not registered; the transaction this call began is rolled back with the work. The
        // host hears why, and the trace file keeps it.
        QString reason = errorMessage(error);
        if (reason.trimmed().isEmpty())
            reason = Texto::tr("o banco de dados não disse por quê");
        if (started)
            started->abandon();
        GravaFalha(Conexao, command, reason);
        if (use.journal && Journaling::unavailable(error))
            return intoJournal(*use.journal, reason);
        Boundary::setLastError(Texto::tr("O processo não foi registrado no log: ") + reason);
        return -1;
    }
}

void EncerraProcesso(QSqlDatabase& Conexao, int32_t Processo, const QString& Status)
{
    const HostCall call(Conexao);
    JournalUse use = journalUse(Conexao);
    const auto intoJournal = [&](const QString& reason) {
        const Spool::Closing closing{runForJournal(Conexao, Processo), Status, localNow()};
        if (!journaled(*use.journal, closing, Texto::tr("O encerramento do processo %1 não foi gravado no log").arg(Processo),
                       reason))
            throw Error(QString::fromUtf16(Boundary::lastError()));
    };
    if (use.pending)
        return intoJournal(Texto::tr("o diário local ainda tem registros à espera"));
    try {
        Work work(Conexao, Work::Scope::Statement);
        forgetHostHoldsWhenIdle(work);
        const int32_t run = runInLog(work, Conexao, Processo);
        const QString status = work.queryHasRow(kRunErrors, {Value::integer(run)}) ? QStringLiteral("E") : Status;
        TextFitting fitting(work);
        QString fittedStatus;
        const Db::LocalTime now = localNow();
        work.execute(kCloseRun, {Value::time(now), Value::text(fitting.fit(u"ITC_LOG_PROCESSO", u"STATUS", status, fittedStatus)),
                                 Value::integer(run)});
        work.commit();
    } catch (const std::exception& error) {
        // The closing's errors are the host's, unless the journal takes the closing.
        if (!use.journal || !Journaling::unavailable(error))
            throw;
        GravaFalha(Conexao, kCloseRun.text.toString(), errorMessage(error));
        intoJournal(errorMessage(error));
    }
}

void writeJournalEntry(QSqlDatabase& db, Spool::Journal& journal, const Spool::Entry& entry, bool mayBeThere)
{
    if (const auto* registration = std::get_if<Spool::Registration>(&entry)) {
        replayRegistration(db, journal, *registration, mayBeThere);
    } else if (const auto* occurrence = std::get_if<Spool::Occurrence>(&entry)) {
        Work work(db, Work::Scope::Statement);
        Spool::Occurrence real = *occurrence;
        real.run = realRunOf(work, db, occurrence->run);
        replayOccurrence(work, db, real, mayBeThere);
        work.commit();
    } else if (const auto* statement = std::get_if<Spool::StatementRecord>(&entry)) {
        replayStatement(db, *statement, mayBeThere);
    } else if (const auto* payload = std::get_if<Spool::PayloadRecord>(&entry)) {
        replayPayload(db, *payload, mayBeThere);
    } else if (const auto* closing = std::get_if<Spool::Closing>(&entry)) {
        replayClosing(db, *closing);
    }
}

bool writeJournal(QSqlDatabase& db, int sliceMs)
{
    const HostCall call(db);
    std::optional<Spool::Journal> journal = Journaling::journalOf(db);
    if (!journal || !journal->hasEntries())
        return true;
    return Journaling::drain(db, *journal, sliceMs) == Journaling::Drain::Empty;
}

// --- Occurrences ----------------------------------------------------------------------------

void GravaOcorrencia(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                     const QString& Tipo, const QString& EntradaSaida, const QString& Detalhado)
{
    writeOccurrence(Conexao, Processo, Sequencia, Descricao, Tipo, EntradaSaida, Detalhado, false);
}

void GravaExcecaoLog(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Mensagem)
{
    GravaOcorrencia(Conexao, Processo, Sequencia, QStringLiteral("ERRO - Exceção: ") + Mensagem, QStringLiteral("E"),
                    QStringLiteral("S"), QStringLiteral("N"));
}

std::vector<Piece> statementPieces(QStringView Texto)
{
    std::vector<Piece> pieces;
    qsizetype start = 0;
    const qsizetype length = Texto.size();
    const auto restIsBlank = [&](qsizetype from) {
        for (qsizetype i = from; i < length; ++i)
            if (Texto.at(i).unicode() > u' ')
                return false;
        return true;
    };
    while (start < length && !restIsBlank(start)) {
        qsizetype pieceLength = std::min<qsizetype>(kPieceLength, length - start);
        // Never cut a character that takes two UTF-16 units in half.
        if (pieceLength == kPieceLength && start + pieceLength < length &&
            Texto.at(start + pieceLength - 1).isHighSurrogate() && Texto.at(start + pieceLength).isLowSurrogate())
            --pieceLength;
        pieces.push_back(Piece{start, pieceLength});
        start += pieceLength;
    }
    return pieces;
}

QStringList splitStatement(const QString& Texto)
{
    QStringList pieces;
    for (const Piece& piece : statementPieces(Texto))
        pieces.append(Texto.mid(piece.start, piece.length));
    return pieces;
}

void GravaSQLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                 const QString& Texto, bool GravaOcorrenciaTambem)
{
    const HostCall call(Conexao);
    const QString descricao = ehTextoEmBranco(Descricao) ? QStringLiteral("Execução de SQL") : Descricao;
    const int32_t before = Sequencia;
    const QString lost = Texto::tr("O comando SQL do processo %1 não foi gravado no log").arg(Processo);
    if (MinusculasAscii(descricao).contains(QStringLiteral("erro - exceção"))) {
        if (Sequencia >= kLargestNumber - 1)
            exhausted(Conexao, kInsertPiece.text.toString(),
                      Texto::tr("Sequência de ocorrências esgotada no processo %1: o registro do comando "
                                     "precisaria de um número depois de %2, e o contador não passa de 2147483647")
                          .arg(Processo)
                          .arg(Sequencia));
        ++Sequencia;
    }
    // The whole record into the journal: its pieces copied, the counter advanced as if written.
    JournalUse use = journalUse(Conexao);
    const auto intoJournal = [&](const QString& reason) {
        Spool::StatementRecord record;
        record.run = runForJournal(Conexao, Processo);
        record.sequencia = std::max<int32_t>(Sequencia, 1);
        record.descricao = descricao;
        record.data = localNow();
        if (GravaOcorrenciaTambem)
            record.occurrence = Spool::Occurrence{record.run, record.sequencia, record.data, descricao,
                                                  QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")};
        for (const Piece& piece : statementPieces(Texto))
            record.pieces.append(Texto.mid(piece.start, piece.length));
        if (!journaled(*use.journal, record, lost, reason))
            return false;
        Sequencia = record.sequencia < kLargestNumber ? record.sequencia + 1 : record.sequencia;
        return true;
    };
    if (use.pending && intoJournal(Texto::tr("o diário local ainda tem registros à espera")))
        return;

    RecordReservations reservations;
    std::unique_ptr<Work> work;
    try {
        const RecordScope scope;  // (not around the exception occurrence of a failure)
        work = std::make_unique<Work>(Conexao, Work::Scope::Transaction);
        const int32_t run = runInLog(*work, Conexao, Processo);
        if (GravaOcorrenciaTambem)
            writeOccurrence(Conexao, run, Sequencia, descricao, QStringLiteral("S"), QStringLiteral("S"),
                            QStringLiteral("S"), true);
        else if (Sequencia == kLargestNumber)
            exhausted(Conexao, kInsertPiece.text.toString(),
                      Texto::tr("Sequência de ocorrências esgotada no processo %1: depois do registro do comando "
                                     "o contador passaria de 2147483647")
                          .arg(Processo));
        TextFitting fitting(*work);
        QString fittedDescricao, fittedPiece;
        const QString& pieceDescricao = fitting.fit(u"ITC_LOG_SQL", u"DESCRICAO", descricao, fittedDescricao);
        const std::vector<Piece> pieces = statementPieces(Texto);
        for (size_t i = 0; i < pieces.size(); ++i) {
            // The piece in place, in the host's text: a statement is never copied whole.
            const QString piece = QString::fromRawData(Texto.constData() + pieces[i].start, pieces[i].length);
            const Db::LocalTime now = localNow();
            work->execute(kInsertPiece, {Value::integer(run), Value::integer(Sequencia), Value::integer(qint64(i)),
                                         Value::time(now), Value::text(pieceDescricao),
                                         Value::text(fitting.fit(u"ITC_LOG_SQL", u"SQL", piece, fittedPiece))});
        }
        work->commit();
        ++Sequencia;
    } catch (const NumberRangeExhausted&) {
        Sequencia = before;
        throw;
    } catch (const TraceFileError&) {
        throw;
    } catch (const std::exception& error) {
        const QString reason = errorMessage(error);
        if (work)
            work->abandon();  // the record goes whole or not at all, when the transaction is the library's
        reservations.held.clear();
        const auto* record = dynamic_cast<const RecordFailed*>(&error);
        const bool unavailable = record ? record->unavailable() : Journaling::unavailable(error);
        if (use.journal && unavailable) {
            intoJournal(reason);
            return;
        }
        reportLostRecord(Conexao, Processo, Sequencia, lost, reason);
    }
}

void GravaXMLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t Sequencia, const QString& EntradaSaida,
                 const QString& Descricao, const QString& Texto, bool GravaOcorrenciaTambem)
{
    const HostCall call(Conexao);
    QString descricao = Descricao;
    if (ehTextoEmBranco(descricao))
        descricao = EntradaSaida == QLatin1String("S") ? QStringLiteral("XML Envio") : QStringLiteral("XML Retorno");
    const QString lost = Texto::tr("O XML do processo %1 não foi gravado no log").arg(Processo);
    const QByteArray payload = Texto.toLocal8Bit();
    JournalUse use = journalUse(Conexao);
    const auto intoJournal = [&](const QString& reason) {
        Spool::PayloadRecord record;
        record.run = runForJournal(Conexao, Processo);
        record.sequencia = std::max<int32_t>(Sequencia, 1);
        record.descricao = descricao;
        record.xml = payload;
        record.data = localNow();
        if (GravaOcorrenciaTambem)
            record.occurrence = Spool::Occurrence{record.run, record.sequencia, record.data, descricao,
                                                  QStringLiteral("X"), EntradaSaida, QStringLiteral("S")};
        return journaled(*use.journal, record, lost, reason);
    };
    if (use.pending && intoJournal(Texto::tr("o diário local ainda tem registros à espera")))
        return;

    int32_t local = Sequencia;
    RecordReservations reservations;
    std::unique_ptr<Work> work;
    try {
        const RecordScope scope;  // (not around the exception occurrence of a failure)
        work = std::make_unique<Work>(Conexao, Work::Scope::Transaction);
        const int32_t run = runInLog(*work, Conexao, Processo);
        if (GravaOcorrenciaTambem)
            writeOccurrence(Conexao, run, local, descricao, QStringLiteral("X"), EntradaSaida, QStringLiteral("S"),
                            false);
        TextFitting fitting(*work);
        QString fittedDescricao;
        const Db::LocalTime now = localNow();
        work->execute(kInsertPayload, {Value::integer(run), Value::integer(local), Value::time(now),
                                       Value::text(fitting.fit(u"ITC_LOG_XML", u"DESCRICAO", descricao, fittedDescricao)),
                                       Value::bytes(payload)});
        work->commit();
    } catch (const NumberRangeExhausted&) {
        throw;
    } catch (const TraceFileError&) {
        throw;
    } catch (const std::exception& error) {
        const QString reason = errorMessage(error);
        if (work)
            work->abandon();
        reservations.held.clear();
        const auto* record = dynamic_cast<const RecordFailed*>(&error);
        const bool unavailable = record ? record->unavailable() : Journaling::unavailable(error);
        if (use.journal && unavailable) {
            intoJournal(reason);
            return;
        }
        reportLostRecord(Conexao, Processo, local, lost, reason);
    }
}

void LiberaConexao(const QSqlDatabase& Conexao) noexcept
{
    Db::releaseConnection(Conexao);
}

}  // namespace Sentinela
