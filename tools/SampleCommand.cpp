// sentinela sample LOG - records sample runs through the library's exports, as a host does.

#include "SampleRuns.h"

#include "Commands.h"
#include "LogLocation.h"
#include "Terminal.h"

#include "DbAccess.h"

#include <QSqlQuery>

namespace Sentinela::Cli {

namespace {

void printRuns(QSqlDatabase& db, int firstRun)
{
    QSqlQuery runs(db);
    runs.prepare(QStringLiteral("select PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, INICIO, FIM, STATUS "
                                "from ITC_LOG_PROCESSO where PROCESSO >= :primeiro order by PROCESSO"));
    runs.bindValue(QStringLiteral(":primeiro"), firstRun);
    runs.exec();
    QString text;
    while (runs.next()) {
        text += QStringLiteral("Processo %1  %2 / %3 / %4  início %5  fim %6  status %7\n")
                    .arg(runs.value(0).toString(), runs.value(1).toString(), runs.value(2).toString(),
                         runs.value(3).toString(), runs.value(4).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                         runs.value(5).isNull() ? QStringLiteral("-")
                                                : runs.value(5).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                         runs.value(6).toString().trimmed());
        QSqlQuery occurrences(db);
        occurrences.prepare(QStringLiteral("select SEQUENCIA, TIPO, ENTRADA_SAIDA, DETALHADO, DESCRICAO "
                                           "from ITC_LOG_OCORRENCIA where PROCESSO = :p order by SEQUENCIA"));
        occurrences.bindValue(QStringLiteral(":p"), runs.value(0));
        occurrences.exec();
        while (occurrences.next())
            text += QStringLiteral("    %1 [%2 %3 %4] %5\n")
                        .arg(occurrences.value(0).toString(), occurrences.value(1).toString().trimmed(),
                             occurrences.value(2).toString().trimmed(), occurrences.value(3).toString().trimmed(),
                             occurrences.value(4).toString());
    }
    out(text);
}

int sample(const ParsedArguments& args)
{
    const LogLocation location = parseLogLocation(args.positional.at(0));
    const int repeat = positiveInteger(args, QStringLiteral("repeat"), 1);
    const int intervalMs = args.has(QStringLiteral("interval"))
                               ? positiveInteger(args, QStringLiteral("interval"), 0, 3600 * 1000)
                               : 0;
    const bool quiet = args.has(QStringLiteral("quiet"));
    LogConnection connection(location, LogConnection::Access::CreateIfMissing);
    ensureLogTables(connection);
    int firstRun = -1;
    for (int i = 0; i < repeat; ++i) {
        const int run = recordSampleRuns(connection.db(), intervalMs);
        if (firstRun < 0)
            firstRun = run;
    }
    if (!quiet && firstRun > 0) {
        out(QStringLiteral("Log de execução em %1:\n").arg(location.describe()));
        printRuns(connection.db(), firstRun);
    }
    return 0;
}

}  // namespace

Command sampleCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("sample");
    syntax.arguments = QStringLiteral("LOG");
    syntax.summary = QStringLiteral("grava execuções de exemplo no LOG pelas funções da biblioteca, como um host");
    syntax.description =
        QStringLiteral("Três execuções: uma concluída (com um comando SQL e um XML), uma com erro e uma ainda em "
                       "andamento. As tabelas são criadas quando faltam (um arquivo SQLite, quando não existe).\n\n") +
        logNamingHelp();
    syntax.options = {
        {QStringLiteral("repeat"), QStringLiteral("N"), QStringLiteral("grava as três execuções N vezes (padrão 1)")},
        {QStringLiteral("interval"), QStringLiteral("MS"),
         QStringLiteral("espera MS milissegundos entre uma gravação e a seguinte, como um host trabalhando")},
        {QStringLiteral("quiet"), QString(), QStringLiteral("não mostra o log gravado")},
    };
    syntax.minPositional = syntax.maxPositional = 1;
    return {syntax, sample};
}

}  // namespace Sentinela::Cli
