/*
 * Turns a subcommand's argument list into checked values and formats its help from the same
 * CommandSyntax. parseArguments walks the list once, storing options through ParsedArguments::add
 * and the rest in positional, then checks how many positionals there are. A caller runs wantsHelp
 * first, because parseArguments has no built-in knowledge of the help flags. positiveInteger and
 * dateTimeValue do the later conversion of text to typed values, so a badly formed number or date
 * passes the parser and fails only when a command asks for it. Failures travel as UsageError.
 */
#include "CommandLine.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>

#include <algorithm>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    // Gives Texto a static tr() whose translation context is the quoted name. Translations are
    // looked up by context and source text, so changing either loses the match and the Portuguese
    // text appears.
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

// Searches from the back, so the latest entry wins: after add("x", "1") and add("x", "2") it
// returns "2". A flag is stored with an empty value, so asking for one that was given returns that
// empty text, not the fallback; use has() for flags.
QString ParsedArguments::value(const QString& option, const QString& fallback) const
{
    const auto it = std::find_if(m_ordered.crbegin(), m_ordered.crend(),
                                 [&](const QPair<QString, QString>& entry) { return entry.first == option; });
    return it == m_ordered.crend() ? fallback : it->second;
}

QStringList ParsedArguments::values(const QString& option) const
{
    QStringList result;
    for (const auto& [name, value] : m_ordered)
        if (name == option)
            result << value;
    return result;
}

// Both containers must receive each entry: has() looks only in the hash, while value() and
// values() read only the list, which keeps the order of the command line.
void ParsedArguments::add(const QString& option, const QString& value)
{
    m_values.insert(option, value);
    m_ordered.append({option, value});
}

bool wantsHelp(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // Words after "--" are positional, so a "--help" there is data and does not ask for help.
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return true;
    }
    return false;
}

ParsedArguments parseArguments(const CommandSyntax& syntax, const QStringList& arguments)
{
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" counts as positional, as does an empty argument. Once optionsEnded is set,
        // even "--name" lands here.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            parsed.positional << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name;
        if (!argument.startsWith(QLatin1String("--"))) {
            // The whole argument must equal the short form, so "-o=x" and "-ox" do not match a
            // short name "o" and are reported as unknown. A match is replaced by the long name,
            // which lets the checks below treat both spellings as one option.
            const auto shortOption = std::find_if(syntax.options.cbegin(), syntax.options.cend(), [&](const OptionSyntax& o) {
                return !o.shortName.isEmpty() && argument == QLatin1Char('-') + o.shortName;
            });
            if (shortOption == syntax.options.cend())
                throw UsageError(Texto::tr("opção desconhecida: %1").arg(argument));
            name = shortOption->name;
        } else {
            name = argument.mid(2);
        }
        QString value;
        bool hasInlineValue = false;
        // Splits at the first "=" only: "--where=a=b" gives the name "where" and the value "a=b".
        // "--name=" counts as having a value, an empty one, so the next argument is not consumed.
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
            hasInlineValue = true;
        }
        const auto found = std::find_if(syntax.options.cbegin(), syntax.options.cend(),
                                          [&](const OptionSyntax& option) { return option.name == name; });
        if (found == syntax.options.cend())
            throw UsageError(Texto::tr("opção desconhecida: --%1").arg(name));
        if (found->valueName.isEmpty()) {
            if (hasInlineValue)
                throw UsageError(Texto::tr("a opção --%1 não leva valor").arg(name));
        } else if (!hasInlineValue) {
            // The following argument is taken as it stands, even if it starts with "-" or is "--";
            // advancing i keeps the loop from reading it again as an option.
            if (i + 1 >= arguments.size())
                throw UsageError(Texto::tr("falta o valor da opção --%1 (%2)").arg(name, found->valueName));
            value = arguments.at(++i);
        }
        // Must come before add(), which would make has() true for the first occurrence too.
        if (!found->repeatable && parsed.has(name))
            throw UsageError(Texto::tr("a opção --%1 foi dada mais de uma vez").arg(name));
        parsed.add(name, value);
    }
    if (parsed.positional.size() < syntax.minPositional)
        throw UsageError(syntax.minPositional == 1 && syntax.arguments.startsWith(QLatin1String("LOG"))
                             ? Texto::tr("falta o LOG")
                             : Texto::tr("faltam argumentos: %1").arg(syntax.arguments));
    // Positionals count from 0, so index maxPositional is the first one too many: with a maximum
    // of 1 and three given, the second is named.
    if (parsed.positional.size() > syntax.maxPositional)
        throw UsageError(Texto::tr("argumento a mais: %1").arg(parsed.positional.at(syntax.maxPositional)));
    return parsed;
}

