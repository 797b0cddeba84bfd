// sentinela sample LOG, sentinela monitor [LOG]: the commands that record through the library's
// exports and open its windows. Their syntax and help are the terminal program's; the host
// program (tools/host/) runs them.

#include "Commands.h"

#include <QCoreApplication>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

// A command of the host program: the syntax is known here, the runner there.
Command hostCommand(const CommandSyntax& syntax, bool needsWidgets)
{
    Command command{syntax, nullptr};
    command.hostProgram = true;
    command.needsWidgets = needsWidgets;
    return command;
}

}  // namespace

Command sampleCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("sample");
    syntax.arguments = QStringLiteral("LOG");
    syntax.summary = Texto::tr("grava execuções de exemplo no LOG pelas funções da biblioteca, como um host");
    syntax.description =
        Texto::tr("Três execuções: uma concluída (com um comando SQL e um XML), uma com erro e uma ainda em "
                  "andamento. As tabelas são criadas quando faltam (um arquivo SQLite, quando não existe).\n\n") +
        logNamingHelp();
    syntax.options = {
        {QStringLiteral("repeat"), QStringLiteral("N"), Texto::tr("grava as três execuções N vezes (padrão 1)")},
        {QStringLiteral("interval"), QStringLiteral("MS"),
         Texto::tr("espera MS milissegundos entre uma gravação e a seguinte, como um host trabalhando")},
        {QStringLiteral("quiet"), QString(), Texto::tr("não mostra o log gravado")},
    };
    syntax.minPositional = syntax.maxPositional = 1;
    return hostCommand(syntax, false);
}

Command monitorCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("monitor");
    syntax.arguments = QStringLiteral("[LOG]");
    syntax.summary = Texto::tr("grava execuções de exemplo e abre o monitor ao vivo sobre o LOG");
    syntax.description =
        Texto::tr("O monitor lê sua conexão do documento Configuracoes/ConfigSentinela.monitor ao lado do "
                  "programa: o comando o aponta para o LOG (SQLite ou Firebird), mantendo o intervalo e o "
                  "detalhe já escolhidos. Sem LOG, sqlite:sentinela.db. Sem display, o monitor é desenhado "
                  "fora da tela e salvo como imagem.\n\n") +
        logNamingHelp();
    syntax.options = {
        {QStringLiteral("screenshot"), Texto::tr("ARQUIVO.png"),
         Texto::tr("onde salvar a imagem quando não há display (padrão monitor.png)")},
        {QStringLiteral("no-sample"), QString(), Texto::tr("abre o monitor sem gravar execuções de exemplo")},
    };
    syntax.minPositional = 0;
    syntax.maxPositional = 1;
    return hostCommand(syntax, true);
}

}  // namespace Sentinela::Cli
