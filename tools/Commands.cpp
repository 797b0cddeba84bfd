/*
 * Carries a whole command line through to an exit status. runCommand first removes the language
 * option, since the messages that follow depend on it, then answers help requests, finds the
 * command in the fixed list and parses its arguments. The command then runs in this process,
 * through a runner supplied by the caller, or by replacing the process with sentinela-host.
 * Failures caught on the way become one message on err() and status 1 or 2.
 */
#include "Commands.h"

#include "Terminal.h"

#include "DbAccess.h"
#include "Idioma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

const QList<Command>& commands()
{
    // Built on the first call and kept until the program ends, so the strings inside stay as they
    // were created then. runCommand therefore sets up the language before it reaches this list.
    // The order here is the order in the main help.
    static const QList<Command> all{ddlCommand(), applyCommand(), sampleCommand(), monitorCommand(), purgeCommand(), tailCommand(),
                                    exportCommand(), journalCommand()};
    return all;
}

// The pointer refers into the static list, so it stays valid and the caller must not delete it.
// The match is exact, including case; an unknown name gives nullptr.
const Command* findCommand(const QString& name)
{
    for (const Command& command : commands())
        if (command.syntax.name == name)
            return &command;
    return nullptr;
}

QString logNamingHelp()
{
    return Texto::tr(
        "O LOG se escreve:\n"
        "  sqlite:CAMINHO                                    um arquivo SQLite (um CAMINHO sem prefixo também)\n"
        "  firebird://[USUÁRIO[:SENHA]@]SERVIDOR[:PORTA]/BANCO\n"
        "                                                    BANCO como o servidor o conhece: um apelido, ou um\n"
        "                                                    caminho absoluto depois de uma segunda barra\n"
        "                                                    (firebird://SYSDBA@127.0.0.1:3050//var/log/log.fdb)\n"
        "  postgresql://[USUÁRIO[:SENHA]@]SERVIDOR[:PORTA]/BANCO\n"
        "Não escreva a senha no nome: qualquer usuário da máquina lê a linha de comando. Sem senha no\n"
        "nome, vale a variável de ambiente SENTINELA_SENHA; sem ela, num terminal, a senha é perguntada.\n"
        "O usuário padrão é o de SENTINELA_USUARIO, senão SYSDBA (Firebird) ou postgres (PostgreSQL).\n");
}

QString mainHelp()
{
    QString text = Texto::tr("Uso: sentinela COMANDO [argumentos] [opções]\n"
                             "\n"
                             "O log de execução dos processos de integração, pela linha de comando.\n"
                             "\n"
                             "Comandos:\n");
    // A first pass finds the longest name so the summaries line up: with a longest name of 7
    // letters, each summary starts after 2 + 9 characters.
    qsizetype width = 0;
    for (const Command& command : commands())
        width = std::max(width, command.syntax.name.size());
    for (const Command& command : commands())
        text += QStringLiteral("  ") + command.syntax.name.leftJustified(width + 2) + command.syntax.summary +
                QLatin1Char('\n');
    text += Texto::tr("\n'sentinela COMANDO --help' explica cada comando.\n\n") + logNamingHelp() +
            Texto::tr("\nIdioma: --lang pt (português) ou --lang en (English), com qualquer comando; sem ela, o do\n"
                      "sistema (LANG=en_US.UTF-8: English).\n") +
            Texto::tr("\nSaída: 0 feito; 1 o trabalho falhou (o motivo vai para a saída de erro); 2 linha de "
                      "comando errada.\n");
    return text;
}

// Looks beside the running executable, so neither PATH nor the current directory matters.
// applicationDirPath() needs an existing QCoreApplication.
QString hostProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sentinela-host"));
}

namespace {

// Hands the command line over to sentinela-host, which takes this process's place (its output,
// its exit status and the signals it gets are the command's). Returns only when it could not be
// started.
int runInHostProgram(const QStringList& arguments)
{
    const QString program = hostProgramPath();
    // Owns the bytes that argv points to, so it must outlive the execv call.
    std::vector<std::string> texts;
    texts.push_back(QFile::encodeName(program).toStdString());
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit().toStdString());
    // Filled only after texts is complete: a growing vector moves its strings, and pointers taken
    // earlier could dangle.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    // A successful execv discards this process's memory, including output still waiting in the
    // stdio buffers.
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(argv.front(), argv.data());
    // Saved at once, because the calls that build the message may change errno.
    const int error = errno;
    err(Texto::tr("sentinela %1: não foi possível executar %2: %3\n")
            .arg(arguments.first(), program, QString::fromLocal8Bit(std::strerror(error))));
    return 1;
}

}  // namespace

