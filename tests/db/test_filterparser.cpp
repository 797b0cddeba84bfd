// The filter language of the client dataset on its own: what the parser reads out of a text,
// the exact error for a text outside the language, and how a condition meets a cell's value
// of each kind. Filtering rows through a dataset is tested with the dataset.

#include "DbAccess.h"
#include "FilterParser.h"

#include <QDateTime>
#include <QTest>

#include <limits>

using Sentinela::Db::DbError;
using Sentinela::Db::FilterParser;
using Condition = FilterParser::Condition;

namespace {

QString opText(Condition::Op op)
{
    switch (op) {
    case Condition::Op::Equal: return QStringLiteral("=");
    case Condition::Op::NotEqual: return QStringLiteral("<>");
    case Condition::Op::Less: return QStringLiteral("<");
    case Condition::Op::LessOrEqual: return QStringLiteral("<=");
    case Condition::Op::Greater: return QStringLiteral(">");
    case Condition::Op::GreaterOrEqual: return QStringLiteral(">=");
    }
    return QStringLiteral("?");
}

// "FIELD op int 57", "FIELD op real 2.5" or "FIELD op text [D'Ávila]", joined by " ; ".
QString describe(const std::vector<Condition>& conditions)
{
    QStringList parts;
    for (const Condition& c : conditions) {
        QString literal;
        if (c.isText)
            literal = QStringLiteral("text [%1]").arg(c.text);
        else if (c.isInteger)
            literal = QStringLiteral("int %1").arg(c.integer);
        else
            literal = QStringLiteral("real %1").arg(c.number, 0, 'g', 17);
        parts << c.fieldName + QLatin1Char(' ') + opText(c.op) + QLatin1Char(' ') + literal;
    }
    return parts.join(QStringLiteral(" ; "));
}

QString refusal(const QString& text)
{
    try {
        FilterParser::parse(text);
    } catch (const DbError& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

bool meets(const QString& filter, const QVariant& value)
{
    const std::vector<Condition> conditions = FilterParser::parse(filter);
    if (conditions.size() != 1)
        qFatal("one condition expected in %s", qPrintable(filter));
    return conditions.front().matches(value);
}

}  // namespace

class TestFilterParser : public QObject {
    Q_OBJECT

private slots:
    void accepts_data();
    void accepts();
    void refuses_data();
    void refuses();
    void everyCutIsTakenOrRefused();
    void conditionMeetsValue_data();
    void conditionMeetsValue();
    void nullMeetsNoCondition_data();
    void nullMeetsNoCondition();
};

void TestFilterParser::accepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("conditions");

    // Operators, also written against the field and the value: "<>" is one operator, not "<"
    // then ">", and "<=" is not "<" then a value "=...".
    QTest::newRow("=") << "A=1" << "A = int 1";
    QTest::newRow("<>") << "A<>1" << "A <> int 1";
    QTest::newRow("<") << "A<1" << "A < int 1";
    QTest::newRow("<=") << "A<=1" << "A <= int 1";
    QTest::newRow(">") << "A>1" << "A > int 1";
    QTest::newRow(">=") << "A>=1" << "A >= int 1";
    QTest::newRow("< before a negative number") << "A<-1" << "A < int -1";

    // Blanks of every kind, anywhere between the parts.
    QTest::newRow("tabs and line breaks") << "\tA\n=\r\n1\t and\nB <> 'x'  " << "A = int 1 ; B <> text [x]";
    QTest::newRow("no blank around a text") << "A='x'and B='y'" << "A = text [x] ; B = text [y]";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << " \t\r\n" << "";

    // Field names as written; "and" in any case.
    QTest::newRow("field name keeps its case") << "processo = 1" << "processo = int 1";
    QTest::newRow("underscore and digits") << "_COD2_X = 1" << "_COD2_X = int 1";
    QTest::newRow("field named like the keyword's start") << "ANDAR = 1" << "ANDAR = int 1";
    QTest::newRow("AND And aNd") << "A = 1 AND B = 2 And C = 3 aNd D = 4"
                                 << "A = int 1 ; B = int 2 ; C = int 3 ; D = int 4";

    // Texts: quotes doubled inside, blanks and the language's own words kept as they are.
    QTest::newRow("empty text") << "A = ''" << "A = text []";
    QTest::newRow("only a quote") << "A = ''''" << "A = text [']";
    QTest::newRow("quotes at both ends") << "A = '''x'''" << "A = text ['x']";
    QTest::newRow("two quotes inside") << "A = 'a''''b'" << "A = text [a''b]";
    QTest::newRow("blanks inside kept") << "A = '  a  '" << "A = text [  a  ]";
    QTest::newRow("and and operators inside") << "A = 'x'' and B = ''y' and C <> 1"
                                              << "A = text [x' and B = 'y] ; C <> int 1";
    QTest::newRow("accented letters inside") << "A = 'Ação'" << "A = text [Ação]";

    // Numbers: whole within 64 bits, everything else a real.
    QTest::newRow("signs") << "A = -3 and B = +3" << "A = int -3 ; B = int 3";
    QTest::newRow("leading zeros") << "A = 007" << "A = int 7";
    QTest::newRow("decimal point") << "A = 2.5 and B = .5 and C = 5." << "A = real 2.5 ; B = real 0.5 ; C = real 5";
    QTest::newRow("largest whole number") << "A = 9223372036854775807" << "A = int 9223372036854775807";
    QTest::newRow("smallest whole number") << "A = -9223372036854775808" << "A = int -9223372036854775808";
    QTest::newRow("beyond 64 bits") << "A = 9223372036854775808" << "A = real 9.2233720368547758e+18";
}

void TestFilterParser::accepts()
{
    QFETCH(QString, text);
    QFETCH(QString, conditions);
    const std::vector<Condition> parsed = FilterParser::parse(text);
    QCOMPARE(describe(parsed), conditions);
    // A whole number is also kept as a real, for values that are not whole numbers.
    for (const Condition& c : parsed)
        if (c.isInteger)
            QCOMPARE(c.number, double(c.integer));
}

void TestFilterParser::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    const auto row = [](const char* name, const QString& text, const char* reason, int position) {
        QTest::newRow(name) << text
                            << QStringLiteral("Filtro inválido (%1, posição %2): %3")
                                   .arg(QString::fromUtf8(reason))
                                   .arg(position)
                                   .arg(text);
    };

