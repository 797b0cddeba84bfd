// sentinela-demo: the project's command-line tool.
//   sentinela-demo ddl <sqlite|firebird|sqlserver|oracle|informix>   prints the log tables' DDL
//   sentinela-demo apply sqlite <file.db>
//   sentinela-demo apply firebird <host/port:path> <user> <password>
//                                   creates the log tables in that database
//   sentinela-demo demo <file.db>   creates the log tables in an SQLite file (when missing),
//                                   records sample runs through the library's exports and
//                                   prints the log.
//   sentinela-demo monitor <file.db> [screenshot.png]
//                                   the same, then opens the live monitor on that log through
//                                   ONDAbreMenu. Without a display the monitor is drawn
//                                   off screen and saved as a picture instead.

#include "sentinela.h"

#include "LogTablesDdl.h"

#include "ConfiguracaoMonitor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <string>

namespace {

// One buffered stream over stdout for the whole program, built on first use. Its buffer is
// separate from stderr's, so text that must appear at a known moment is flushed by hand, as
// printLog and the picture step of monitor do; whatever remains is written when the static is
// destroyed at exit.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Owns a UTF-16 copy of a QString for the exports that take const char16_t*. A temporary Text
// lives until the end of the full expression, so its pointer holds for the whole call it is passed
// to and must not be kept after it. An empty or null QString gives a pointer to a terminator, not
// a null pointer.
struct Text {
    std::u16string value;
    explicit Text(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

// Needs no database: the statements are written as text. The semicolon is added here because the
// list holds bare statements, which applyDdl executes one by one without it.
int printDdl(const QString& kindName)
{
    Sentinela::LogDatabaseKind kind;
    // kind has no value until the lookup succeeds, so it is read only after this test.
    if (!Sentinela::logDatabaseKindFromName(kindName, &kind)) {
        std::fprintf(stderr, "unknown database kind: %s\n", qPrintable(kindName));
        return 2;
    }
    for (const QString& statement : Sentinela::logTablesDdl(kind))
        out() << statement << ";\n";
    return 0;
}

// Returns 0 on success, 1 when the database refuses something and 2 for wrong arguments, which are
// checked before any connection is made.
int applyDdl(const QStringList& args)
{
    Sentinela::LogDatabaseKind kind;
    // The order of the tests matters: the size protects args[2] and args[3], and kind is compared
    // only once the name has filled it. Firebird needs six entries, the program's name included:
    // "apply firebird host:path user" makes five and gets the usage text.
    if (args.size() < 4 || !Sentinela::logDatabaseKindFromName(args[2], &kind) ||
        (kind != Sentinela::LogDatabaseKind::SQLite && kind != Sentinela::LogDatabaseKind::Firebird) ||
        (kind == Sentinela::LogDatabaseKind::Firebird && args.size() < 6)) {
        std::fprintf(stderr, "usage: sentinela-demo apply sqlite <file.db>\n"
                             "       sentinela-demo apply firebird <host/port:path> <user> <password>\n");
        return 2;
    }
    // The result is carried out of the block instead of returned from inside it, because the
    // connection handle and its queries must be destroyed before removeDatabase; Qt warns that a
    // connection is still in use otherwise.
    int result = 0;
    {
        const bool firebird = kind == Sentinela::LogDatabaseKind::Firebird;
        QSqlDatabase db = QSqlDatabase::addDatabase(firebird ? QStringLiteral("QIBASE") : QStringLiteral("QSQLITE"),
                                                    QStringLiteral("apply"));
        db.setDatabaseName(args[3]);
        if (firebird) {
            db.setUserName(args[4]);
            db.setPassword(args[5]);
            // Makes the client exchange text with the server as UTF-8. Like the name and the
            // password, it is read by open() and has to be set before it.
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        }
        if (!db.open()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[3]), qPrintable(db.lastError().text()));
            result = 1;
        } else {
            // One statement per exec, in the order of the list. The first failure ends the loop,
            // so no later statement runs against tables that may be missing.
            for (const QString& statement : Sentinela::logTablesDdl(kind)) {
                QSqlQuery query(db);
                if (!query.exec(statement)) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(query.lastError().text()));
                    result = 1;
                    break;
                }
            }
            if (result == 0)
                out() << "Tabelas do log criadas em " << args[3] << "\n";
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("apply"));
    return result;
}

