// A host process for the tests: records occurrences through the library's C interface, one
// after another, until a stop file appears (or a count is reached), as an integration host does
// while `sentinela purge` or `sentinela tail` runs beside it.
//
//   log_host KIND DATABASE [--run N] [--stop-file PATH] [--count N] [--pause-ms N] [--transaction]
//            [--close] [--kind CODE]
//
// KIND is sqlite, firebird or postgresql (the servers the test script started). Without --run
// it registers a new run. --transaction wraps every occurrence in a transaction of the host's
// own. --close closes the run at the end. It prints "pronto <run>" once the first occurrence is
// written, and at the end "gravadas <n> pior <ms>": the number written and the slowest call.
// Exit status 1 when the library reported an error.

#include "TestDatabases.h"
#include "sentinela.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>

#include <cstdio>
#include <string>

namespace {

struct Text {
    std::u16string value;
    explicit Text(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

QString lastError()
{
    return QString::fromUtf16(SentinelaUltimoErro());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: log_host KIND DATABASE [opções]\n");
        return 2;
    }
    const QString kind = args.at(1);
    const QString database = args.at(2);
    const auto option = [&](const char* name) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i > 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const bool inTransaction = args.contains(QStringLiteral("--transaction"));
    const QString stopFile = option("--stop-file");
    const int count = option("--count").isEmpty() ? 1000000 : option("--count").toInt();
    const int pauseMs = option("--pause-ms").toInt();
    const QString code = option("--kind").isEmpty() ? QStringLiteral("N") : option("--kind");

    int status = 0;
    {
        QSqlDatabase db;
        if (kind == QLatin1String("firebird"))
            db = Sentinela::Test::FirebirdServer::open(database, QStringLiteral("host"));
        else if (kind == QLatin1String("postgresql"))
            db = Sentinela::Test::PostgresServer::open(database, QStringLiteral("host"));
        else
            db = Sentinela::Test::openSqlite(database, QStringLiteral("host"), false);
        if (!db.isOpen())
            return 1;
        auto* conexao = reinterpret_cast<SentinelaConexao*>(&db);
        int32_t run = option("--run").toInt();
        if (run <= 0)
            run = IncluiProcesso(conexao, Text(QStringLiteral("HOST.EXE")), Text(QStringLiteral("Teste")),
                                 Text(QStringLiteral("Gravação contínua")));
        if (run <= 0) {
            std::fprintf(stderr, "IncluiProcesso: %s\n", qPrintable(lastError()));
            return 1;
        }
        int32_t sequencia = 1;
        int written = 0;
        qint64 worstNs = 0;
        QElapsedTimer call;
        while (written < count && (stopFile.isEmpty() || !QFileInfo::exists(stopFile))) {
            call.start();
            if (inTransaction && !db.transaction()) {
                std::fprintf(stderr, "transaction: falhou\n");
                status = 1;
                break;
            }
            GravaOcorrenciaLog(conexao, run, &sequencia, Text(QStringLiteral("ocorrência %1 do host").arg(written + 1)),
                               Text(code), Text(QStringLiteral("S")), Text(QStringLiteral("N")));
            QString error = lastError();
            if (inTransaction && !db.commit())
                error = QStringLiteral("commit falhou");
            worstNs = std::max(worstNs, call.nsecsElapsed());
            if (!error.isEmpty()) {
                std::fprintf(stderr, "GravaOcorrenciaLog: %s\n", qPrintable(error));
                status = 1;
                break;
            }
            if (code == QLatin1String("S") || code == QLatin1String("X"))
                ++sequencia;  // the writers of those kinds advance the counter themselves
            ++written;
            if (written == 1) {
                std::printf("pronto %d\n", run);
                std::fflush(stdout);
            }
            if (pauseMs > 0)
                QThread::msleep(pauseMs);
        }
        if (args.contains(QStringLiteral("--close")))
            EncerraProcesso(conexao, run, Text(QStringLiteral("C")));
        std::printf("gravadas %d pior %.1f\n", written, worstNs / 1e6);
        std::fflush(stdout);
    }
    Sentinela::Test::dropConnection(QStringLiteral("host"));
    return status;
}