    // Texts that do not end.
    row("unterminated text", QStringLiteral("A = 'abc"), "texto sem aspas de fechamento", 9);
    row("ends on a doubled quote", QStringLiteral("A = 'D''"), "texto sem aspas de fechamento", 9);
    row("only an opening quote", QStringLiteral("A = '"), "texto sem aspas de fechamento", 6);

    // Operators the language does not have.
    row("!=", QStringLiteral("A != 1"), "esperado um operador de comparação", 3);
    row("like", QStringLiteral("A like 'x%'"), "esperado um operador de comparação", 3);
    row("==", QStringLiteral("A == 1"), "valor inválido", 4);
    row("=>", QStringLiteral("A => 1"), "valor inválido", 4);
    row("< >", QStringLiteral("A < > 1"), "valor inválido", 5);

    // "and" at either end, twice, or missing; "or".
    row("dangling and", QStringLiteral("A = 1 and"), "esperado um campo", 10);
    row("dangling and and blanks", QStringLiteral("A = 1 AND  "), "esperado um campo", 12);
    row("leading and", QStringLiteral("and A = 1"), "esperado um operador de comparação", 5);
    row("and twice", QStringLiteral("A = 1 and and B = 2"), "esperado um operador de comparação", 15);
    row("and only", QStringLiteral("and"), "esperado um operador de comparação", 4);
    row("or", QStringLiteral("A = 1 or B = 2"), "esperado 'and'", 7);
    row("no and between", QStringLiteral("A = 1 B = 2"), "esperado 'and'", 7);
    row("and glued to a field", QStringLiteral("A = 1 andB = 2"), "esperado 'and'", 7);
    row("a statement after", QStringLiteral("A = 'x'; delete from LOG"), "esperado 'and'", 8);

