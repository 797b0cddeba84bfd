#pragma once
// FilterParser: reads the filter text of a client dataset into conditions, and tells whether
// a cell's value meets one of them.
//
// The language: conditions "FIELD op literal" joined by "and" (in any case of its letters),
// with blanks anywhere between the parts ("TIPO = 'Erro' and DETALHADO = 'N'").
//   FIELD    a letter A to Z (either case) or "_", then letters, digits or "_"; it is taken as
//            written, and the dataset looks it up.
//   op       =, <>, <, <=, > or >=.
//   literal  a number (an optional sign, digits and a decimal point: 57, -3, 2.5, .5) or a text
//            in single quotes, a quote inside it doubled ('D''Ávila').
// A text that is empty or holds only blanks has no condition. Nothing else is taken: no "or",
// "not" or parentheses, no field on the right side, no "is null".
//
// Matching: a null value meets no condition. A text literal compares with the value's text,
// letter by letter, case counting. A number literal compares with whole-number values exactly
// and with other values as a real; a text value is read as a number (blanks around it are
// allowed). A value that is not a number (a text of letters, a date, a real that is not a
// number) meets no condition on a number, "<>" included.
//
// Errors: parse throws DbError "Filtro inválido (<reason>, posição <n>): <text>" (in the user's
// language), where n counts from 1 and is the first character that is wrong, or one past the end
// when the text stops too soon.
//
// Threads: any thread; no state.

#include <QString>
#include <QVariant>

#include <vector>

namespace Sentinela::Db {

class FilterParser {
public:
    struct Condition {
        enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
        QString fieldName;
        Op op = Op::Equal;
        bool isText = false;
        QString text;            // the literal, with its doubled quotes made single
        bool isInteger = false;  // a number literal that is a whole number within 64 bits
        qlonglong integer = 0;
        double number = 0;  // every number literal, also the whole ones

        // Whether a cell's value meets the condition.
        bool matches(const QVariant& value) const;
    };

    FilterParser() = delete;

    // The conditions of a filter text, in the order written; none for a blank text.
    // Throws DbError for a text outside the language.
    static std::vector<Condition> parse(const QString& text);
};

}  // namespace Sentinela::Db