// The presence of one table stands for the whole set, so a file that already has a log is left as
// it is and gains more runs. The name is compared without regard to case. Returns false once a
// statement has failed and been printed.
bool ensureTables(QSqlDatabase& db)
{
    if (db.tables().contains(QStringLiteral("ITC_LOG_PROCESSO"), Qt::CaseInsensitive))
        return true;
    for (const QString& statement : Sentinela::logTablesDdl(Sentinela::LogDatabaseKind::SQLite)) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(query.lastError().text()));
            return false;
        }
    }
    return true;
}

// Expects an open connection whose log tables exist, which demo secures through ensureTables.
// Nothing is returned: a failure the library reports goes to stderr, and the next run is still
// recorded.
void recordSampleRuns(QSqlDatabase& db)
{
    // The C interface takes the connection as an opaque pointer, which here is the address of the
    // caller's QSqlDatabase. No object is made, so db must stay alive and open through all the
    // calls below.
    auto* conexao = reinterpret_cast<SentinelaConexao*>(&db);
    // Asked once after each run's calls. An empty text counts as no error.
    const auto check = [] {
        const QString error = QString::fromUtf16(SentinelaUltimoErro());
        if (!error.isEmpty())
            std::fprintf(stderr, "erro: %s\n", qPrintable(error));
    };

    // A run that completes.
    int32_t run = IncluiProcesso(conexao, Text(u"CENTRAL.EXE"_qs), Text(u"Filial Centro"_qs),
                                 Text(u"Importação de pedidos"_qs));
    // Starts again at 1 for each run, as occurrences are ordered by SEQUENCIA within their
    // PROCESSO. The calls that receive its address can change it, so the same variable goes
    // through the whole run; GravaXMLLog receives it by value and leaves it as it was.
    int32_t sequencia = 1;
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Iniciando processamento"_qs), Text(u"N"_qs), Text(u"S"_qs),
                       Text(u"N"_qs));
    const QString statement = u"select PEDIDO, CLIENTE from PEDIDOS where SITUACAO = 'A'"_qs;
    // The length is counted in UTF-16 units, not in bytes. The buffer comes from the library's
    // allocator and has to go back through SentinelaLiberaTextoLongo, after GravaSQLLog has used
    // it; free or delete would not match.
    char16_t* longText = SentinelaAlocaTextoLongo(reinterpret_cast<const char16_t*>(statement.utf16()),
                                                  int32_t(statement.size()));
    GravaSQLLog(conexao, run, &sequencia, Text(u"Pedidos em aberto"_qs), longText, 1);
    SentinelaLiberaTextoLongo(longText);
    GravaXMLLog(conexao, run, sequencia, Text(u"S"_qs), Text(QString()),
                Text(u"<pedido numero=\"7\"><cliente>Açaí &amp; Cia</cliente></pedido>"_qs), 1);
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"3 pedidos importados"_qs), Text(u"N"_qs), Text(u"E"_qs),
                       Text(u"N"_qs));
    EncerraProcesso(conexao, run, Text(u"C"_qs));
    check();

    // A run that meets an error: closed with C, stored as E.
    run = IncluiProcesso(conexao, Text(u"CENTRAL.EXE"_qs), Text(u"Filial Sul"_qs), Text(u"Exportação de notas"_qs));
    sequencia = 1;
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Iniciando processamento"_qs), Text(u"N"_qs), Text(u"S"_qs),
                       Text(u"N"_qs));
    GravaExcecaoLog(conexao, run, &sequencia, Text(u"Nota 1234 recusada pelo destino"_qs));
    EncerraProcesso(conexao, run, Text(u"C"_qs));
    check();

    // A run still in progress.
    run = IncluiProcesso(conexao, Text(u"AGENDADOR.EXE"_qs), Text(u"Padrão"_qs), Text(u"Sincronização de estoque"_qs));
    sequencia = 1;
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Iniciando processamento"_qs), Text(u"N"_qs), Text(u"S"_qs),
                       Text(u"N"_qs));
    // No EncerraProcesso follows, which is what leaves this run open. Every further demo on the
    // same file adds another run of this kind.
    GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Lendo 120 itens"_qs), Text(u"N"_qs), Text(u"E"_qs), Text(u"S"_qs));
    check();
}

