#pragma once
// The arguments of one subcommand of `sentinela`: its options ("--name value", "--name=value",
// flags without a value) and its positional arguments, checked against the subcommand's
// description. Every mistake is a UsageError whose one-line text (Portuguese) the command prints
// before it exits with status 2. The help text of a subcommand is built from the same
// description, so that what --help says and what the parser accepts cannot drift apart.
//
// Plain values, no Qt event loop: any thread may use it.

#include <QDateTime>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>

#include "Error.h"

#include <utility>

namespace Sentinela::Cli {

// A wrong command line. The text names the mistake in one line, without the program's name.
class UsageError : public Error {
public:
    using Error::Error;
};

struct OptionSyntax {
    OptionSyntax(QString name, QString valueName, QString help, bool repeatable = false, QString shortName = {})
        : name(std::move(name)), valueName(std::move(valueName)), help(std::move(help)), repeatable(repeatable),
          shortName(std::move(shortName))
    {
    }

    QString name;        // without the leading "--"
    QString valueName;   // empty: a flag without a value
    QString help;        // one line
    bool repeatable = false;
    QString shortName;   // "o" for -o; empty: none
};

struct CommandSyntax {
    QString name;                // "purge"
    QString arguments;           // positional part of the usage line: "LOG"
    QString summary;             // one line for the command's list
    QString description;         // paragraphs shown by --help after the usage line
    QList<OptionSyntax> options;
    int minPositional = 0;
    int maxPositional = 0;
};

class ParsedArguments {
public:
    QStringList positional;

    bool has(const QString& option) const { return m_values.contains(option); }
    // The value of an option given once (the last one when given more than once).
    QString value(const QString& option, const QString& fallback = {}) const;
    // Every value of a repeatable option, in the order given.
    QStringList values(const QString& option) const;

    void add(const QString& option, const QString& value);

private:
    QMultiHash<QString, QString> m_values;
    QList<QPair<QString, QString>> m_ordered;
};

// Parses the arguments that follow the subcommand's name. "--help"/"-h" are not options of the
// syntax: the caller checks wantsHelp() first. Throws UsageError.
ParsedArguments parseArguments(const CommandSyntax& syntax, const QStringList& arguments);
bool wantsHelp(const QStringList& arguments);

// The text printed by "sentinela <command> --help".
QString helpText(const CommandSyntax& syntax);

// Values of options, checked; each throws UsageError naming the option.
int positiveInteger(const ParsedArguments& args, const QString& option, int fallback, int maximum = 1000000000);
// "AAAA-MM-DD", "AAAA-MM-DD HH:MM[:SS]", "DD/MM/AAAA" or "DD/MM/AAAA HH:MM[:SS]", local time.
// A date alone means the start of that day, or its last second when endOfDay is set.
QDateTime dateTimeValue(const QString& text, const QString& option, bool endOfDay = false);

}  // namespace Sentinela::Cli
