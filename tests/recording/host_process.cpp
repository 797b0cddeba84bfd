// A host program for the tests that need several host processes: it loads libSentinela.so with
// dlopen, as the integration hosts do, and records on a log database given on its command line.
//
//   sentinela_test_host register <kind> <database> <count>
//       prints "ready", waits for a line on its input, then registers <count> runs with the same
//       texts as every other process, writes one occurrence into each and prints each number.
//   sentinela_test_host statements <kind> <database>
//       registers a run, prints "ready <run>" and writes statement records of five pieces,
//       each after a plain occurrence, until it is killed.
//   sentinela_test_host occurrences <kind> <database> <run> <threads> <count>
//       prints "ready", waits for a line on its input, then writes <count> occurrences into run
//       <run> from each of <threads> threads (a connection each); prints a line for every call
//       that set the last error.
//   sentinela_test_host holdlock <sqlite file>
//       takes SQLite's write lock, prints "held" and keeps it until its input ends.
//   sentinela_test_host failures <sqlite file> <count> return|exit|dlclose
//       writes <count> occurrences into a log without tables (each one fails), prints "done",
//       and ends: returning from main, with std::exit, or (dlclose) unloading the library,
//       printing "unloaded" and waiting for a line on its input before it returns.
//
// <kind> is sqlite, firebird or postgresql; the servers are the ones the SENTINELA_FB_* and
// SENTINELA_PG_* variables name. Exit status 0 when everything it was asked to do worked.

#include "sentinela.h"

#include "TestDatabases.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Library {
    decltype(&::IncluiProcesso) IncluiProcesso = nullptr;
    decltype(&::GravaOcorrenciaLog) GravaOcorrenciaLog = nullptr;
    decltype(&::GravaSQLLog) GravaSQLLog = nullptr;
    decltype(&::SentinelaUltimoErro) SentinelaUltimoErro = nullptr;
    decltype(&::SentinelaAlocaTextoLongo) SentinelaAlocaTextoLongo = nullptr;
    decltype(&::SentinelaLiberaTextoLongo) SentinelaLiberaTextoLongo = nullptr;

    bool load()
    {
        void* handle = dlopen(SENTINELA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        const auto resolve = [handle](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            return fn != nullptr;
        };
        return resolve(IncluiProcesso, "IncluiProcesso") && resolve(GravaOcorrenciaLog, "GravaOcorrenciaLog") &&
               resolve(GravaSQLLog, "GravaSQLLog") && resolve(SentinelaUltimoErro, "SentinelaUltimoErro") &&
               resolve(SentinelaAlocaTextoLongo, "SentinelaAlocaTextoLongo") &&
               resolve(SentinelaLiberaTextoLongo, "SentinelaLiberaTextoLongo");
    }
};

Library lib;

