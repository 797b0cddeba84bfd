#include "ONDFuncoes.h"

#include "BuildStamp.h"
#include "DbWork.h"
#include "HostBoundary.h"
#include "LocalClock.h"
#include "NumberReservations.h"
#include "Textos.h"
#include "TraceFile.h"

#include <QHostInfo>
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
            note(QStringLiteral("%1.%2: caracteres nulos trocados por \uFFFD").arg(table, column));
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
            note(QStringLiteral("%1.%2 cortado de %3 para %4 caracteres").arg(table, column).arg(original).arg(width));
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
            const QString cut = QStringLiteral("texto cortado para caber no log: ") + cuts.join(QStringLiteral("; "));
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

// A failure inside a record that runs in a transaction of the library's own: the record is
// rolled back and the exception occurrence written in its place, by the record writer.
class RecordFailed : public Error {
public:
    using Error::Error;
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
                       ? QStringLiteral(" (a falha está no log como ocorrência de erro)")
                       : QStringLiteral(" (a ocorrência de erro sobre a falha também não foi gravada)");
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

// The occurrence writer. `callerAdvances`: the caller moves the counter past the number
// afterwards (a statement record), so the number must leave room for that.
// The start message of a run, recognised in any occurrence's text.
bool isStartMessage(const QString& text)
{
    static const QStringMatcher start(u"Iniciando processamento");
    return start.indexIn(text) >= 0;
}

void writeOccurrence(QSqlDatabase& Conexao, int32_t Processo, int32_t& Sequencia, const QString& Descricao,
                     const QString& Tipo, const QString& EntradaSaida, const QString& Detalhado, bool callerAdvances)
{
    const HostCall call(Conexao);
    const Db::Statement* command = informix(Conexao) ? &kLargestOccurrenceNvl : &kLargestOccurrence;
    std::optional<Work> work;
    try {
        const QString detalhado = Tipo == QLatin1String("E") ? QStringLiteral("N") : Detalhado;
        const bool advances = callerAdvances || Tipo == QLatin1String("E") || Tipo == QLatin1String("N");
        const Db::Statement& largestStatement = *command;
        work.emplace(Conexao, Work::Scope::Statement);
        forgetHostHoldsWhenIdle(*work);

        QString message = Descricao;
        if (isStartMessage(message)) {
            if (!message.contains(QLatin1String("Compila")))
                message += QStringLiteral(" - Compilação: ") + buildStamp();
            message += QStringLiteral(" - ") + localIPv4Address();
        }

        TextFitting fitting(*work);
        QString fittedMessage, fittedTipo, fittedEntradaSaida, fittedDetalhado;
        const QString& storedMessage = fitting.fit(u"ITC_LOG_OCORRENCIA", u"DESCRICAO", message, fittedMessage);
        const QString& storedTipo = fitting.fit(u"ITC_LOG_OCORRENCIA", u"TIPO", Tipo, fittedTipo);
        const QString& storedEntradaSaida =
            fitting.fit(u"ITC_LOG_OCORRENCIA", u"ENTRADA_SAIDA", EntradaSaida, fittedEntradaSaida);
        const QString& storedDetalhado = fitting.fit(u"ITC_LOG_OCORRENCIA", u"DETALHADO", detalhado, fittedDetalhado);

        Reservation reservation(work->databaseId(), Processo, work->connectionId());
        qint64 wanted = Sequencia;
        qint64 number = 0;
        bool serialised = false;
        for (int attempt = 0;; ++attempt) {
            command = &largestStatement;
            const qint64 largest = work->queryInteger(largestStatement, {Value::integer(Processo)});
            number = reservation.take(largest, wanted);
            if (number > kLargestNumber || (advances && number == kLargestNumber)) {
                reservation.release();
                exhausted(Conexao, command->text.toString(), QStringLiteral("Sequência de ocorrências esgotada no processo %1: a ocorrência "
                                                  "precisaria do número %2, e o contador não passa de 2147483647")
                                       .arg(Processo)
                                       .arg(number));
            }
            Sequencia = int32_t(number);  // the host's counter is raised at once
            command = &kInsertOccurrence;
            const Db::LocalTime now = localNow();
            if (work->insert(kInsertOccurrence,
                             {Value::integer(Processo), Value::integer(number), Value::time(now),
                              Value::text(storedMessage), Value::text(storedTipo), Value::text(storedEntradaSaida),
                              Value::text(storedDetalhado)}))
                break;
            // Another process took the number first: the next one, from now on allocated in one
            // step with the insert where the database can make it so.
            reservation.release();
            wanted = number + 1;
            if (!serialised)
                serialised = work->serialise(Work::Allocation::Occurrences, Processo);
            if ((!serialised && attempt + 1 >= kNumberAttempts) || work->timeIsUp())
                throw DbError(QStringLiteral("Nenhum número de ocorrência livre no processo %1 após %2 tentativas")
                                  .arg(Processo)
                                  .arg(attempt + 1),
                              DbError::Kind::KeyConflict);
        }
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
        if (insideOwnRecord)
            throw RecordFailed(reason);
        ++t_failedOccurrences;
        reportLostRecord(Conexao, Processo, Sequencia,
                         QStringLiteral("A ocorrência do processo %1 não foi gravada no log").arg(Processo), reason);
    }
}

}  // namespace

QString buildStamp()
{
    return QString::fromUtf16(SENTINELA_BUILD_STAMP);
}

QString localIPv4Address()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return QString();
}