// Reads the tables with plain SQL instead of the library's calls, so it shows what was really
// stored.
void printLog(QSqlDatabase& db)
{
    QSqlQuery runs(db);
    runs.exec(QStringLiteral("select PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, INICIO, FIM, STATUS "
                             "from ITC_LOG_PROCESSO order by PROCESSO"));
    while (runs.next()) {
        // All the values go into a single arg call, which replaces the markers in one pass. With
        // chained calls, a description holding "%2" would be taken for a marker and filled with
        // the next value. A null FIM is printed as a dash.
        out() << QStringLiteral("Processo %1  %2 / %3 / %4  início %5  fim %6  status %7\n")
                     .arg(runs.value(0).toString(), runs.value(1).toString(), runs.value(2).toString(),
                          runs.value(3).toString(), runs.value(4).toString(),
                          runs.value(5).isNull() ? QStringLiteral("-") : runs.value(5).toString(),
                          runs.value(6).toString());
        // A second query on the same connection while the outer one is still being stepped; SQLite
        // allows this. It is made anew for each run, with that run's number bound to it.
        QSqlQuery occurrences(db);
        occurrences.prepare(QStringLiteral("select SEQUENCIA, TIPO, ENTRADA_SAIDA, DETALHADO, DESCRICAO "
                                           "from ITC_LOG_OCORRENCIA where PROCESSO = :p order by SEQUENCIA"));
        occurrences.bindValue(QStringLiteral(":p"), runs.value(0));
        occurrences.exec();
        while (occurrences.next())
            out() << QStringLiteral("    %1 [%2 %3 %4] %5\n")
                         .arg(occurrences.value(0).toString(), occurrences.value(1).toString(),
                              occurrences.value(2).toString(), occurrences.value(3).toString(),
                              occurrences.value(4).toString());
    }
    out().flush();
}

// Each call adds three runs to the file. With print false only the recording is done, which is
// what monitor needs, since its window shows the log. The connection is gone by the time this
// returns, so the monitor can open its own on the same file.
int demo(const QString& path, bool print = true)
{
    // The same scope rule as in applyDdl: db must be destroyed before the named connection is
    // removed.
    int result = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        db.setDatabaseName(path);
        // SQLite creates a missing file on opening, so a new path ends up as a new log once
        // ensureTables has run.
        if (!db.open()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(db.lastError().text()));
            result = 1;
        } else if (!ensureTables(db)) {
            result = 1;
        } else {
            recordSampleRuns(db);
            if (print) {
                out() << "Log de execução em " << path << ":\n";
                printLog(db);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    return result;
}

// The monitor reads its connection from the configuration document beside the program: point
// it at the SQLite log, keeping the user's interval and detail setting when a document exists.
bool configureMonitor(const QString& databasePath)
{
    const QString path = Sentinela::caminhoConfiguracaoMonitor();
    QDir().mkpath(QFileInfo(path).absolutePath());
    Sentinela::ConfiguracaoMonitor values;
    // Counts only when no document could be read: an existing one replaces values as a whole, its
    // interval included.
    values.intervalo = 5;
    try {
        if (QFileInfo::exists(path))
            if (const auto existing = Sentinela::leConfiguracaoMonitor(path))
                values = *existing;
    } catch (const std::exception&) {
        // An unreadable document is replaced by a fresh one.
    }
    // Set after the reading, so that these fields win over the document's while the others are
    // kept.
    values.Tipo = QStringLiteral("SQLite");
    // Made absolute so that the stored path doesn't depend on the directory a later program starts
    // in: log.db given in /work is written as /work/log.db.
    values.DataBase = QFileInfo(databasePath).absoluteFilePath();
    values.campoDetalheEncontrado = true;
    try {
        Sentinela::gravaConfiguracaoMonitor(path, values);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), error.what());
        return false;
    }
    return true;
}

