#include "LogFollower.h"

#include "SqlLists.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::LogFollower)
};

}  // namespace

namespace Sentinela::Follow {

using Db::SqlDataSet;

namespace {

// Runs per list of numbers in one statement (Firebird takes up to 1,500 values in a list).
constexpr int kRunsPerList = 500;
// Ranges of sequences per occurrence statement; fewer are padded up to the next of these sizes,
// so that a handful of statement texts serve every poll and stay prepared.
constexpr int kTermSizes[] = {1, 2, 4, 8, 16, 32, 64};
constexpr int kMostTerms = 64;
// Numbers missed in one step beyond which they are not waited for one by one (a host that
// jumped its counter, not a commit out of order).
constexpr qint64 kMostMissedAtOnce = 1000;
// On start, how far below the highest run number runs may still be on their way.
constexpr qint64 kRecentRuns = 64;

constexpr qint64 kNoUpperBound = std::numeric_limits<qint32>::max();

const char kRunColumns[] = "select PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, INICIO, FIM, STATUS from ITC_LOG_PROCESSO";
const char kOccurrenceColumns[] =
    "select PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, DETALHADO from ITC_LOG_OCORRENCIA";

template <typename T>
QList<QList<T>> chunks(const QList<T>& values, qsizetype size)
{
    QList<QList<T>> result;
    for (qsizetype i = 0; i < values.size(); i += size)
        result << values.mid(i, size);
    return result;
}

QDateTime dateTimeOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    return parsed;
}

QString textOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Codes come back blank-padded from fixed-width columns (Firebird CHAR).
QString codeOf(const QVariant& value)
{
    return textOf(value).trimmed();
}

RunInfo runOf(const QVariant* v)
{
    RunInfo run;
    run.run = v[0].toLongLong();
    run.module = textOf(v[1]);
    run.configuration = textOf(v[2]);
    run.description = textOf(v[3]);
    run.start = dateTimeOf(v[4]);
    run.end = dateTimeOf(v[5]);
    run.status = codeOf(v[6]);
    return run;
}

Occurrence occurrenceOf(const QVariant* v)
{
    Occurrence o;
    o.run = v[0].toLongLong();
    o.sequence = v[1].toLongLong();
    o.time = dateTimeOf(v[2]);
    o.message = textOf(v[3]);
    o.kind = codeOf(v[4]);
    o.direction = codeOf(v[5]);
    o.detail = codeOf(v[6]);
    return o;
}

bool earlier(const Occurrence& a, const Occurrence& b)
{
    if (a.time != b.time)
        return a.time < b.time;
    if (a.run != b.run)
        return a.run < b.run;
    return a.sequence < b.sequence;
}

// Marks the numbers between seen values as missing: from (after, up to) exclusive of the seen
// ones, at most kMostMissedAtOnce below upTo.
void markMissing(std::map<qint64, qint64>& missing, qint64 after, const QList<qint64>& seen, qint64 at)
{
    qint64 previous = after;
    for (const qint64 number : seen) {
        if (number <= previous)
            continue;
        const qint64 first = std::max(previous + 1, number - kMostMissedAtOnce);
        for (qint64 n = first; n < number; ++n)
            missing.emplace(n, at);
        previous = number;
    }
}

}  // namespace

LogFileLost::LogFileLost(const QString& path, FileAtPath state)
    : Db::DbError(state == FileAtPath::Missing ? Texto::tr("o arquivo do log sumiu: %1").arg(path)
                                               : Texto::tr("o arquivo do log foi trocado por outro: %1").arg(path)),
      m_path(path), m_state(state)
{
}

LogFollower::LogFollower(const QSqlDatabase& db, const FollowOptions& options)
    : m_db(db), m_options(options), m_clock([] { return QDateTime::currentDateTime(); })
{
    m_options.dormantEvery = std::max(1, m_options.dormantEvery);
}

bool LogFollower::passes(const RunInfo& run) const
{
    return (m_options.modules.isEmpty() || m_options.modules.contains(run.module)) &&
           (m_options.processes.isEmpty() || m_options.processes.contains(run.description));
}

bool LogFollower::kindPasses(const QString& kind) const
{
    return m_options.kinds.isEmpty() || m_options.kinds.contains(kind);
}

