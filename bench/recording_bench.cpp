// Occurrences per second through GravaOcorrenciaLog, against the same max+INSERT done directly
// with Qt on the same connection, and against a bare prepared insert. SQLite file database,
// inside one host transaction and in autocommit.

#include "sentinela.h"

#include "LogTablesDdl.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Text {
    std::u16string value;
    explicit Text(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

const QString kMessage = QStringLiteral("Pedido 12345 integrado com sucesso no destino (200 bytes de texto típico "
                                        "de uma ocorrência do log de execução da integração)");

// A fresh SQLite log per benchmark run, with one registered run.
class Log {
public:
    explicit Log(const char* name) : m_name(QString::fromLatin1(name))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_dir.filePath(m_name + QStringLiteral(".db")));
        db.open();
        for (const QString& statement : Sentinela::logTablesDdl(Sentinela::LogDatabaseKind::SQLite))
            QSqlQuery(db).exec(statement);
        m_db = db;
        m_run = IncluiProcesso(conexao(), Text(u"BENCH"_qs), Text(u"cfg"_qs), Text(m_name));
    }
    ~Log()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase& db() { return m_db; }
    SentinelaConexao* conexao() { return reinterpret_cast<SentinelaConexao*>(&m_db); }
    int run() const { return m_run; }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QSqlDatabase m_db;
    int m_run = 0;
};

// The writer's insert, as a host would prepare it once and run it with the same values.
QSqlQuery preparedInsert(const QSqlDatabase& db)
{
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, DETALHADO) "
        "VALUES (:PROCESSO, :SEQUENCIA, :EXECUCAO, :DESCRICAO, :TIPO, :ENTRADA_SAIDA, :DETALHADO)"));
    return insert;
}

void insertOccurrence(QSqlQuery& insert, int run, int sequencia)
{
    insert.bindValue(QStringLiteral(":PROCESSO"), run);
    insert.bindValue(QStringLiteral(":SEQUENCIA"), sequencia);
    insert.bindValue(QStringLiteral(":EXECUCAO"), QDateTime::currentDateTime());
    insert.bindValue(QStringLiteral(":DESCRICAO"), kMessage);
    insert.bindValue(QStringLiteral(":TIPO"), QStringLiteral("N"));
    insert.bindValue(QStringLiteral(":ENTRADA_SAIDA"), QStringLiteral("S"));
    insert.bindValue(QStringLiteral(":DETALHADO"), QStringLiteral("N"));
    insert.exec();
}

void writer(benchmark::State& state, bool inTransaction)
{
    Log log(inTransaction ? "writer_tx" : "writer_auto");
    if (inTransaction)
        log.db().transaction();
    int32_t sequencia = 1;
    const Text message(kMessage), n(u"N"_qs), s(u"S"_qs);
    for (auto _ : state)
        GravaOcorrenciaLog(log.conexao(), log.run(), &sequencia, message, n, s, n);
    if (inTransaction)
        log.db().commit();
    state.SetItemsProcessed(state.iterations());
}

// What a host would write by hand: the same two statements, prepared once.
void directMaxInsert(benchmark::State& state, bool inTransaction)
{
    Log log(inTransaction ? "direct_tx" : "direct_auto");
    if (inTransaction)
        log.db().transaction();
    QSqlQuery max(log.db());
    max.prepare(QStringLiteral(" Select coalesce(max(SEQUENCIA),0) SEQUENCIA    from ITC_LOG_OCORRENCIA  where PROCESSO = ") +
                QString::number(log.run()));
    QSqlQuery insert = preparedInsert(log.db());
    int sequencia = 1;
    for (auto _ : state) {
        max.exec();
        if (max.next() && max.value(0).toInt() >= sequencia)
            sequencia = max.value(0).toInt() + 1;
        max.finish();
        insertOccurrence(insert, log.run(), sequencia);
        ++sequencia;
    }
    if (inTransaction)
        log.db().commit();
    state.SetItemsProcessed(state.iterations());
}

void bareInsert(benchmark::State& state, bool inTransaction)
{
    Log log(inTransaction ? "bare_tx" : "bare_auto");
    if (inTransaction)
        log.db().transaction();
    QSqlQuery insert = preparedInsert(log.db());
    int sequencia = 1;
    for (auto _ : state) {
        insertOccurrence(insert, log.run(), sequencia++);
    }
    if (inTransaction)
        log.db().commit();
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Every benchmark writes the same number of rows into a fresh log, so that table and file sizes
// (and SQLite's cache spills) are alike between a benchmark and its baseline.
constexpr benchmark::IterationCount kInTransaction = 50000;
constexpr benchmark::IterationCount kAutocommit = 2000;
BENCHMARK_CAPTURE(writer, transaction, true)->Iterations(kInTransaction);
BENCHMARK_CAPTURE(directMaxInsert, transaction, true)->Iterations(kInTransaction);
BENCHMARK_CAPTURE(bareInsert, transaction, true)->Iterations(kInTransaction);
BENCHMARK_CAPTURE(writer, autocommit, false)->Iterations(kAutocommit);
BENCHMARK_CAPTURE(directMaxInsert, autocommit, false)->Iterations(kAutocommit);
BENCHMARK_CAPTURE(bareInsert, autocommit, false)->Iterations(kAutocommit);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SentinelaBench::RatioReporter reporter({
        {"writer/transaction", "directMaxInsert/transaction"},
        {"writer/transaction", "bareInsert/transaction"},
        {"directMaxInsert/transaction", "bareInsert/transaction"},
        {"writer/autocommit", "directMaxInsert/autocommit"},
        {"writer/autocommit", "bareInsert/autocommit"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
