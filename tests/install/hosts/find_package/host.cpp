// host LOG_FILE DESCRIPTION: records one run on the SQLite log through sentinela::Run, then
// asks for the monitor (this console program has no windows: the windows' library must still be
// found and loaded, and say so), and prints the loaded library's version.
#include <sentinela.hpp>

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("host"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (!db.open())
            return 3;
        try {
            sentinela::Run run(db, QStringLiteral("CPP_HOST"), QStringLiteral("exemplo"), QString::fromLocal8Bit(argv[2]));
            run.executa([&](sentinela::Run& r) { r.ocorrencia(QString::fromLocal8Bit(argv[2])); });
        } catch (const sentinela::Error& error) {
            std::fprintf(stderr, "host: %s\n", error.what());
            return 1;
        }
        ONDAbreMenu();
        std::printf("janelas: %s\n", QString::fromUtf16(SentinelaUltimoErro()).toUtf8().constData());
        std::printf("versao: %s %s\n", SENTINELA_VERSAO, QString::fromUtf16(SentinelaVersao()).toUtf8().constData());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("host"));
    return 0;
}