const RunInfo* LogFollower::runInfo(qint64 run) const
{
    const auto it = m_runs.find(run);
    return it == m_runs.end() ? nullptr : &it->second.info;
}

int LogFollower::pendingGaps() const
{
    qsizetype gaps = qsizetype(m_missingRuns.size());
    for (const auto& [number, followed] : m_runs)
        gaps += qsizetype(followed.missingSequences.size());
    return int(gaps);
}

QList<RunInfo> LogFollower::readRuns(const QString& condition, const QList<QPair<QString, QVariant>>& params)
{
    SqlDataSet query(m_db);
    query.setCommandText(QLatin1String(kRunColumns) + QStringLiteral(" where ") + condition +
                         QStringLiteral(" order by PROCESSO"));
    for (const auto& [name, value] : params) {
        if (value.typeId() == QMetaType::QDateTime)
            query.setParamDateTime(name, value.toDateTime());
        else
            query.setParamInteger(name, value.toLongLong());
    }
    query.open();
    QList<RunInfo> runs;
    query.readRows([&](const QVariant* values, int) {
        runs << runOf(values);
        return true;
    });
    query.close();
    return runs;
}

FollowUpdate LogFollower::start()
{
    const QDateTime clock = m_clock();
    return start(m_options.sinceMinutes > 0 ? clock.addSecs(-60 * qint64(m_options.sinceMinutes)) : QDateTime());
}

FollowUpdate LogFollower::start(const QDateTime& since)
{
    const qint64 at = now();
    FollowUpdate update;
    FileAtPath state = FileAtPath::Same;
    m_file = FileIdentity::ofSqlite(m_db, &state);
    if (state != FileAtPath::Same)
        throw LogFileLost(m_db.databaseName(), state);
    m_runs.clear();
    m_missingRuns.clear();
    m_polls = 0;
    {
        SqlDataSet highest(m_db);
        highest.setCommandText(QStringLiteral("select max(PROCESSO) from ITC_LOG_PROCESSO"));
        highest.open();
        m_highestRun = highest.eof() || highest.query().value(0).isNull() ? 0 : highest.query().value(0).toLongLong();
        highest.close();
    }
    // Numbers just below the highest that are not there yet may still be on their way.
    QList<qint64> recent;
    for (const RunInfo& run : readRuns(QStringLiteral("PROCESSO > :desde"), {{QStringLiteral("desde"), m_highestRun - kRecentRuns}}))
        recent << run.run;
    markMissing(m_missingRuns, std::max<qint64>(0, m_highestRun - kRecentRuns), recent, at);

    // Runs still running are followed, however old (the FIM column has no index: read once).
    QList<qint64> open;
    for (const RunInfo& run : readRuns(QStringLiteral("FIM is null and PROCESSO <= :alto"), {{QStringLiteral("alto"), m_highestRun}})) {
        if (!passes(run))
            continue;
        Followed& followed = m_runs[run.run];
        followed.info = run;
        followed.lastActivity = run.start.isValid() ? std::min(run.start.toMSecsSinceEpoch(), at) : at;
        open << run.run;
    }
    if (m_options.occurrences) {
        for (const QList<qint64>& part : chunks(open, kRunsPerList)) {
            SqlDataSet query(m_db);
            query.setCommandText(QStringLiteral("select PROCESSO, max(SEQUENCIA) from ITC_LOG_OCORRENCIA where PROCESSO in (%1) "
                                                "group by PROCESSO")
                                     .arg(numberList(part)));
            query.open();
            query.readRows([&](const QVariant* values, int) {
                m_runs[values[0].toLongLong()].highestSequence = values[1].toLongLong();
                return true;
            });
            query.close();
        }
    }

    if (!since.isValid())
        return update;
    if (!m_options.occurrences) {
        for (const RunInfo& run : readRuns(QStringLiteral("INICIO >= :desde and PROCESSO <= :alto"),
                                           {{QStringLiteral("desde"), since}, {QStringLiteral("alto"), m_highestRun}})) {
            if (!passes(run))
                continue;
            // Known from now on, as it is now: a run that closed, or a missing number that came,
            // since the reads above is not reported again by the next poll.
            m_missingRuns.erase(run.run);
            Followed& followed = m_runs[run.run];
            if (followed.lastActivity == 0)
                followed.lastActivity = at;
            followed.info = run;
            if (run.ended())
                followed.endSeen = at;
            update.started << run;
            if (run.ended())
                update.ended << run;
        }
        return update;
    }

    // What was written in the last minutes (the EXECUCAO index), up to where following starts.
    QList<Occurrence> backlog;
    {
        SqlDataSet query(m_db);
        query.setCommandText(QLatin1String(kOccurrenceColumns) +
                             QStringLiteral(" where EXECUCAO >= :desde and PROCESSO <= :alto"
                                            " order by EXECUCAO, PROCESSO, SEQUENCIA"));
        query.setParamDateTime(QStringLiteral("desde"), since);
        query.setParamInteger(QStringLiteral("alto"), m_highestRun);
        query.open();
        query.readRows([&](const QVariant* values, int) {
            backlog << occurrenceOf(values);
            return true;
        });
        query.close();
    }
    // Runs of the backlog not followed yet (finished ones, mostly), for their module and to hear
    // of their late rows.
    QList<qint64> unknown;
    for (const Occurrence& o : std::as_const(backlog))
        if (!m_runs.count(o.run) && (unknown.isEmpty() || !unknown.contains(o.run)))
            unknown << o.run;
    std::sort(unknown.begin(), unknown.end());
    QHash<qint64, RunInfo> finished;
    for (const QList<qint64>& part : chunks(unknown, kRunsPerList))
        for (const RunInfo& run : readRuns(QStringLiteral("PROCESSO in (%1)").arg(numberList(part))))
            finished.insert(run.run, run);
    QSet<qint64> metInBacklog;  // runs first met here, followed from their rows of the backlog
    for (const Occurrence& o : std::as_const(backlog)) {
        auto it = m_runs.find(o.run);
        if (it != m_runs.end() && !it->second.ended() && !metInBacklog.contains(o.run)) {
            // A running run: what is above its highest sequence comes with the next poll.
            if (o.sequence > it->second.highestSequence)
                continue;
        } else if (it == m_runs.end()) {
            const auto run = finished.constFind(o.run);
            if (run == finished.cend() || !passes(*run))
                continue;
            // Mostly a finished run; a missing number that came since the reads above may
            // still be running, and is followed to its end.
            m_missingRuns.erase(o.run);
            Followed& followed = m_runs[o.run];
            followed.info = *run;
            if (run->ended())
                followed.endSeen = at;
            metInBacklog.insert(o.run);
            it = m_runs.find(o.run);
        }
        it->second.highestSequence = std::max(it->second.highestSequence, o.sequence);
        it->second.lastActivity = at;
        if (kindPasses(o.kind))
            update.occurrences << o;
    }
    return update;
}

