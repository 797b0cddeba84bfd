// What the web reader reads of a request itself: the query string decoded byte by byte, a
// number in a path, and the refusals, each with a one-line reason.

#include "RequestParams.h"

#include <QTest>

using namespace Sentinela::Web;

namespace {

// "name=value|name=value", or "!" and the start of the refusal's reason.
QString readOf(const QByteArray& query)
{
    // Turns either outcome into one string, so that a table row can state a reading or a refusal
    // in the same column. The mark in front of a reason tells them apart.
    try {
        QStringList items;
        const QueryParams params = QueryParams::parse(query);
        // Goes through the pairs in the order the query gave them, repeated names included; the
        // row with a=1 and a=2 depends on that.
        for (const auto& [name, value] : params.items())
            items << name + QLatin1Char('=') + value;
        return items.join(QLatin1Char('|'));
    } catch (const BadRequest& refused) {
        return QLatin1Char('!') + refused.message();
    }
}

}  // namespace

class TestRequestParams : public QObject {
    Q_OBJECT

private slots:
    void query_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("read");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("plain") << QByteArray("a=1&b=x") << QStringLiteral("a=1|b=x");
        // Covers both ways of decoding at once: a plus becomes a blank, %25 a percent sign and %27
        // a quote. The percent sign that results is not decoded again.
        QTest::newRow("plus and escapes") << QByteArray("m=50%25+de+%27desconto%27") << QStringLiteral("m=50% de 'desconto'");
        // The two accented letters take two escapes each, so the bytes must be put together before
        // they are read as UTF-8.
        QTest::newRow("UTF-8") << QByteArray("p=Importa%C3%A7%C3%A3o") << QStringLiteral("p=Importação");
        // Pieces with nothing between the separators are dropped, while a name given twice keeps
        // both values. Whether a repetition is allowed is decided later, by the request that uses
        // the parameter.
        QTest::newRow("repeated, empty pieces") << QByteArray("&a=1&&a=2&") << QStringLiteral("a=1|a=2");
        QTest::newRow("no value") << QByteArray("detail") << QStringLiteral("detail=");
        // Tab is the control character the rows show being accepted; the null and the line feed
        // further down are refused.
        QTest::newRow("tab kept") << QByteArray("m=a%09b") << QStringLiteral("m=a\tb");
        // One hex digit at the end of the query is an incomplete escape, told apart from the next
        // row's two characters that are not hex.
        QTest::newRow("escape cut") << QByteArray("m=abc%4") << QStringLiteral("!escape '%' incompleto");
        QTest::newRow("escape not hex") << QByteArray("m=%zz") << QStringLiteral("!escape '%' inválido");
        QTest::newRow("not UTF-8") << QByteArray("m=%FF") << QStringLiteral("!o valor de 'm' não está em UTF-8");
        // These two bytes are a longer encoding of the slash, which UTF-8 forbids. A lenient
        // decoder would turn them into a character that the text does not openly hold.
        QTest::newRow("overlong UTF-8") << QByteArray("m=%C0%AF") << QStringLiteral("!o valor de 'm' não está em UTF-8");
        QTest::newRow("null") << QByteArray("m=a%00") << QStringLiteral("!o valor de 'm' tem um caractere de controle");
        QTest::newRow("line feed") << QByteArray("m=a%0Ab") << QStringLiteral("!o valor de 'm' tem um caractere de controle");
        QTest::newRow("name in capitals") << QByteArray("Module=x") << QStringLiteral("!nome de parâmetro inválido");
        QTest::newRow("name empty") << QByteArray("=x") << QStringLiteral("!nome de parâmetro inválido");
        // The name and the equals sign put the query two bytes over the limit. The reason expected
        // is the one about the whole query, so that size is checked before the length of the
        // value.
        QTest::newRow("too long") << QByteArray("m=" + QByteArray(kMostQueryBytes, 'a')) << QStringLiteral("!a consulta tem mais de");
        // One character over the limit for a value, in a query that is still within its own limit;
        // otherwise the reason would be the one of the row above.
        QTest::newRow("value too long") << QByteArray("m=" + QByteArray(kMostValueChars + 1, 'a'))
                                        << QStringLiteral("!o valor de 'm' tem mais de");
        QByteArray many;
        // The bound is inclusive, which makes one parameter more than allowed: 257 where the limit
        // is 256. The separator at the end adds only an empty piece, which does not count.
        for (int i = 0; i <= kMostParameters; ++i)
            many += "a=1&";
        QTest::newRow("too many") << many << QStringLiteral("!a consulta tem mais de 256 parâmetros");
    }
    void query()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, read);
        const QString got = readOf(query);
        // A refusal is compared by its beginning, so a row may leave out the rest of the reason; a
        // reading has to match in full.
        if (read.startsWith(QLatin1Char('!')))
            QVERIFY2(got.startsWith(read), qPrintable(got));
        else
            QCOMPARE(got, read);
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("read");
        // An empty query gives the defaults: the summary form, 60 minutes, 100 records and no
        // detailed occurrences.
        QTest::newRow("monitor defaults") << QByteArray() << QStringLiteral("summary 60 100 0");
        QTest::newRow("monitor") << QByteArray("form=complete&minutes=1440&records=0&detail=sim") << QStringLiteral("complete 1440 0 1");
        QTest::newRow("minutes above") << QByteArray("minutes=1441") << QStringLiteral("!o parâmetro 'minutes' espera um número inteiro de 1 a 1440");
        // The plus is decoded to a blank, and a blank value counts as not given, so the default of
        // 60 returns instead of a refusal.
        QTest::newRow("minutes blank") << QByteArray("minutes=+") << QStringLiteral("summary 60 100 0");
        // Minus zero is taken as 0, a value that records allows.
        QTest::newRow("records minus zero") << QByteArray("records=-0") << QStringLiteral("summary 60 0 0");
        // Too large for a 64-bit integer, so the conversion has to notice the overflow instead of
        // wrapping around to some accepted number.
        QTest::newRow("records huge") << QByteArray("records=99999999999999999999") << QStringLiteral("!o parâmetro 'records'");
        // Refused even though both values are the same: the repetition is what counts, not a
        // conflict.
        QTest::newRow("form twice") << QByteArray("form=summary&form=summary") << QStringLiteral("!o parâmetro 'form' foi dado mais de uma vez");
        QTest::newRow("detail word") << QByteArray("detail=talvez") << QStringLiteral("!o parâmetro 'detail' espera 1 ou 0");
        // A name that another endpoint knows is still unknown here, so a filter put on the wrong
        // request is reported instead of ignored.
        QTest::newRow("search's parameter") << QByteArray("message=x") << QStringLiteral("!parâmetro desconhecido: 'message'");
    }
    // The monitor's request, "form minutes records detail", or "!" and the refusal.
    void values()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, read);
        QString got;
        try {
            // Both calls stay inside the try, since parse() may refuse the text of the query and
            // monitorRequest() the names and values in it.
            const MonitorRequest m = monitorRequest(QueryParams::parse(query));
            got = QStringLiteral("%1 %2 %3 %4").arg(m.complete ? "complete" : "summary").arg(m.minutes).arg(m.records).arg(m.detailed ? 1 : 0);
        } catch (const BadRequest& refused) {
            got = QLatin1Char('!') + refused.message();
        }
        if (read.startsWith(QLatin1Char('!')))
            QVERIFY2(got.startsWith(read), qPrintable(got));
        else
            QCOMPARE(got, read);
    }

    void search_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("read");
        // The four dashes together stand for the kinds E, N, S and X, none of them asked for; the
        // last number is the limit, 0 when not given.
        QTest::newRow("defaults") << QByteArray() << QStringLiteral("- - both ---- 0");
        // A date without an hour covers the whole day: as the start it means 00:00:00 and as the
        // end 23:59:59, so the last day is included.
        QTest::newRow("dates") << QByteArray("from=2026-12-01&to=2026-12-02") << QStringLiteral("2026-12-01T00:00:00 2026-12-02T23:59:59 both ---- 0");
        // The hour may follow a blank (the decoded plus) or a T, and its seconds may be left out,
        // in which case they are 00.
        QTest::newRow("moments") << QByteArray("from=2026-12-01+08:30&to=2026-12-01T09:15:07")
                                 << QStringLiteral("2026-12-01T08:30:00 2026-12-01T09:15:07 both ---- 0");
        // Kinds add up over commas and over repeated parameters, in capitals or not. Here e, SQL
        // and xml turn on three of the four flags, which gives E-SX with N left out.
        QTest::newRow("kinds") << QByteArray("kind=e,SQL&kind=xml&detail=normal&limit=7") << QStringLiteral("- - normal E-SX 7");
        // The form is right but February has no such day, so matching the pattern alone would not
        // be enough.
        QTest::newRow("not a day") << QByteArray("from=2026-02-30") << QStringLiteral("!o parâmetro 'from' espera AAAA-MM-DD");
        QTest::newRow("not an hour") << QByteArray("to=2026-12-01T25:00") << QStringLiteral("!o parâmetro 'to' espera AAAA-MM-DD");
        QTest::newRow("bad kind") << QByteArray("kind=E,W") << QStringLiteral("!o parâmetro 'kind' espera");
        QTest::newRow("csv only") << QByteArray("separator=tab") << QStringLiteral("!parâmetro desconhecido: 'separator'");
    }
    // The search's request: "from to detail kinds limit", or "!" and the refusal.
    void search()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, read);
        QString got;
        try {
            // With false the separator parameter is unknown, which the row "csv only" checks.
            const SearchRequest r = searchRequest(QueryParams::parse(query), false);
            const auto moment = [](const QDateTime& t) { return t.isValid() ? t.toString(Qt::ISODate) : QStringLiteral("-"); };
            const Sentinela::TFiltroPesquisa& f = r.filter;
            // The first arg() fills markers 1 to 7 in a single pass and the second fills the one
            // that remains. TipoLog reads as 2 for both, 1 for detailed and otherwise normal.
            got = QStringLiteral("%1 %2 %3 %4%5%6%7 %8")
                      .arg(moment(f.DataIni), moment(f.DataFim),
                           f.TipoLog == 2 ? QStringLiteral("both") : f.TipoLog == 1 ? QStringLiteral("detailed") : QStringLiteral("normal"),
                           f.Erro ? QStringLiteral("E") : QStringLiteral("-"), f.Normal ? QStringLiteral("N") : QStringLiteral("-"),
                           f.Sql ? QStringLiteral("S") : QStringLiteral("-"), f.Xml ? QStringLiteral("X") : QStringLiteral("-"))
                      .arg(r.limit);
        } catch (const BadRequest& refused) {
            got = QLatin1Char('!') + refused.message();
        }
        if (read.startsWith(QLatin1Char('!')))
            QVERIFY2(got.startsWith(read), qPrintable(got));
        else
            QCOMPARE(got, read);
    }

    void pathNumber_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<qint64>("number");  // 0: refused
        QTest::newRow("one") << QStringLiteral("1") << qint64(1);
        // The largest 32-bit signed integer is the last number taken; the next row, one higher, is
        // refused.
        QTest::newRow("largest") << QStringLiteral("2147483647") << qint64(2147483647);
        QTest::newRow("above") << QStringLiteral("2147483648") << qint64(0);
        QTest::newRow("zero") << QStringLiteral("0") << qint64(0);
        QTest::newRow("minus") << QStringLiteral("-1") << qint64(0);
        QTest::newRow("plus") << QStringLiteral("+1") << qint64(0);
        QTest::newRow("blank") << QStringLiteral(" 1") << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        // A digit by Unicode's rules but not one of 0 to 9, so a check that asks only whether a
        // character is a digit would let it through.
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0661") << qint64(0);
        QTest::newRow("line break in it") << QStringLiteral("1\n2") << qint64(0);
    }
    // A number or a refusal whose reason is one line, whatever the segment held.
    void pathNumber()
    {
        QFETCH(QString, segment);
        QFETCH(qint64, number);
        try {
            // Returns a number for the accepted rows; a refusal leaves through the catch, which
            // makes sure that the row expected one.
            QCOMPARE(numberInPath(segment, QStringLiteral("número de execução")), number);
        } catch (const BadRequest& refused) {
            QCOMPARE(number, qint64(0));
            // The segment with a line break in it would split the reason in two if it were quoted
            // as it came.
            QVERIFY2(!refused.message().contains(QLatin1Char('\n')), qPrintable(refused.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestRequestParams)
#include "test_requestparams.moc"