// --- Runs -----------------------------------------------------------------------------------

int32_t IncluiProcesso(QSqlDatabase& Conexao, const QString& Modulo, const QString& Configuracao,
                       const QString& Descricao)
{
    const HostCall call(Conexao);
    const Db::Statement& largestStatement = informix(Conexao) ? kLargestRunNvl : kLargestRun;
    QString command = largestStatement.text.toString();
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
        qint64 wanted = 0;
        qint64 number = 0;
        bool serialised = false;
        for (int attempt = 0;; ++attempt) {
            command = largestStatement.text.toString();
            const qint64 largest = work.queryInteger(largestStatement, {});
            number = reservation.take(largest, wanted);
            if (number > kLargestNumber) {
                reservation.release();
                exhausted(Conexao, command, QStringLiteral("Numeração de processos esgotada: o próximo processo precisaria do "
                                                  "número %1, e o número de um processo não passa de 2147483647")
                                       .arg(number));
            }
            command = kInsertRun.text.toString();
            const Db::LocalTime now = localNow();
            if (work.insert(kInsertRun, {Value::integer(number), Value::text(modulo), Value::text(configuracao),
                                         Value::text(descricao), Value::time(now)}))
                break;
            reservation.release();  // another process registered this number first
            wanted = number + 1;
            if (!serialised)
                serialised = work.serialise(Work::Allocation::Runs, 0);
            if ((!serialised && attempt + 1 >= kNumberAttempts) || work.timeIsUp())
                throw DbError(QStringLiteral("Nenhum número de processo livre após %1 tentativas").arg(attempt + 1),
                              DbError::Kind::KeyConflict);
        }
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
            reason = QStringLiteral("o banco de dados não disse por quê");
        if (started)
            started->abandon();
        GravaFalha(Conexao, command, reason);
        Boundary::setLastError(QStringLiteral("O processo não foi registrado no log: ") + reason);
        return -1;
    }
}

void EncerraProcesso(QSqlDatabase& Conexao, int32_t Processo, const QString& Status)
{
    const HostCall call(Conexao);
    Work work(Conexao, Work::Scope::Statement);
    forgetHostHoldsWhenIdle(work);
    const QString status = work.queryHasRow(kRunErrors, {Value::integer(Processo)}) ? QStringLiteral("E") : Status;
    TextFitting fitting(work);
    QString fittedStatus;
    const Db::LocalTime now = localNow();
    work.execute(kCloseRun, {Value::time(now), Value::text(fitting.fit(u"ITC_LOG_PROCESSO", u"STATUS", status, fittedStatus)),
                             Value::integer(Processo)});
    work.commit();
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
    RecordReservations reservations;
    std::unique_ptr<Work> work;
    try {
        if (MinusculasAscii(descricao).contains(QStringLiteral("erro - exceção"))) {
            if (Sequencia >= kLargestNumber - 1)
                exhausted(Conexao, kInsertPiece.text.toString(),
                          QStringLiteral("Sequência de ocorrências esgotada no processo %1: o registro do comando "
                                         "precisaria de um número depois de %2, e o contador não passa de 2147483647")
                              .arg(Processo)
                              .arg(Sequencia));
            ++Sequencia;
        }
        work = std::make_unique<Work>(Conexao, Work::Scope::Transaction);
        if (GravaOcorrenciaTambem)
            writeOccurrence(Conexao, Processo, Sequencia, descricao, QStringLiteral("S"), QStringLiteral("S"),
                            QStringLiteral("S"), true);
        else if (Sequencia == kLargestNumber)
            exhausted(Conexao, kInsertPiece.text.toString(),
                      QStringLiteral("Sequência de ocorrências esgotada no processo %1: depois do registro do comando "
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
            work->execute(kInsertPiece, {Value::integer(Processo), Value::integer(Sequencia), Value::integer(qint64(i)),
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
        reportLostRecord(Conexao, Processo, Sequencia,
                         QStringLiteral("O comando SQL do processo %1 não foi gravado no log").arg(Processo), reason);
    }
}

void GravaXMLLog(QSqlDatabase& Conexao, int32_t Processo, int32_t Sequencia, const QString& EntradaSaida,
                 const QString& Descricao, const QString& Texto, bool GravaOcorrenciaTambem)
{
    const HostCall call(Conexao);
    QString descricao = Descricao;
    if (ehTextoEmBranco(descricao))
        descricao = EntradaSaida == QLatin1String("S") ? QStringLiteral("XML Envio") : QStringLiteral("XML Retorno");
    int32_t local = Sequencia;
    RecordReservations reservations;
    std::unique_ptr<Work> work;
    try {
        work = std::make_unique<Work>(Conexao, Work::Scope::Transaction);
        if (GravaOcorrenciaTambem)
            writeOccurrence(Conexao, Processo, local, descricao, QStringLiteral("X"), EntradaSaida, QStringLiteral("S"),
                            false);
        const QByteArray payload = Texto.toLocal8Bit();
        TextFitting fitting(*work);
        QString fittedDescricao;
        const Db::LocalTime now = localNow();
        work->execute(kInsertPayload, {Value::integer(Processo), Value::integer(local), Value::time(now),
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
        reportLostRecord(Conexao, Processo, local,
                         QStringLiteral("O XML do processo %1 não foi gravado no log").arg(Processo), reason);
    }
}

void LiberaConexao(const QSqlDatabase& Conexao) noexcept
{
    Db::releaseConnection(Conexao);
}

}  // namespace Sentinela