void LogFollower::findNewRuns(FollowUpdate& update, qint64 at)
{
    QList<RunInfo> runs = readRuns(QStringLiteral("PROCESSO > :alto"), {{QStringLiteral("alto"), m_highestRun}});
    if (!m_missingRuns.empty()) {
        QList<qint64> missing;
        for (const auto& [number, since] : m_missingRuns)
            missing << number;
        for (const QList<qint64>& part : chunks(missing, kRunsPerList))
            runs += readRuns(QStringLiteral("PROCESSO in (%1)").arg(numberList(part)));
        std::sort(runs.begin(), runs.end(), [](const RunInfo& a, const RunInfo& b) { return a.run < b.run; });
    }
    QList<qint64> above;
    for (const RunInfo& run : std::as_const(runs)) {
        if (run.run > m_highestRun)
            above << run.run;
        m_missingRuns.erase(run.run);
        if (m_runs.count(run.run) || !passes(run))
            continue;
        Followed& followed = m_runs[run.run];
        followed.info = run;
        followed.lastActivity = at;
        update.started << run;
        if (run.ended()) {
            followed.endSeen = at;
            update.ended << run;
        }
    }
    markMissing(m_missingRuns, m_highestRun, above, at);
    if (!above.isEmpty())
        m_highestRun = above.last();
}