    // Empty or odd conditions.
    row("no field", QStringLiteral("= 1"), "esperado um campo", 1);
    row("field starts with a digit", QStringLiteral("1A = 1"), "esperado um campo", 1);
    row("field in quotes", QStringLiteral("'A' = 1"), "esperado um campo", 1);
    row("parentheses", QStringLiteral("(A = 1)"), "esperado um campo", 1);
    row("accented field name", QStringLiteral("AÇÃO = 1"), "esperado um operador de comparação", 2);
    row("no operator", QStringLiteral("A"), "esperado um operador de comparação", 2);
    row("no value", QStringLiteral("A ="), "esperado um valor", 4);
    row("no value, blanks", QStringLiteral("A =  "), "esperado um valor", 6);
    row("a NUL after the value", QStringLiteral("A = 1") + QChar(0), "esperado 'and'", 6);

    // Values that are not numbers.
    row("field as value", QStringLiteral("A = B"), "valor inválido", 5);
    row("sign only", QStringLiteral("A = -"), "valor inválido", 5);
    row("point only", QStringLiteral("A = ."), "valor inválido", 5);
    row("two points", QStringLiteral("A = 1.2.3"), "valor inválido", 5);
    row("two signs", QStringLiteral("A = +-1"), "valor inválido", 5);
    row("exponent", QStringLiteral("A = 1e5"), "esperado 'and'", 6);
    row("decimal comma", QStringLiteral("A = 1,5"), "esperado 'and'", 6);
    row("null", QStringLiteral("A = null"), "valor inválido", 5);
    row("is null", QStringLiteral("A is null"), "esperado um operador de comparação", 3);
}

void TestFilterParser::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(refusal(text), error);
}

void TestFilterParser::everyCutIsTakenOrRefused()
{
    // Every text a filter can stop at, or lose one character of, is either read or refused
    // with a DbError naming a position inside the text or just past it.
    const QStringList filters{QStringLiteral("A = 'D''Ávila' and B<>-2.5 AND C >= 57"),
                              QStringLiteral("\tX<'''' and Y<=.5 and Z>'a''b'")};
    for (const QString& filter : filters)
        for (qsizetype cut = 0; cut < filter.size(); ++cut)
            for (const QString& text : {filter.left(cut), filter.left(cut) + filter.mid(cut + 1)}) {
                const QString error = refusal(text);
                if (error == QLatin1String("(accepted)"))
                    continue;
                const qsizetype at = error.indexOf(QStringLiteral("posição "));
                QVERIFY2(at > 0, qPrintable(error));
                bool ok = false;
                const int position = error.mid(at + 8, error.indexOf(QLatin1Char(')'), at) - at - 8).toInt(&ok);
                QVERIFY2(ok && position >= 1 && position <= text.size() + 1, qPrintable(error));
            }
}