namespace {
// Lines of prose wrapped at a terminal's width; indented lines (tables, examples) stay as written.
QString wrapped(const QString& text, qsizetype width = 96)
{
    QStringList result;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Empty lines also pass here, which preserves the blank lines between paragraphs.
        if (line.size() <= width || line.startsWith(QLatin1Char(' '))) {
            result << line;
            continue;
        }
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The 1 is the joining space: with 90 characters collected, a word of 5 still fits in
            // 96 and one of 6 starts a new line. A single word longer than the width stays whole
            // on its own line.
            if (!current.isEmpty() && current.size() + 1 + word.size() > width) {
                result << current;
                current.clear();
            }
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        result << current;
    }
    return result.join(QLatin1Char('\n'));
}
}  // namespace

QString helpText(const CommandSyntax& syntax)
{
    QString text = Texto::tr("Uso: sentinela %1").arg(syntax.name);
    if (!syntax.arguments.isEmpty())
        text += QLatin1Char(' ') + syntax.arguments;
    if (!syntax.options.isEmpty())
        text += Texto::tr(" [opções]");
    text += QStringLiteral("\n\n") + syntax.summary + QLatin1Char('\n');
    if (!syntax.description.isEmpty())
        text += QLatin1Char('\n') + wrapped(syntax.description.trimmed()) + QLatin1Char('\n');
    QList<QPair<QString, QString>> lines;
    for (const OptionSyntax& option : syntax.options) {
        QString left = (option.shortName.isEmpty() ? QString() : QLatin1Char('-') + option.shortName + QStringLiteral(", ")) +
                       QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty())
            left += QLatin1Char(' ') + option.valueName;
        lines.append({left, option.help + (option.repeatable ? Texto::tr(" (pode repetir)") : QString())});
    }
    // Added by hand because help is not among syntax.options; it also means the list is never
    // empty.
    lines.append({QStringLiteral("-h, --help"), Texto::tr("mostra esta ajuda")});
    // The widest left column sets the padding for all rows. If "-h, --help" (10 characters) is the
    // widest, each help text starts after 2 + 12 characters.
    qsizetype width = 0;
    for (const auto& line : lines)
        width = std::max(width, line.first.size());
    text += Texto::tr("\nOpções:\n");
    for (const auto& [left, help] : lines)
        text += QStringLiteral("  ") + left.leftJustified(width + 2) + help + QLatin1Char('\n');
    return text;
}

int positiveInteger(const ParsedArguments& args, const QString& option, int fallback, int maximum)
{
    if (!args.has(option))
        return fallback;
    const QString text = args.value(option);
    bool ok = false;
    // Parsed as 64 bits so that a number such as 3000000000 is still read correctly and then
    // refused by the range test. Since maximum is an int, what passes fits the cast below. The
    // fallback is returned without this test.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 1 || value > maximum)
        throw UsageError(Texto::tr("a opção --%1 espera um número inteiro de 1 a %2, não '%3'")
                             .arg(option)
                             .arg(maximum)
                             .arg(text));
    return int(value);
}

// Tries each date form alone, then with each time form and separator, and returns the first that
// fits. "05/03/2024 14:30" fails all the year-first forms, then matches "dd/MM/yyyy HH:mm".
// endOfDay affects only a bare date, which becomes 23:59:59.999; a time that was written is kept
// as given.
QDateTime dateTimeValue(const QString& text, const QString& option, bool endOfDay)
{
    const QString trimmed = text.trimmed();
    static const char* const dateForms[] = {"yyyy-MM-dd", "dd/MM/yyyy"};
    static const char* const timeForms[] = {"HH:mm:ss", "HH:mm"};
    for (const char* dateForm : dateForms) {
        const QDate date = QDate::fromString(trimmed, QLatin1String(dateForm));
        if (date.isValid())
            return endOfDay ? QDateTime(date, QTime(23, 59, 59, 999)) : QDateTime(date, QTime(0, 0));
        for (const char* timeForm : timeForms) {
            for (const char* separator : {" ", "T"}) {
                const QString form = QLatin1String(dateForm) + QLatin1String(separator) + QLatin1String(timeForm);
                const QDateTime moment = QDateTime::fromString(trimmed, form);
                if (moment.isValid())
                    return moment;
            }
        }
    }
    throw UsageError(Texto::tr("a opção --%1 espera uma data (AAAA-MM-DD ou DD/MM/AAAA, com hora HH:MM "
                               "opcional), não '%2'")
                         .arg(option, text));
}

}  // namespace Sentinela::Cli