QList<qint64> LogFollower::runsToAsk(bool everything, qint64 at) const
{
    QList<qint64> runs;
    // Up to one statement's worth of runs, asking all of them costs no more than asking fewer.
    everything = everything || m_runs.size() <= std::size_t(kMostTerms);
    for (const auto& [number, followed] : m_runs) {
        const bool quiet = at - followed.lastActivity > 1000LL * m_options.dormantAfter;
        if (everything || !quiet)
            runs << number;
    }
    return runs;
}

void LogFollower::checkEnds(FollowUpdate& update, qint64 at, bool everything)
{
    QList<qint64> running;
    for (const qint64 number : runsToAsk(everything, at))
        if (!m_runs.at(number).ended())
            running << number;
    for (const QList<qint64>& part : chunks(running, kRunsPerList)) {
        // The end and status only; the rest of a run is known already.
        SqlDataSet query(m_db);
        query.setCommandText(QStringLiteral("select PROCESSO, FIM, STATUS from ITC_LOG_PROCESSO where PROCESSO in (%1) "
                                            "and FIM is not null order by PROCESSO")
                                 .arg(numberList(part)));
        query.open();
        query.readRows([&](const QVariant* values, int) {
            Followed& followed = m_runs.at(values[0].toLongLong());
            followed.info.end = dateTimeOf(values[1]);
            followed.info.status = codeOf(values[2]);
            followed.endSeen = at;
            update.ended << followed.info;
            return true;
        });
        query.close();
    }
}

namespace {

// The occurrence statement of a size, and the names of its parameters, built once.
struct OccurrenceStatement {
    QString text;
    QStringList runs, after, upTo;

    explicit OccurrenceStatement(int terms) : text(QLatin1String(kOccurrenceColumns) + QStringLiteral(" where "))
    {
        for (int i = 0; i < terms; ++i) {
            if (i > 0)
                text += QStringLiteral(" or ");
            text += QStringLiteral("(PROCESSO = :p%1 and SEQUENCIA > :a%1 and SEQUENCIA <= :b%1)").arg(i);
            runs << QStringLiteral("p%1").arg(i);
            after << QStringLiteral("a%1").arg(i);
            upTo << QStringLiteral("b%1").arg(i);
        }
    }

    static const OccurrenceStatement& of(int terms)
    {
        static const std::vector<OccurrenceStatement> statements = [] {
            std::vector<OccurrenceStatement> all;
            for (const int size : kTermSizes)
                all.emplace_back(size);
            return all;
        }();
        for (std::size_t i = 0; i < std::size(kTermSizes); ++i)
            if (kTermSizes[i] == terms)
                return statements[i];
        return statements.back();
    }
};

struct Range {
    qint64 run;
    qint64 after;  // exclusive
    qint64 upTo;   // inclusive
};

// The sequences still wanted of a run: above the highest, and each block of missed numbers.
void rangesOf(qint64 run, qint64 highest, const std::map<qint64, qint64>& missing, QList<Range>& ranges)
{
    ranges.append({run, highest, kNoUpperBound});
    auto it = missing.begin();
    while (it != missing.end()) {
        const qint64 first = it->first;
        qint64 last = first;
        for (++it; it != missing.end() && it->first == last + 1; ++it)
            last = it->first;
        ranges.append({run, first - 1, last});
    }
}
}  // namespace

