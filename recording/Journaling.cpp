#include "Journaling.h"

#include "ONDFuncoes.h"
#include "TraceFile.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QRandomGenerator>

#include <mutex>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Journaling)
};

}  // namespace

namespace Sentinela::Journaling {

namespace {

struct ProvisionalRun {
    Spool::Registration registration;
    std::optional<qint32> real;
};

struct Registry {
    std::mutex mutex;
    QHash<QString, QHash<qint32, ProvisionalRun>> byDatabase;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

}  // namespace

std::optional<Spool::Journal> journalOf(const QSqlDatabase& db)
{
    // Every recording call asks: the database's identity (an SQLite file's canonical path, say)
    // is worked out once per connection and thread, and the journal looked up by it.
    struct Known {
        const QSqlDriver* driver = nullptr;
        QPointer<QSqlDriver> alive;
        QString databaseName;
        QString hostName;
        int port = 0;
        QString identity;
    };
    thread_local Known last;
    const QSqlDriver* driver = db.driver();
    if (!driver || last.driver != driver || last.alive.isNull() || last.port != db.port() ||
        last.databaseName != db.databaseName() || last.hostName != db.hostName()) {
        last.driver = driver;
        last.alive = const_cast<QSqlDriver*>(driver);
        last.databaseName = db.databaseName();
        last.hostName = db.hostName();
        last.port = db.port();
        last.identity = Spool::databaseIdentity(db);
    }
    return Spool::Journal::forDatabase(last.identity);
}

bool unavailable(const std::exception& error) noexcept
{
    const auto* failure = dynamic_cast<const Db::DbError*>(&error);
    if (!failure)
        return false;
    switch (failure->kind()) {
    case Db::DbError::Kind::LinkLost:
    case Db::DbError::Kind::Busy:
    case Db::DbError::Kind::Storage:
        return true;
    case Db::DbError::Kind::Failure:
    case Db::DbError::Kind::KeyConflict:
        break;
    }
    return false;
}

qint32 provisionalRun(const QString& databaseIdentity, Spool::Registration& registration)
{
    Registry& known = registry();
    const std::lock_guard<std::mutex> lock(known.mutex);
    QHash<qint32, ProvisionalRun>& runs = known.byDatabase[databaseIdentity];
    // Drawn at random from the top range, so that host processes sharing the journal do not
    // meet (about one chance in 134 million for two registrations of an outage); never one this
    // process handed out already.
    qint32 number = 0;
    do
        number = kFirstProvisionalRun + qint32(QRandomGenerator::global()->bounded(quint32(0x7fffffff - kFirstProvisionalRun)));
    while (runs.contains(number));
    registration.provisionalRun = number;
    runs.insert(number, ProvisionalRun{registration, std::nullopt});
    return number;
}

std::optional<qint32> realRun(const QString& databaseIdentity, qint32 provisional,
                              const std::function<std::optional<qint32>(const Spool::Registration&)>& find)
{
    Registry& known = registry();
    std::optional<Spool::Registration> registration;
    {
        const std::lock_guard<std::mutex> lock(known.mutex);
        const auto database = known.byDatabase.constFind(databaseIdentity);
        if (database == known.byDatabase.cend())
            return std::nullopt;
        const auto run = database->constFind(provisional);
        if (run == database->cend())
            return std::nullopt;
        if (run->real)
            return run->real;
        registration = run->registration;
    }
    const std::optional<qint32> found = find(*registration);  // the log, outside the lock
    if (found)
        settled(databaseIdentity, provisional, *found);
    return found;
}

void settled(const QString& databaseIdentity, qint32 provisional, qint32 real)
{
    Registry& known = registry();
    const std::lock_guard<std::mutex> lock(known.mutex);
    auto database = known.byDatabase.find(databaseIdentity);
    if (database == known.byDatabase.end())
        return;
    auto run = database->find(provisional);
    if (run != database->end())
        run->real = real;
}

Drain drain(QSqlDatabase& db, Spool::Journal& journal, int sliceMs)
{
    try {
        {
            // The host's transaction is the host's: the journal is not written inside it.
            const Db::Work probe(db, Db::Work::Scope::Statement);
            if (probe.inHostTransaction())
                return Drain::HostTransaction;
        }
        // The first entry of a replay may be in the log already (the replay before this one
        // wrote it and died), and so may an entry whose writer lost the link after sending it.
        bool first = true;
        const Spool::ReplayResult result = journal.replay(
            [&](const Spool::Entry& entry, bool mayBeInLog) {
                const bool mayBeThere = first || mayBeInLog;
                first = false;
                try {
                    writeJournalEntry(db, journal, entry, mayBeThere);
                    return true;
                } catch (const std::exception& error) {
                    if (unavailable(error))
                        return false;  // the log is gone again: the entry waits
                    // Refused for good (no table, a value the column cannot take): kept in the
                    // trace file rather than blocking every record after it.
                    GravaFalha(db, Texto::tr("Diário local: %1 do processo %2 descartado")
                                       .arg(Spool::kindName(entry))
                                       .arg(Spool::runOf(entry)),
                               errorMessage(error));
                    return true;
                }
            },
            QDeadlineTimer(sliceMs));
        if (!result.error.isEmpty() || result.damaged > 0)
            GravaFalha(db, Texto::tr("Diário local %1").arg(journal.path()),
                       result.error.isEmpty()
                           ? Texto::tr("%1 registro(s) ilegível(is) no diário, descartado(s)").arg(result.damaged)
                           : result.error);
        return result.empty ? Drain::Empty : Drain::Pending;
    } catch (...) {
        return Drain::Pending;  // the log cannot be opened: still out
    }
}

}  // namespace Sentinela::Journaling
