#include "FilterParser.h"

#include "CellValues.h"
#include "DbAccess.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QStringView>

#include <cmath>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Db::FilterParser)
};

}  // namespace

namespace Sentinela::Db {

namespace {

using Condition = FilterParser::Condition;

// Walks one filter text; lives for one parse.
class Reader {
public:
    explicit Reader(const QString& text) : m_text(text) {}

    std::vector<Condition> conditions()
    {
        std::vector<Condition> conditions;
        skipBlanks();
        if (atEnd())
            return conditions;
        for (;;) {
            conditions.push_back(condition());
            skipBlanks();
            if (atEnd())
                break;
            const qsizetype wordStart = m_pos;
            if (MaiusculasAscii(identifier()) != QLatin1String("AND"))
                fail(Texto::tr("esperado 'and'"), wordStart);
        }
        return conditions;
    }

private:
    Condition condition()
    {
        Condition c;
        skipBlanks();
        c.fieldName = identifier();
        if (c.fieldName.isEmpty())
            fail(Texto::tr("esperado um campo"));
        skipBlanks();
        c.op = op();
        skipBlanks();
        if (atEnd())
            fail(Texto::tr("esperado um valor"));
        if (peek() == QLatin1Char('\'')) {
            c.isText = true;
            c.text = textLiteral();
        } else {
            numberLiteral(c);
        }
        return c;
    }

    Condition::Op op()
    {
        using Op = Condition::Op;
        const auto take = [this](const char* token) {
            const QLatin1String t(token);
            if (QStringView(m_text).mid(m_pos).startsWith(t)) {
                m_pos += t.size();
                return true;
            }
            return false;
        };
        if (take("<>")) return Op::NotEqual;
        if (take("<=")) return Op::LessOrEqual;
        if (take(">=")) return Op::GreaterOrEqual;
        if (take("=")) return Op::Equal;
        if (take("<")) return Op::Less;
        if (take(">")) return Op::Greater;
        fail(Texto::tr("esperado um operador de comparação"));
    }

    QString identifier()
    {
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const QChar c = peek();
            const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (!(letter || (digit && m_pos > start)))
                break;
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    QString textLiteral()
    {
        ++m_pos;  // opening quote
        QString value;
        while (!atEnd()) {
            const QChar c = peek();
            ++m_pos;
            if (c == QLatin1Char('\'')) {
                if (!atEnd() && peek() == QLatin1Char('\'')) {
                    value += c;
                    ++m_pos;
                    continue;
                }
                return value;
            }
            value += c;
        }
        fail(Texto::tr("texto sem aspas de fechamento"));
    }

    void numberLiteral(Condition& c)
    {
        const qsizetype start = m_pos;
        if (!atEnd() && (peek() == QLatin1Char('-') || peek() == QLatin1Char('+')))
            ++m_pos;
        while (!atEnd() && (peek().isDigit() || peek() == QLatin1Char('.')))
            ++m_pos;
        const QString literal = m_text.mid(start, m_pos - start);
        bool ok = false;
        c.integer = literal.toLongLong(&ok);
        c.isInteger = ok;
        c.number = literal.toDouble(&ok);
        if (!ok)
            fail(Texto::tr("valor inválido"), start);
    }

    void skipBlanks()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return m_text.at(m_pos); }

    // The error names the first character that is wrong, counting from 1.
    [[noreturn]] void fail(const QString& reason) const { fail(reason, m_pos); }
    [[noreturn]] void fail(const QString& reason, qsizetype position) const
    {
        throw DbError(
            Texto::tr("Filtro inválido (%1, posição %2): %3").arg(reason).arg(position + 1).arg(m_text));
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

}  // namespace

bool FilterParser::Condition::matches(const QVariant& value) const
{
    if (value.isNull())
        return false;
    int order = 0;
    if (isText) {
        order = QString::compare(textOf(value), text, Qt::CaseSensitive);
    } else if (isInteger && isIntegral(value.typeId())) {
        order = threeWay(value.toLongLong(), integer);
    } else {
        bool ok = false;
        const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                               : value.toDouble(&ok);
        if (!ok || std::isnan(d))  // a real that is not a number orders nowhere
            return false;
        order = threeWay(d, number);
    }
    switch (op) {
    case Op::Equal: return order == 0;
    case Op::NotEqual: return order != 0;
    case Op::Less: return order < 0;
    case Op::LessOrEqual: return order <= 0;
    case Op::Greater: return order > 0;
    case Op::GreaterOrEqual: return order >= 0;
    }
    return false;
}

std::vector<FilterParser::Condition> FilterParser::parse(const QString& text)
{
    return Reader(text).conditions();
}

}  // namespace Sentinela::Db