void LogFollower::readOccurrences(FollowUpdate& update, qint64 at, bool everything)
{
    QList<Range> ranges;
    for (const qint64 number : runsToAsk(everything, at)) {
        const Followed& followed = m_runs.at(number);
        rangesOf(number, followed.highestSequence, followed.missingSequences, ranges);
    }
    QList<Occurrence> rows;
    for (qsizetype begin = 0; begin < ranges.size();) {
        const qsizetype left = ranges.size() - begin;
        int terms = kMostTerms;
        for (const int size : kTermSizes)
            if (size >= left) {
                terms = size;
                break;
            }
        const OccurrenceStatement& statement = OccurrenceStatement::of(terms);
        SqlDataSet query(m_db);
        query.setCommandText(statement.text);
        for (int i = 0; i < terms; ++i) {
            // Unused terms ask for an empty range.
            const Range range = begin + i < ranges.size() ? ranges.at(begin + i) : Range{0, 1, 0};
            query.setParamInteger(statement.runs.at(i), range.run);
            query.setParamInteger(statement.after.at(i), range.after);
            query.setParamInteger(statement.upTo.at(i), range.upTo);
        }
        query.open();
        query.readRows([&](const QVariant* values, int) {
            rows << occurrenceOf(values);
            return true;
        });
        query.close();
        begin += terms;
    }

    // Above the highest: the new highest, and the numbers skipped on the way; inside a gap: found.
    std::sort(rows.begin(), rows.end(), [](const Occurrence& a, const Occurrence& b) {
        return a.run != b.run ? a.run < b.run : a.sequence < b.sequence;
    });
    QList<Occurrence> fresh;
    for (qsizetype i = 0; i < rows.size();) {
        const qint64 run = rows.at(i).run;
        Followed& followed = m_runs.at(run);
        QList<qint64> above;
        for (; i < rows.size() && rows.at(i).run == run; ++i) {
            const Occurrence& o = rows.at(i);
            if (o.sequence > followed.highestSequence)
                above << o.sequence;
            else if (followed.missingSequences.erase(o.sequence) == 0)
                continue;  // already reported
            fresh << o;
        }
        markMissing(followed.missingSequences, followed.highestSequence, above, at);
        if (!above.isEmpty())
            followed.highestSequence = above.last();
        followed.lastActivity = at;
    }
    std::sort(fresh.begin(), fresh.end(), earlier);
    for (const Occurrence& o : std::as_const(fresh))
        if (kindPasses(o.kind))
            update.occurrences << o;
}

void LogFollower::forget(qint64 at)
{
    const auto expired = [&](qint64 since) { return at - since > 1000LL * m_options.gapSeconds; };
    std::erase_if(m_missingRuns, [&](const auto& entry) { return expired(entry.second); });
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        std::erase_if(it->second.missingSequences, [&](const auto& entry) { return expired(entry.second); });
        // A run closed a while ago has had the time its late rows need.
        if (it->second.ended() && expired(it->second.endSeen) && it->second.missingSequences.empty())
            it = m_runs.erase(it);
        else
            ++it;
    }
}

FollowUpdate LogFollower::poll()
{
    if (const FileAtPath state = m_file.check(); state != FileAtPath::Same)
        throw LogFileLost(m_file.path(), state);
    const qint64 at = now();
    const bool everything = m_polls % m_options.dormantEvery == 0;
    // Work on copies: a read that fails leaves the follower as it was.
    const auto savedRuns = m_runs;
    const auto savedMissing = m_missingRuns;
    const qint64 savedHighest = m_highestRun;
    FollowUpdate update;
    try {
        findNewRuns(update, at);
        checkEnds(update, at, everything);
        if (m_options.occurrences)
            readOccurrences(update, at, everything);
    } catch (...) {
        m_runs = savedRuns;
        m_missingRuns = savedMissing;
        m_highestRun = savedHighest;
        throw;
    }
    forget(at);
    ++m_polls;
    return update;
}

QStringList LogFollower::pollStatements() const
{
    QStringList statements;
    statements << QLatin1String(kRunColumns) +
                      QStringLiteral(" where PROCESSO > %1 order by PROCESSO").arg(m_highestRun);
    QList<qint64> followed;
    for (const auto& [number, run] : m_runs)
        followed << number;
    if (!followed.isEmpty())
        statements << QStringLiteral("select PROCESSO, FIM, STATUS from ITC_LOG_PROCESSO where PROCESSO in (%1) "
                                     "and FIM is not null order by PROCESSO")
                          .arg(numberList(followed));
    QList<Range> ranges;
    for (const auto& [number, run] : m_runs)
        rangesOf(number, run.highestSequence, run.missingSequences, ranges);
    if (!ranges.isEmpty()) {
        QString text = QLatin1String(kOccurrenceColumns) + QStringLiteral(" where ");
        for (qsizetype i = 0; i < ranges.size(); ++i)
            text += (i > 0 ? QStringLiteral(" or ") : QString()) +
                    QStringLiteral("(PROCESSO = %1 and SEQUENCIA > %2 and SEQUENCIA <= %3)")
                        .arg(ranges.at(i).run)
                        .arg(ranges.at(i).after)
                        .arg(ranges.at(i).upTo);
        statements << text;
    }
    return statements;
}

}  // namespace Sentinela::Follow
