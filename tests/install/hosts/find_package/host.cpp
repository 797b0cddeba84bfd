// host LOG_FILE DESCRIPTION: records one run on the SQLite log through sentinela::Run, then opens
// the search window on it through the library (the windows' library is loaded on that call),
// closes it as soon as it shows, and prints its title, the window call's last error and the
// loaded library's version.
#include <sentinela.hpp>

#include <QApplication>
#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
        QString shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                shown = window->windowTitle();
                window->close();
            }
        });
        closer.start(50);
        AbreConsulta(reinterpret_cast<SentinelaConexao*>(&db), u"CPP_HOST", nullptr, nullptr, nullptr, nullptr);
        const QString error = QString::fromUtf16(SentinelaUltimoErro());
        std::printf("janela: %s\n", shown.toUtf8().constData());
        std::printf("erro: %s\n", error.toUtf8().constData());
        std::printf("versao: %s %s\n", SENTINELA_VERSAO, QString::fromUtf16(SentinelaVersao()).toUtf8().constData());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("host"));
    return 0;
}