struct Text {
    std::u16string value;
    explicit Text(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

QSqlDatabase openLog(const QString& kind, const QString& database, const QString& name = QStringLiteral("host"))
{
    if (kind == QLatin1String("firebird"))
        return Sentinela::Test::FirebirdServer::open(database, name);
    if (kind == QLatin1String("postgresql"))
        return Sentinela::Test::PostgresServer::open(database, name);
    return Sentinela::Test::openSqlite(database, name, false);
}

void say(const std::string& line)
{
    std::cout << line << std::endl;  // flushed: the test reads it at once
}

int registerRuns(QSqlDatabase& db, int count)
{
    SentinelaConexao* conexao = reinterpret_cast<SentinelaConexao*>(&db);
    say("ready");
    std::string go;
    std::getline(std::cin, go);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t run = lib.IncluiProcesso(conexao, Text(QStringLiteral("CENTRAL.EXE")),
                                               Text(QStringLiteral("Filial Sul")), Text(QStringLiteral("Importação")));
        if (run < 0) {
            ++failures;
            say("-1 " + QString::fromUtf16(lib.SentinelaUltimoErro()).toStdString());
            continue;
        }
        int32_t sequencia = 1;
        lib.GravaOcorrenciaLog(conexao, run, &sequencia, Text(QStringLiteral("processo %1 #%2").arg(getpid()).arg(i)),
                               Text(QStringLiteral("N")), Text(QStringLiteral("S")), Text(QStringLiteral("N")));
        say(std::to_string(run));
    }
    return failures == 0 ? 0 : 1;
}

// Every statement is five pieces long and says its own length, so that a reader can tell a
// whole one from one cut short.
int writeStatements(QSqlDatabase& db)
{
    SentinelaConexao* conexao = reinterpret_cast<SentinelaConexao*>(&db);
    const int32_t run = lib.IncluiProcesso(conexao, Text(QStringLiteral("CENTRAL.EXE")), Text(QStringLiteral("cfg")),
                                           Text(QStringLiteral("comandos")));
    if (run < 0)
        return 1;
    say("ready " + std::to_string(run));
    constexpr int kLength = 4 * 3990 + 1000;
    int32_t sequencia = 1;
    for (int i = 0;; ++i) {
        QString statement = QStringLiteral("-- comando %1 de %2 caracteres\n").arg(i).arg(kLength);
        statement += QString(kLength - statement.size(), QLatin1Char('x'));
        char16_t* longText = lib.SentinelaAlocaTextoLongo(reinterpret_cast<const char16_t*>(statement.utf16()),
                                                          int32_t(statement.size()));
        // A plain occurrence between statement records, as hosts write them.
        lib.GravaOcorrenciaLog(conexao, run, &sequencia, Text(QStringLiteral("antes do comando %1").arg(i)),
                               Text(QStringLiteral("N")), Text(QStringLiteral("S")), Text(QStringLiteral("N")));
        lib.GravaSQLLog(conexao, run, &sequencia, Text(QStringLiteral("Comando")), longText, 1);
        lib.SentinelaLiberaTextoLongo(longText);
    }
}

int writeOccurrences(const QString& kind, const QString& database, int32_t run, int threads, int count)
{
    say("ready");
    std::string go;
    std::getline(std::cin, go);
    std::atomic<int> failures{0};
    std::mutex output;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&, t] {
            const QString name = QStringLiteral("host-%1").arg(t);
            {
                QSqlDatabase db = openLog(kind, database, name);
                SentinelaConexao* conexao = reinterpret_cast<SentinelaConexao*>(&db);
                int32_t sequencia = 1;
                for (int i = 0; i < count; ++i) {
                    lib.GravaOcorrenciaLog(conexao, run, &sequencia,
                                           Text(QStringLiteral("processo %1 linha %2 #%3").arg(getpid()).arg(t).arg(i)),
                                           Text(QStringLiteral("N")), Text(QStringLiteral("S")),
                                           Text(QStringLiteral("N")));
                    const QString error = QString::fromUtf16(lib.SentinelaUltimoErro());
                    if (!error.isEmpty()) {
                        ++failures;
                        const std::lock_guard<std::mutex> lock(output);
                        say("erro " + error.toStdString());
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    for (auto& writer : writers)
        writer.join();
    return failures == 0 ? 0 : 1;
}

int holdWriteLock(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return 1;
    say("held");
    std::string line;
    std::getline(std::cin, line);
    query.exec(QStringLiteral("ROLLBACK"));
    return 0;
}

// Every call fails the same way (the log has no tables): the trace file gets the first one and
// a count of the others.
void writeFailingOccurrences(QSqlDatabase& db, int count)
{
    SentinelaConexao* conexao = reinterpret_cast<SentinelaConexao*>(&db);
    int32_t sequencia = 1;
    for (int i = 0; i < count; ++i)
        lib.GravaOcorrenciaLog(conexao, 1, &sequencia, Text(QStringLiteral("perdida %1").arg(i)), Text(QStringLiteral("N")),
                               Text(QStringLiteral("S")), Text(QStringLiteral("N")));
}

int recordFailures(QSqlDatabase& db, int count, const QString& end)
{
    if (end != QLatin1String("dlclose")) {
        writeFailingOccurrences(db, count);
        say("done");
        if (end == QLatin1String("exit"))
            std::exit(0);
        return 0;
    }
    // The library's per-thread data keeps it loaded until the threads that called it have
    // ended: the calls run on a thread of their own, on a connection of its own.
    const QString database = db.databaseName();
    std::thread worker([&database, count] {
        {
            QSqlDatabase own = Sentinela::Test::openSqlite(database, QStringLiteral("worker"), false);
            writeFailingOccurrences(own, count);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("worker"));
    });
    worker.join();
    say("done");
    // The handle load() took and this one: both released, the library is unloaded.
    void* handle = dlopen(SENTINELA_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!handle || dlclose(handle) != 0 || dlclose(handle) != 0)
        return 1;
    if (void* still = dlopen(SENTINELA_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        say("still loaded");
        return 1;
    }
    say("unloaded");
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || !lib.load()) {
        std::fprintf(stderr, "uso: %s register|statements|holdlock|failures ... (%s)\n", argv[0], dlerror());
        return 2;
    }
    const QString mode = args.at(1);
    if (mode == QLatin1String("occurrences"))
        return writeOccurrences(args.at(2), args.value(3), args.value(4).toInt(), args.value(5).toInt(),
                                args.value(6).toInt());
    int status = 2;
    {
        const bool sqliteOnly = mode == QLatin1String("holdlock") || mode == QLatin1String("failures");
        QSqlDatabase db = sqliteOnly ? openLog(QStringLiteral("sqlite"), args.at(2)) : openLog(args.at(2), args.value(3));
        if (!db.isOpen()) {
            std::fprintf(stderr, "open: %s\n", qPrintable(db.lastError().text()));
            return 2;
        }
        if (mode == QLatin1String("register"))
            status = registerRuns(db, args.value(4).toInt());
        else if (mode == QLatin1String("statements"))
            status = writeStatements(db);
        else if (mode == QLatin1String("holdlock"))
            status = holdWriteLock(db);
        else if (mode == QLatin1String("failures"))
            status = recordFailures(db, args.value(3).toInt(), args.value(4));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("host"));
    return status;
}