namespace {

// Takes --lang IDIOMA (or --lang=IDIOMA) out of the arguments, wherever it stands: the language
// of the texts is no option of a command. Returns its value; given tells whether it was there.
QString takeLanguage(QStringList& arguments, bool& given)
{
    QString language;
    given = false;
    // i advances only when nothing was removed, since a removal moves the next argument into the
    // same place. {"--lang", "en", "purge"} becomes {"purge"}. If the option appears more than
    // once, the last value wins. A "--" does not stop the search.
    for (qsizetype i = 0; i < arguments.size();) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--lang")) {
            given = true;
            language = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
            // The value is copied before this removal shifts the list. When "--lang" is the last
            // argument, only 1 element remains to remove and language stays empty; given still
            // reports that the option was there.
            arguments.remove(i, std::min<qsizetype>(2, arguments.size() - i));
        } else if (argument.startsWith(QLatin1String("--lang="))) {
            given = true;
            language = argument.mid(7);
            arguments.remove(i);
        } else {
            ++i;
        }
    }
    return language;
}

}  // namespace

int runCommand(const QStringList& commandLine, const QHash<QString, Runner>& hostRunners)
{
    // A working copy: commandLine keeps its language option, because runInHostProgram passes the
    // full original line on and the new process has to see it.
    QStringList arguments = commandLine;
    bool languageGiven = false;
    const QString language = takeLanguage(arguments, languageGiven);
    // Stands before the first Texto::tr of this function and is a named object so that it lives
    // until the return.
    const Traducao traducao(idiomaEscolhido(language));
    if (languageGiven && !idiomaDoNome(language)) {
        err(Texto::tr("sentinela: a opção --lang espera pt (português) ou en (English), não '%1'\n").arg(language));
        return 2;
    }
    if (arguments.isEmpty()) {
        err(Texto::tr("sentinela: falta o comando (veja 'sentinela --help')\n"));
        return 2;
    }
    const QString& name = arguments.first();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        // "help purge" prints the same as "purge --help". With an unknown name after "help", the
        // general help follows, still with status 0.
        if (name == QLatin1String("help") && arguments.size() > 1) {
            if (const Command* command = findCommand(arguments.at(1))) {
                out(helpText(command->syntax));
                return 0;
            }
        }
        out(mainHelp());
        return 0;
    }
    const Command* command = findCommand(name);
    if (!command) {
        err(Texto::tr("sentinela: comando desconhecido: %1 (veja 'sentinela --help')\n").arg(name));
        return 2;
    }
    const QStringList rest = arguments.mid(1);
    // Asked before parsing, so that help works even when required arguments are absent.
    if (wantsHelp(rest)) {
        out(helpText(command->syntax));
        return 0;
    }
    const QString prefix = QStringLiteral("sentinela %1: ").arg(name);
    // C++ takes the first handler that matches, so the specific types must stay ahead of
    // std::exception; std::bad_alloc, for one, derives from it.
    try {
        // Parsed here even for a command bound for sentinela-host, so a usage mistake ends with
        // status 2 before that program is started.
        const ParsedArguments parsed = parseArguments(command->syntax, rest);
        if (!command->hostProgram)
            return command->run(parsed);
        // A runner registered under this name keeps the command in the current process; without
        // one, the process is replaced and control returns only if that failed.
        const auto runner = hostRunners.constFind(name);
        if (runner == hostRunners.cend())
            return runInHostProgram(commandLine);
        return runner.value()(parsed);
    } catch (const UsageError& error) {
        err(prefix + error.message() + Texto::tr(" (veja 'sentinela %1 --help')\n").arg(name));
        return 2;
    } catch (const Db::DbError& error) {
        // One line: drivers report some failures over several.
        err(prefix + error.message().simplified() + QLatin1Char('\n'));
        return 1;
    } catch (const std::bad_alloc&) {
        err(prefix + Texto::tr("memória insuficiente\n"));
        return 1;
    } catch (const std::exception& error) {
        err(prefix + errorMessage(error) + QLatin1Char('\n'));
        return 1;
    }
}

}  // namespace Sentinela::Cli