void TestFilterParser::conditionMeetsValue_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("meets");

    // Whole numbers compare exactly, also beyond a real's 53 bits.
    QTest::newRow("2^53 + 1 is not 2^53") << "V = 9007199254740993" << QVariant(qlonglong(9007199254740992)) << false;
    QTest::newRow("2^53 + 1 is itself") << "V = 9007199254740993" << QVariant(qlonglong(9007199254740993)) << true;
    QTest::newRow("largest whole number") << "V >= 9223372036854775807"
                                          << QVariant(std::numeric_limits<qlonglong>::max()) << true;
    QTest::newRow("small integer type") << "V = -2" << QVariant::fromValue(short(-2)) << true;
    QTest::newRow("true is 1") << "V = 1" << QVariant(true) << true;

    // Whole and real numbers meet as reals.
    QTest::newRow("whole literal, real value") << "V = 57" << QVariant(57.0) << true;
    QTest::newRow("whole literal, real value between") << "V < 57" << QVariant(56.5) << true;
    QTest::newRow("real literal, whole value") << "V = 2.5" << QVariant(2) << false;
    QTest::newRow("real literal, whole value above") << "V > 2.5" << QVariant(3) << true;
    QTest::newRow("literal beyond 64 bits") << "V > 9223372036854775808" << QVariant(1e19) << true;

    // A number against a text value reads the text as a number, not letter by letter.
    QTest::newRow("10 > 9 as numbers") << "V > 9" << QVariant(QStringLiteral("10")) << true;
    QTest::newRow("blanks around the number") << "V = 57" << QVariant(QStringLiteral(" 57 ")) << true;
    QTest::newRow("real in a text") << "V = 2.5" << QVariant(QStringLiteral("2.5")) << true;
    QTest::newRow("text that is no number, =") << "V = 57" << QVariant(QStringLiteral("57x")) << false;
    QTest::newRow("text that is no number, <>") << "V <> 57" << QVariant(QStringLiteral("abc")) << false;
    QTest::newRow("empty text, <>") << "V <> 0" << QVariant(QString(QLatin1String(""))) << false;
    QTest::newRow("date, <>") << "V <> 0" << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4))) << false;

    // A real that is not a number meets nothing, as a text that is no number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN, =") << "V = 5" << QVariant(nan) << false;
    QTest::newRow("NaN, <=") << "V <= 5" << QVariant(nan) << false;
    QTest::newRow("NaN, >=") << "V >= 5.5" << QVariant(nan) << false;
    QTest::newRow("NaN, <>") << "V <> 5" << QVariant(nan) << false;
    QTest::newRow("NaN in a text, =") << "V = 5" << QVariant(QStringLiteral("nan")) << false;

    // A text literal against a number value compares the number's text, letter by letter.
    QTest::newRow("'57' is 57") << "V = '57'" << QVariant(57) << true;
    QTest::newRow("'57' before '6'") << "V > '6'" << QVariant(57) << false;
    QTest::newRow("real as text") << "V = '2.5'" << QVariant(2.5) << true;
    // Bytes are read as UTF-8; upper case letters come before lower case ones.
    QTest::newRow("bytes as UTF-8") << "V = 'Ávila'" << QVariant(QStringLiteral("Ávila").toUtf8()) << true;
    QTest::newRow("'B' before 'a'") << "V < 'a'" << QVariant(QStringLiteral("B")) << true;
    QTest::newRow("blanks count in a text") << "V = 'a'" << QVariant(QStringLiteral("a ")) << false;
    QTest::newRow("empty text literal") << "V = ''" << QVariant(QString(QLatin1String(""))) << true;
}

void TestFilterParser::conditionMeetsValue()
{
    QFETCH(QString, filter);
    QFETCH(QVariant, value);
    QFETCH(bool, meets);
    QCOMPARE(::meets(filter, value), meets);
}

void TestFilterParser::nullMeetsNoCondition_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("null") << QVariant();
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("null number") << QVariant(QMetaType::fromType<qlonglong>());
    QTest::newRow("null date") << QVariant(QMetaType::fromType<QDateTime>());
}

void TestFilterParser::nullMeetsNoCondition()
{
    QFETCH(QVariant, value);
    QVERIFY(value.isNull());
    for (const char* op : {"=", "<>", "<", "<=", ">", ">="})
        for (const char* literal : {"0", "-1", "1.5", "''", "'x'"}) {
            const QString filter = QStringLiteral("V %1 %2").arg(QLatin1String(op), QLatin1String(literal));
            QVERIFY2(!meets(filter, value), qPrintable(filter));
        }
}

QTEST_APPLESS_MAIN(TestFilterParser)
#include "test_filterparser.moc"