// The order is fixed: the log must hold its runs and the document must name it before the window
// opens, because ONDAbreMenu takes no path. Both steps print their own failures, so only the exit
// code is left to give.
int monitor(const QString& databasePath, const QString& screenshot)
{
    if (demo(databasePath, false) != 0 || !configureMonitor(databasePath))
        return 1;
    // Declared outside the branch so that it is still alive while ONDAbreMenu runs; a timer local
    // to the branch would be destroyed before it could fire.
    QTimer grab;
    // Asks for the platform in use, so an offscreen choice made by the user through
    // QT_QPA_PLATFORM is treated like the one main makes.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // No display: draw the monitor once it has refreshed, save it, and close it.
        grab.setSingleShot(true);
        QObject::connect(&grab, &QTimer::timeout, [&] {
            // The window is made inside the library, so it is reached as the application's active
            // modal widget.
            if (QWidget* window = QApplication::activeModalWidget()) {
                // The off-screen display is small; give the window the size of a desktop.
                window->showNormal();
                window->resize(1280, 720);
                // Lets the resize and the layout it causes be handled first; otherwise the picture
                // could show the old geometry.
                QApplication::processEvents();
                window->grab().save(screenshot);
                out() << "Monitor desenhado fora da tela e salvo em " << screenshot << "\n";
                out().flush();
                // Nobody is there to close an off-screen window; closing it is what lets
                // ONDAbreMenu return and the program end.
                window->close();
            }
        });
        // Started before the call below, whose event loop is the one that fires it, 2.5 seconds
        // later.
        grab.start(2500);
    }
    ONDAbreMenu();
    const QString error = QString::fromUtf16(SentinelaUltimoErro());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "erro: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

}  // namespace

// The command is looked at in the raw argv because it decides which application object to build:
// the monitor needs widgets, while the other commands run under QCoreApplication and need no
// display. Exit codes are 0 for success, 1 for a failure and 2 for wrong usage.
int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "monitor") == 0) {
        const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        if (!hasDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            std::fprintf(stderr, "Sem display: o monitor será desenhado fora da tela e salvo como imagem.\n");
            // The platform is chosen when QApplication is constructed, so the variable must be set
            // before that. A value the user has set is left alone.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QApplication app(argc, argv);
        const QStringList args = app.arguments();
        return monitor(args.size() >= 3 ? args[2] : QStringLiteral("sentinela-demo.db"),
                       args.size() >= 4 ? args[3] : QStringLiteral("monitor.png"));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // ddl without a kind falls through to the usage text below, apply checks its own arguments,
    // and demo has a default file name.
    if (args.size() >= 3 && args[1] == QLatin1String("ddl"))
        return printDdl(args[2]);
    if (args.size() >= 2 && args[1] == QLatin1String("apply"))
        return applyDdl(args);
    if (args.size() >= 2 && args[1] == QLatin1String("demo"))
        return demo(args.size() >= 3 ? args[2] : QStringLiteral("sentinela-demo.db"));
    std::fprintf(stderr,
                 "usage: sentinela-demo ddl <sqlite|firebird|sqlserver|oracle|informix>\n"
                 "       sentinela-demo apply sqlite <file.db>\n"
                 "       sentinela-demo apply firebird <host/port:path> <user> <password>\n"
                 "       sentinela-demo demo [file.db]\n"
                 "       sentinela-demo monitor [file.db] [screenshot.png]\n");
    return 2;
}
