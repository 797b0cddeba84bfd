// The search query without its window: the text helpers, the record limit of each database
// kind, the conditions and their order, and the search with its copy into cdsLog on SQLite
// and on the Firebird and PostgreSQL servers.

#include "ConsultaLog.h"
#include "LogFixture.h"
#include "udmSentinela.h"

#include <QTemporaryDir>
#include <QScopeGuard>
#include <QFile>
#include <QTest>

using namespace Sentinela;
using namespace SearchTest;

namespace {

// "processo/sequencia" of every row, in the dataset's order.
QStringList chaves(Db::ClientDataSet& cds)
{
    // Walks the dataset with its own cursor, so the list shows the order in which a user of cds
    // meets the rows. A run without occurrences has a null SEQUENCIA and gives a dash: run 3 of
    // the sample becomes "3/-".
    QStringList resultado;
    for (cds.first(); !cds.eof(); cds.next())
        resultado << cds.fieldAsText(QStringLiteral("PROCESSO")) + QLatin1Char('/') +
                         (cds.isNull(QStringLiteral("SEQUENCIA")) ? QStringLiteral("-")
                                                                  : cds.fieldAsText(QStringLiteral("SEQUENCIA")));
    // The walk leaves the cursor past the last row; going back to the first lets the caller read
    // fields right after the call.
    cds.first();
    return resultado;
}

// Leaves the cursor on the row found, which is what the callers want: the field reads after it
// take that row's values. When it returns false the cursor stands past the end. It puts no dash
// for a null SEQUENCIA as chaves does, so the row of a run without occurrences is looked for by
// PROCESSO alone, as semFiltro does for run 3.
bool vaiPara(Db::ClientDataSet& cds, const QString& chave)
{
    for (cds.first(); !cds.eof(); cds.next())
        if (cds.fieldAsText(QStringLiteral("PROCESSO")) + QLatin1Char('/') + cds.fieldAsText(QStringLiteral("SEQUENCIA")) ==
            chave)
            return true;
    return false;
}

}  // namespace

// Tests of the search in two groups. Some call only the text functions and compare statements,
// without a database. The others start with BACKEND(), which writes the sample log anew on the
// chosen database, may add runs numbered from 6 up, and then go the way of the window:
// AbrePesquisa, CriaCdsLog, CopiaResultado. Expected rows are written as "run/occurrence", newest
// first. The databases stay open for the whole class, so a test must not count on what another one
// left.
class TestConsultaLog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Opened once in initTestCase and shared by the tests. Its get() gives null for a kind that is
    // not available, which backend() passes on.
    Backends m_bancos;

    static void addBackends() { Backends::addColumn(); }

    // The sample log: four runs, the third without occurrences.
    static void escreveAmostra(const LogDb& b)
    {
        // The run numbers 1 to 4 are written again for each data row, and other tests add runs
        // such as 6 to 10. Without clearing first, those rows would turn up in the expected lists
        // of the next test.
        b.clear();
        // The starts at 8:00, 9:00, 11:00 and 12:00 leave room for the date filters: an end of
        // 9:30 falls between runs 2 and 3, and a start of 11:00 falls exactly on run 3.
        b.run(1, QStringLiteral("A.DLL"), QStringLiteral("Importação"), as(8, 0));
        b.occurrence(1, 1, QStringLiteral("N"), QStringLiteral("Iniciando processamento"));
        b.occurrence(1, 2, QStringLiteral("S"), QStringLiteral("Executando SQL"));
        // Two pieces for one occurrence: joining them all as rows would show 1/2 twice, so
        // semFiltro expects one row with piece 0 only.
        b.sqlPiece(1, 2, 0, QStringLiteral("select 1 from dual"));
        b.sqlPiece(1, 2, 1, QStringLiteral(" -- segunda parte"));
        b.occurrence(1, 3, QStringLiteral("E"), QStringLiteral("Falha ao gravar"));
        b.run(2, QStringLiteral("B.DLL"), QStringLiteral("Exportação"), as(9, 0), QStringLiteral("E"));
        b.occurrence(2, 1, QStringLiteral("X"), QStringLiteral("XML Envio"), QStringLiteral("S"));
        b.xml(2, 1, QStringLiteral("<a>1</a>"));
        // Type S but with an XML payload as well. It shows that the type filter goes by TIPO and
        // not by what is attached: a search for XML alone finds 2/1 and not this one.
        b.occurrence(2, 2, QStringLiteral("S"), QStringLiteral("SQL e XML"));
        b.sqlPiece(2, 2, 0, QStringLiteral("update x set y = 1"));
        b.xml(2, 2, QStringLiteral("<b/>"));
        // The apostrophes in module and process test the quoting of the lists, and the missing
        // occurrences test that the run still gives a row, with the occurrence's columns null.
        b.run(3, QStringLiteral("O'Brien.dll"), QStringLiteral("Proc d'água"), as(11, 0), QStringLiteral("A"));
        b.run(4, QStringLiteral("C.DLL"), QStringLiteral("Importação"), as(12, 0));
        // The blanks at both ends are in the stored text. The search sees them, while the copied
        // MENSAGEM has lost them; filtros and semFiltro check one side each.
        b.occurrence(4, 1, QStringLiteral("N"), QStringLiteral("  com brancos  "), QStringLiteral("S"));
        b.occurrence(4, 2, QStringLiteral("N"), QStringLiteral("mensagem com d'aspas"), QStringLiteral("N"),
                     QStringLiteral("E"));
    }

    // Rewrites the sample on every call, so it must come before a test adds its own runs: a second
    // call in the same test would wipe them. Null means the kind is not available, and nothing is
    // written.
    const LogDb* backend(const QString& nome)
    {
        const LogDb* b = m_bancos.get(nome);
        if (b)
            escreveAmostra(*b);
        return b;
    }

// A macro and not a function, because QVERIFY leaves the test by returning from the function it
// stands in, and because the test goes on to use the names declared here. The local "backend" from
// the data row hides the method of that name, hence the this-> in the call. Use it once per test,
// before writing further runs.
#define BACKEND()                                                                                  \
    QFETCH(QString, backend);                                                                      \
    SENTINELA_REQUIRE_SERVER(backend);                                                             \
    const LogDb* be = this->backend(backend);                                                      \
    QVERIFY(be);                                                                                   \
    const LogDb& b = *be

    // Runs the search of the filter and copies its result; empty when nothing matched. The
    // kind comes from the connection's driver, as for a window a host opened.
    static std::unique_ptr<Db::ClientDataSet> pesquisa(const LogDb& b, const TFiltroPesquisa& filtro,
                                                       QString* aviso = nullptr)
    {
        // Lives only for this call. What the caller gets is the filled cdsLog, which is read after
        // this module and its query are gone.
        TdmSentinela dm;
        dm.AtribuiConexao(b.db());
        AbrePesquisa(dm.cdsAux(), filtro, Db::driverName(b.db()));
        // A null pointer stands for "no row matched", so callers test the pointer before they
        // read. In that case aviso is left as it was.
        if (dm.cdsAux().isEmpty())
            return {};
        // Must follow AbrePesquisa: the columns of cdsLog are made from those of the dataset
        // given, whose rows are then copied into it.
        auto cdsLog = CriaCdsLog(dm.cdsAux());
        // The copy reports a failure by the text it returns, not by an exception; an empty text
        // means that it went through, as dataHoraDoTexto checks.
        const QString texto = CopiaResultado(dm.cdsAux(), *cdsLog);
        if (aviso)
            *aviso = texto;
        dm.cdsAux().close();
        return cdsLog;
    }

private slots:
    void initTestCase()
    {
        // Checked first because the SQLite file is created inside this directory.
        QVERIFY(m_dir.isValid());
        m_bancos.open(m_dir.filePath(QStringLiteral("log.db")), QStringLiteral("consulta"));
    }

    // Closes the databases while the directory still exists. The destructor of m_dir removes it
    // with the SQLite file, and some systems do not delete a file that is still open.
    void cleanupTestCase() { m_bancos.close(); }

    // The rule behind the cases: blanks are trimmed and at most one comma is taken from each end,
    // then the blanks next to that comma go too. It serves lists built by adding "'X', " for each
    // item, whose last separator is left over.
    void retiraVirgulas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("vazio") << QString() << QString();
        QTest::newRow("so virgula") << QStringLiteral(" , ") << QString();
        QTest::newRow("duas virgulas") << QStringLiteral(",,") << QString();
        // One comma goes from the start and one from the end, so the middle one of the three
        // stays. With two commas nothing is left.
        QTest::newRow("tres virgulas") << QStringLiteral(",,,") << QStringLiteral(",");
        QTest::newRow("separador final") << QStringLiteral("'A', 'B', ") << QStringLiteral("'A', 'B'");
        QTest::newRow("inicial e final") << QStringLiteral(" ,'A', ") << QStringLiteral("'A'");
        QTest::newRow("brancos internos") << QStringLiteral(",  'A' ,") << QStringLiteral("'A'");
    }
    void retiraVirgulas()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(RetiraVirgulas(texto), esperado);
    }

    // The separator ends a piece instead of standing between two: "A;B;" gives two pieces, not a
    // third empty one. Empty pieces before a separator do count, so "A;;B" gives three and ";A"
    // gives two. Blanks are kept, as " A " shows.
    void separaLista_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("vazio") << QString() << QStringList();
        QTest::newRow("sem separador") << QStringLiteral(" A ") << QStringList{QStringLiteral(" A ")};
        QTest::newRow("dois") << QStringLiteral("A;B") << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("separador final") << QStringLiteral("A;B;") << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("peca vazia") << QStringLiteral("A;;B") << QStringList{QStringLiteral("A"), QString(), QStringLiteral("B")};
        QTest::newRow("separador inicial") << QStringLiteral(";A") << QStringList{QString(), QStringLiteral("A")};
    }
    void separaLista()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, esperado);
        QCOMPARE(SeparaLista(texto, QLatin1Char(';')), esperado);
    }

    // The statement of a record count on each kind of database: the newest rows, limited
    // before they come back in ascending order.
    void formaDoLimite_data()
    {
        // The kind of database goes in conexao; inicio and fim are the exact ends of the statement
        // expected. The middle, with columns and joins, is not compared.
        QTest::addColumn<QString>("conexao");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        // Descending, so that cutting after N rows keeps the newest. The outer select sorts them
        // up again, and the copy into cdsLog turns them round once more, which is how they end up
        // newest first.
        const QString ordem = QStringLiteral(" Order by ILP.PROCESSO desc, ILO.SEQUENCIA desc");
        // Outside the inner select the aliases ILP and ILO no longer exist, so the outer order
        // uses the bare column names. The name ULTIMOS is there because several databases refuse a
        // select in the from clause without one.
        const QString externo = QStringLiteral(") ULTIMOS Order by PROCESSO, SEQUENCIA ");
        // The two blanks after "select" are where a limit such as "first 50" or "top 50" goes on
        // other kinds. SQLite takes its limit at the end, so the place stays empty.
        QTest::newRow("SQLite") << "SQLite" << "select * from (select  ILP.PROCESSO," << ordem + " limit 50" + externo;
        // The cast keeps run numbers whole: numerosDeExecucaoComoGravados shows what a numeric
        // column would do to them. The explicit name PROCESSO is what the outer order refers to.
        QTest::newRow("PostgreSQL") << "PostgreSQL" << "select * from (select  cast(ILP.PROCESSO as bigint) PROCESSO,"
                                    << ordem + " limit 50" + externo;
        QTest::newRow("Firebird") << "Firebird" << "select * from (select first 50  ILP.PROCESSO," << ordem + externo;
        // The kind is matched whatever the case of its letters.
        QTest::newRow("Firebird em minusculas") << "firebird" << "select * from (select first 50  ILP.PROCESSO,"
                                                << ordem + externo;
        QTest::newRow("Informix") << "Informix" << "select * from (select first 50  ILP.PROCESSO," << ordem + externo;
        QTest::newRow("SQL Server") << "SQL Server" << "select * from (select top 50  ILP.PROCESSO," << ordem + externo;
        QTest::newRow("SQL Server pelo ODBC") << "Microsoft SQL Server" << "select * from (select top 50  ILP.PROCESSO,"
                                              << ordem + externo;
        // Oracle numbers rows before it sorts them, so ROWNUM in the same select as the order
        // would keep 50 arbitrary rows. The sorted select therefore goes one level deeper and the
        // limit is applied around it.
        QTest::newRow("Oracle") << "Oracle" << "select * from (select * from (select  ILP.PROCESSO,"
                                << ordem + ") where ROWNUM <= 50" + externo;
    }
    void formaDoLimite()
    {
        QFETCH(QString, conexao);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        TFiltroPesquisa filtro;
        // The blanks around the number must not reach the statement, which the exact texts of the
        // data rows would show.
        filtro.QtdRegistros = QStringLiteral(" 50 ");
        const QString comando = ComandoPesquisa(filtro, conexao);
        QVERIFY2(comando.startsWith(inicio), qPrintable(comando));
        QVERIFY2(comando.endsWith(fim), qPrintable(comando));
        // The limit is written in one place only. A kind that got both "first 50" and "limit 50"
        // would pass the two checks above but not this one.
        QCOMPARE(comando.count(QLatin1String("50")), 1);
        // An unknown kind, or none, leaves the statement unlimited; the copy keeps the newest.
        const QString semLimite = ComandoPesquisa(TFiltroPesquisa{}, QString());
        QCOMPARE(ComandoPesquisa(filtro, QString()), semLimite);
        QCOMPARE(ComandoPesquisa(filtro, QStringLiteral("Access")), semLimite);
        QVERIFY(semLimite.endsWith(QStringLiteral(" Order by ILP.PROCESSO, ILO.SEQUENCIA ")));
    }

    void quantidadeQueNaoEhInteiro_data()
    {
        // Counts that must be refused instead of being read in part or ignored. Zero is not among
        // them: it is a valid limit that gives no rows, as limiteTrazOsMaisNovos shows.
        QTest::addColumn<QString>("qtd");
        QTest::newRow("menos") << "-";
        // Eleven digits are beyond 2147483647, the greatest value of a 32-bit integer, so the
        // conversion must fail and not wrap round to some other count.
        QTest::newRow("muitos digitos") << "99999999999";
        QTest::newRow("virgula") << "1,5";
        // A whole number in spite of the test's name, but refused all the same, as a limit below
        // zero has no meaning.
        QTest::newRow("negativo") << "-5";
    }
    void quantidadeQueNaoEhInteiro()
    {
        QFETCH(QString, qtd);
        // Raised whatever the connection kind: the count is converted before the kind is looked at.
        QVERIFY_THROWS_EXCEPTION(Db::DbError, LimiteRegistros(qtd));
        TFiltroPesquisa filtro;
        filtro.QtdRegistros = qtd;
        QVERIFY_THROWS_EXCEPTION(Db::DbError, ComandoPesquisa(filtro, QString()));
        QVERIFY_THROWS_EXCEPTION(Db::DbError, ComandoPesquisa(filtro, QStringLiteral("Firebird")));
    }

    // Modules A and B, the start date, "Log Detalhado", SQL and XML, "falha", 50 on Oracle.
    void exemploOracle()
    {
        // All the parts at once, to fix their order: module, dates, detail, type, message. The
        // conditions are joined with " and ", and the order by follows the last one directly.
        TFiltroPesquisa filtro;
        filtro.Modulos = {QStringLiteral("A"), QStringLiteral("B")};
        filtro.DataIni = as(8, 0);
        filtro.TipoLog = 1;
        filtro.Sql = true;
        filtro.Xml = true;
        filtro.Mensagem = QStringLiteral("falha");
        filtro.QtdRegistros = QStringLiteral("50");
        // The texts are compared exactly. The conditions made from a list begin with a blank of
        // their own, so after " where " the statement has two.
        const QStringList esperado{QStringLiteral(" ILP.MODULO in ('A', 'B')"), QStringLiteral("ILP.INICIO >= :dataini"),
                                   QStringLiteral("ILO.DETALHADO = 'S'"), QStringLiteral(" ILO.TIPO in ('S','X')"),
                                   QStringLiteral("upper(ILO.DESCRICAO) like upper(:mensagem)")};
        QCOMPARE(CondicoesPesquisa(filtro), esperado);
        // For Oracle the pattern is already in capitals when it is bound, although the condition
        // applies upper() to it as well.
        QCOMPARE(PadraoMensagem(filtro, TipoBanco::Oracle), QStringLiteral("%FALHA%"));
        const QString comando = ComandoPesquisa(filtro, QStringLiteral("Oracle"));
        QVERIFY(comando.contains(QStringLiteral(" where ") + esperado.first() + QStringLiteral(" and ILP.INICIO >= :dataini")));
        QVERIFY(comando.contains(esperado.last() + QStringLiteral(" Order by ILP.PROCESSO desc, ILO.SEQUENCIA desc) where ROWNUM <= 50) ULTIMOS")));
        // The date and the message travel as parameters, :dataini and :mensagem, while the module
        // names are written into the statement as quoted literals.
        QCOMPARE(comando.count(QLatin1Char(':')), 2);  // the two bound values
    }

    void condicoesIsoladas_data()
    {
        // The number picks the branch of the switch in condicoesIsoladas. Row and branch must be
        // changed together, since nothing else ties them.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<QString>("padrao");  // the message's bound pattern
        // One condition for one field set: a filter left at its defaults adds nothing of its own,
        // not even for the kind of log.
        QTest::newRow("so fim") << 0 << QStringList{QStringLiteral("ILP.INICIO <= :datafim")} << QString();
        QTest::newRow("so XML") << 1 << QStringList{QStringLiteral(" ILO.TIPO in ('X')")} << QString();
        QTest::newRow("so Erro") << 2 << QStringList{QStringLiteral(" ILO.TIPO in ('E')")} << QString();
        // Blanks alone count as no message, giving neither condition nor pattern. Around real text
        // they are kept, as the next row shows.
        QTest::newRow("mensagem em branco") << 3 << QStringList{} << QString();
        // For an unknown kind only a to z are put in capitals: "ação" becomes "AçãO", with ç and ã
        // as typed. The typed blanks stay inside the two % signs.
        QTest::newRow("brancos em volta") << 4 << QStringList{QStringLiteral("upper(ILO.DESCRICAO) like upper(:mensagem)")}
                                          << QStringLiteral("% AçãO X %");
        // Two ways of handling an apostrophe. In the module list it is doubled, because the names
        // become literals: x') or ('1'='1 turns into one harmless-looking name, 'x'') or
        // (''1''=''1'. In the message pattern it stays single, because the pattern is bound as a
        // value.
        QTest::newRow("aspas") << 5
                               << QStringList{QStringLiteral(" ILP.MODULO in ('O''Brien', 'x'') or (''1''=''1')"),
                                              QStringLiteral("upper(ILO.DESCRICAO) like upper(:mensagem)")}
                               << QStringLiteral("%D'ÁGUA%");
        // The values of TipoLog: 0 asks for DETALHADO = 'N', 1 for 'S', and 2 sets no condition,
        // so both come.
        QTest::newRow("Ambos") << 6 << QStringList{} << QString();
        QTest::newRow("Log Normal") << 7 << QStringList{QStringLiteral("ILO.DETALHADO = 'N'")} << QString();
        // The host's lists restrict every search, also with nothing checked.
        QTest::newRow("modulos do host") << 8 << QStringList{QStringLiteral(" ILP.MODULO in ('CENTRAL.EXE', 'O''Brien 100%.dll')")} << QString();
        // Three conditions that must all hold: the checked modules, the host's modules, and the
        // host's processes. The last one binds only CENTRAL.EXE: a row of another module passes by
        // the first half of the "or", and one of CENTRAL.EXE has to pass by its process name.
        QTest::newRow("modulo marcado e do host")
            << 9
            << QStringList{QStringLiteral(" ILP.MODULO in ('CENTRAL.EXE')"), QStringLiteral(" ILP.MODULO in ('CENTRAL.EXE', 'O''Brien')"),
                           QStringLiteral(" (upper(ILP.MODULO) <> 'CENTRAL.EXE' or upper(ILP.DESCRICAO) in (upper('Pedidos'), upper('d''água')))")} << QString();
    }
    void condicoesIsoladas()
    {
        QFETCH(int, caso);
        QFETCH(QStringList, esperado);
        QFETCH(QString, padrao);
        TFiltroPesquisa f;
        switch (caso) {
        case 0: f.DataFim = as(9, 0); break;
        case 1: f.Xml = true; break;
        case 2: f.Erro = true; break;
        case 3: f.Mensagem = QStringLiteral("   "); break;
        case 4: f.Mensagem = QStringLiteral(" ação x "); break;
        case 5:
            f.Modulos = {QStringLiteral("O'Brien"), QStringLiteral("x') or ('1'='1")};
            f.Mensagem = QStringLiteral("d'Água");
            break;
        case 6: f.TipoLog = 2; break;
        case 7: f.TipoLog = 0; break;
        case 8: f.ModulosHost = {QStringLiteral("CENTRAL.EXE"), QStringLiteral("O'Brien 100%.dll")}; break;
        case 9:
            f.Modulos = {QStringLiteral("CENTRAL.EXE")};
            f.ModulosHost = {QStringLiteral("CENTRAL.EXE"), QStringLiteral("O'Brien")};
            f.ProcessosHost = {QStringLiteral("Pedidos"), QStringLiteral("d'água")};
            break;
        }
        QCOMPARE(CondicoesPesquisa(f), esperado);
        // The unknown kind is used here so that the patterns show the plain folding of a to z;
        // exemploOracle looks at a pattern made for a named kind.
        QCOMPARE(PadraoMensagem(f, TipoBanco::Desconhecido), padrao);
    }

    void semFiltro_data() { addBackends(); }
    void semFiltro()
    {
        BACKEND();
        auto cdsLog = pesquisa(b, TFiltroPesquisa{});
        // Eight rows: three occurrences of run 1, two of run 2, the single row of run 3 and two of
        // run 4.
        QVERIFY(cdsLog);
        // Newest run first, last occurrence first; the run without occurrences has one row.
        QCOMPARE(chaves(*cdsLog), (QStringList{"4/2", "4/1", "3/-", "2/2", "2/1", "1/3", "1/2", "1/1"}));
        // The databases report column names in different cases, PostgreSQL in small letters for
        // unquoted names, so they are put in capitals before comparing.
        QStringList nomes;
        for (const Db::FieldDef& f : cdsLog->fieldDefs())
            nomes << f.name.toUpper();
        // The query's SQL and XML columns do not appear in cdsLog; one of their texts comes in as
        // the last column, COMANDO.
        QCOMPARE(nomes, (QStringList{"PROCESSO", "MODULO", "CONFIGURACAO", "DESCRICAO", "INICIO", "FIM", "STATUS",
                                     "SEQUENCIA", "EXECUCAO", "MENSAGEM", "TIPO", "ENTRADA_SAIDA", "DETALHADO", "COMANDO"}));

        QVERIFY(vaiPara(*cdsLog, QStringLiteral("2/2")));  // both SQL and XML: the SQL text
        QCOMPARE(cdsLog->fieldAsText(QStringLiteral("COMANDO")), QStringLiteral("update x set y = 1"));
        QCOMPARE(cdsLog->fieldValue(QStringLiteral("TIPO")).toString(), QStringLiteral("SQL"));  // no padding
        QVERIFY(vaiPara(*cdsLog, QStringLiteral("2/1")));
        QCOMPARE(cdsLog->fieldAsText(QStringLiteral("COMANDO")), QStringLiteral("<a>1</a>"));
        // The copy turns the codes of some columns into words, S into "Saída" and E into
        // "Entrada", but STATUS keeps its letter.
        QCOMPARE(cdsLog->fieldValue(QStringLiteral("ENTRADA_SAIDA")).toString(), QStringLiteral("Saída"));
        QCOMPARE(cdsLog->fieldValue(QStringLiteral("STATUS")).toString(), QStringLiteral("E"));
        QCOMPARE(relogio(cdsLog->fieldValue(QStringLiteral("INICIO"))), relogio(9, 0));
        QVERIFY(vaiPara(*cdsLog, QStringLiteral("1/2")));  // only the first piece is joined
        QCOMPARE(cdsLog->fieldAsText(QStringLiteral("COMANDO")), QStringLiteral("select 1 from dual"));
        QVERIFY(vaiPara(*cdsLog, QStringLiteral("1/3")));
        QCOMPARE(cdsLog->fieldValue(QStringLiteral("TIPO")).toString(), QStringLiteral("Erro"));
        // Nothing is attached to 1/3. Null and empty are both accepted here, as the test asks only
        // that no text of another row shows.
        QVERIFY(cdsLog->isNull(QStringLiteral("COMANDO")) || cdsLog->fieldAsText(QStringLiteral("COMANDO")).isEmpty());
        QVERIFY(vaiPara(*cdsLog, QStringLiteral("4/1")));  // texts lose the blanks at both ends
        QCOMPARE(cdsLog->fieldValue(QStringLiteral("MENSAGEM")).toString(), QStringLiteral("com brancos"));
        QVERIFY(vaiPara(*cdsLog, QStringLiteral("4/2")));
        QCOMPARE(cdsLog->fieldValue(QStringLiteral("ENTRADA_SAIDA")).toString(), QStringLiteral("Entrada"));
        // Run 3 has no SEQUENCIA to build a key from, so the loop stops on its run number and
        // leaves the cursor there for the two checks below.
        cdsLog->first();
        for (; !cdsLog->eof(); cdsLog->next())
            if (cdsLog->fieldAsInteger(QStringLiteral("PROCESSO")) == 3)
                break;
        QVERIFY(cdsLog->isNull(QStringLiteral("FIM")));
        QVERIFY(cdsLog->isNull(QStringLiteral("TIPO")));
    }

    void filtros_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("esperado");
        // The place of an entry in this array is its case number in the switch of filtros, so an
        // entry put in the middle shifts all those after it. An empty list means that the search
        // must find nothing.
        const struct {
            const char* nome;
            QStringList esperado;
        } casos[] = {
            {"so fim", {"2/2", "2/1", "1/3", "1/2", "1/1"}},
            {"so inicio", {"4/2", "4/1", "3/-"}},
            {"so XML", {"2/1"}},
            {"so Erro", {"1/3"}},
            {"SQL e XML", {"2/2", "2/1", "1/2"}},
            {"Log Detalhado", {"4/1", "2/1"}},
            {"modulo com aspas", {"3/-"}},
            {"processo com aspas", {"3/-"}},
            {"mensagem com aspas", {"4/2"}},
            {"mensagem com brancos", {"4/1"}},
            {"maiusculas", {"1/3"}},
            {"valor que tenta fechar o literal", {}},
            {"processos e configuracao", {"4/2", "4/1", "1/3", "1/2", "1/1"}},
            {"dois pontos no texto", {}},
        };
        for (const QString& backend : Backends::kinds()) {
            // Starts again at 0 for each database and grows with each row added, so every kind
            // runs the same 14 cases under the same numbers.
            int caso = 0;
            for (const auto& c : casos)
                QTest::addRow("%s: %s", qPrintable(backend), c.nome) << backend << caso++ << c.esperado;
        }
    }
    void filtros()
    {
        QFETCH(int, caso);
        QFETCH(QStringList, esperado);
        BACKEND();
        TFiltroPesquisa f;
        switch (caso) {
        // Runs 1 and 2 started by 9:30 and come with all their occurrences: the date compared is
        // the start of the run, not the time of the occurrence.
        case 0: f.DataFim = as(9, 30); break;
        // Run 3 started at exactly 11:00 and must be in the result, so the limit is inclusive. It
        // also comes without occurrences, because this condition looks only at the run.
        case 1: f.DataIni = as(11, 0); break;
        case 2: f.Xml = true; break;
        case 3: f.Erro = true; break;
        // The two types are alternatives inside one list, in ('S','X'). As separate conditions
        // joined by "and" they would find nothing.
        case 4: f.Sql = f.Xml = true; break;
        case 5: f.TipoLog = 1; break;
        case 6: f.Modulos = {QStringLiteral("O'Brien.dll")}; break;
        case 7: f.Processos = {QStringLiteral("Proc d'água")}; break;
        case 8: f.Mensagem = QStringLiteral("d'aspas"); break;
        // The pattern "% com brancos %" needs a blank on each side of the words. The stored "  com
        // brancos  " has them, so the comparison runs on the stored text and not on the trimmed
        // one that is shown.
        case 9: f.Mensagem = QStringLiteral(" com brancos "); break;
        case 10: f.Mensagem = QStringLiteral("FaLhA"); break;
        // Were the apostrophes not doubled, the condition would read MODULO in ('x') or ('1'='1')
        // and hold for all eight rows. As a literal it is a module name that nobody has, so
        // nothing is found.
        case 11: f.Modulos = {QStringLiteral("x') or ('1'='1")}; break;
        case 12:
            f.Processos = {QStringLiteral("Importação")};
            f.Configuracoes = {QStringLiteral("Padrão")};
            break;
        // Text that looks like parameters, a named one and a question mark. As a bound value it is
        // only searched for; taken as parameters it would disturb the binding and raise an error
        // instead of giving an empty result.
        case 13: f.Mensagem = QStringLiteral("10:30 :dataini ?"); break;
        }
        auto cdsLog = pesquisa(b, f);
        // pesquisa gives null when nothing matched, so the empty case ends here, before the
        // dataset is used.
        if (esperado.isEmpty()) {
            QVERIFY(!cdsLog);
            return;
        }
        QVERIFY(cdsLog);
        QCOMPARE(chaves(*cdsLog), esperado);
    }

    // Date-time texts as SQLite holds them become the wall-clock date-time they spell, to the
    // second, whatever the process's time zone says of that moment (a time that a daylight
    // saving change skipped included); the same text on consecutive rows (a run's columns
    // repeated on its occurrences) gives the same value, a different text its own, and a text
    // that is no date-time becomes an empty value.
    void dataHoraDoTexto_data()
    {
        // Texts and expected clocks go in pairs by position, so the two lists of a row must have
        // the same length.
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QStringList>("relogios");  // the wall clock read, "" for an empty value
        QTest::addColumn<QByteArray>("zona");       // the process's time zone, or as it is
        // The fraction is cut off and not rounded: 30.999 stays at 30 seconds, the same as 30.001.
        QTest::newRow("com milissegundos") << QStringList{"2024-03-01T10:20:30.999", "2024-03-01T10:20:30.001"}
                                           << QStringList{"2024-03-01 10:20:30", "2024-03-01 10:20:30"} << QByteArray();
        QTest::newRow("sem milissegundos") << QStringList{"2024-03-01T10:20:30", "2024-03-01T10:20:31"}
                                           << QStringList{"2024-03-01 10:20:30", "2024-03-01 10:20:31"} << QByteArray();
        QTest::newRow("repetido e depois outro")
            << QStringList{"2024-03-01T10:20:30.500", "2024-03-01T10:20:30.500", "2024-12-31T23:59:59.999",
                           "2024-12-31T23:59:59.999"}
            << QStringList{"2024-03-01 10:20:30", "2024-03-01 10:20:30", "2024-12-31 23:59:59", "2024-12-31 23:59:59"}
            << QByteArray();
        QTest::newRow("brancos em volta") << QStringList{" 2024-03-01T10:20:30.250 ", "2024-03-01T10:20:30.250"}
                                          << QStringList{"2024-03-01 10:20:30", "2024-03-01 10:20:30"} << QByteArray();
        // A missing time or missing seconds count as zero, and the Z does not move the hour to the
        // local zone. 24:00 is the midnight that ends the day: from 29 February 2024, a leap year,
        // it gives 1 March at 00:00.
        QTest::newRow("outras formas ISO")
            << QStringList{"2024-03-01 10:20:30", "2024-03-01T10:20", "2024-03-01", "2024-03-01T10:20:30Z",
                           "2024-03-01T10:20:30.5", "2024-02-29T24:00:00"}
            << QStringList{"2024-03-01 10:20:30", "2024-03-01 10:20:00", "2024-03-01 00:00:00", "2024-03-01 10:20:30",
                           "2024-03-01 10:20:30", "2024-03-01 00:00:00"}
            << QByteArray();
        // One text for each way to fail: a day that 2023 does not have, an hour past 24, letters
        // in the fraction, and no date at all. One bad part empties the whole value; nothing is
        // read up to the error.
        QTest::newRow("invalidos ficam vazios")
            << QStringList{"2023-02-29T10:20:30", "2024-03-01T25:00:00", "2024-03-01T10:20:30.abc", "ontem"}
            << QStringList{"", "", "", ""} << QByteArray();
        // Daylight saving changes: the clocks went forward at midnight on 4 November 2018 (no
        // 00:xx that day) and back at midnight on 17 February 2019 (23:xx of the 16th twice).
        QTest::newRow("horario de verao comeca")
            << QStringList{"2018-11-03T23:30:00", "2018-11-04T00:30:00.000", "2018-11-04T00:45:10.000",
                           "2018-11-04T00:59:59", "2018-11-04T01:30:00", "2018-11-04T01:45:10.500"}
            << QStringList{"2018-11-03 23:30:00", "2018-11-04 00:30:00", "2018-11-04 00:45:10", "2018-11-04 00:59:59",
                           "2018-11-04 01:30:00", "2018-11-04 01:45:10"}
            << QByteArray("America/Sao_Paulo");
        // The texts carry no offset, so 23:30 of the 16th could be either of two moments. The wall
        // clock read must be the one written, whichever of them is meant.
        QTest::newRow("horario de verao termina")
            << QStringList{"2019-02-16T22:30:00", "2019-02-16T23:00:00", "2019-02-16T23:30:00", "2019-02-16T23:59:59",
                           "2019-02-17T00:30:00"}
            << QStringList{"2019-02-16 22:30:00", "2019-02-16 23:00:00", "2019-02-16 23:30:00", "2019-02-16 23:59:59",
                           "2019-02-17 00:30:00"}
            << QByteArray("America/Sao_Paulo");
    }
    void dataHoraDoTexto()
    {
        QFETCH(QStringList, textos);
        QFETCH(QStringList, relogios);
        QFETCH(QByteArray, zona);
        // Without the zone's rules no hour would be skipped or repeated, and the case would pass
        // without testing anything.
        if (!zona.isEmpty() && !TimeZone::installed(zona.constData()))
            QSKIP("time zone data not installed");
        // Stays alive to the end of the test, so that the conversion, the reading back and the
        // display all happen in the same zone. With an empty zona it is given the value that TZ
        // already has.
        const TimeZone fuso(zona.isEmpty() ? qgetenv("TZ") : zona);
        // A query result made by hand: the time is a text column, as from SQLite, and XML and SQL
        // stay null in every row. Column 0 is therefore the only one that matters here.
        Db::ClientDataSet cdsAux;
        cdsAux.addFieldDef(QStringLiteral("EXECUCAO"), QMetaType::QString, 30);
        cdsAux.addFieldDef(QStringLiteral("XML"), QMetaType::QByteArray);
        cdsAux.addFieldDef(QStringLiteral("SQL"), QMetaType::QString, 4000);
        cdsAux.createDataSet();
        for (const QString& texto : textos) {
            cdsAux.append();
            cdsAux.setFieldValue(0, texto);
            cdsAux.post();
        }
        const auto cdsLog = CriaCdsLog(cdsAux);
        QCOMPARE(CopiaResultado(cdsAux, *cdsLog), QString());
        QCOMPARE(cdsLog->recordCount(), textos.size());
        // With four texts the first one, i = 0, is found in row 4 - 1 - 0 = 3.
        for (qsizetype i = 0; i < textos.size(); ++i) {
            // cdsLog holds the rows in the reverse order.
            const QVariant copiado = cdsLog->value(int(textos.size() - 1 - i), 0);
            // The type is checked for invalid texts too: they give a null date-time, not a null of
            // some other type, so the column keeps one type in all its rows.
            QCOMPARE(copiado.typeId(), int(QMetaType::QDateTime));
            if (relogios.at(i).isEmpty()) {
                QVERIFY2(copiado.isNull(), qPrintable(textos.at(i)));
                QCOMPARE(Db::displayText(copiado), QString());
                continue;
            }
            QVERIFY2(copiado.toDateTime().isValid(), qPrintable(textos.at(i)));
            QCOMPARE(relogio(copiado), relogios.at(i));
            // relogio shows whole seconds, so a fraction left in the value would pass the
            // comparison above; it is looked for on its own.
            QCOMPARE(copiado.toDateTime().time().msec(), 0);
            QCOMPARE(Db::displayText(copiado), copiado.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        }
    }

    // The same on every database: a run that started at a moment that the daylight saving
    // change skipped shows its start and its occurrence at the wall clock the log holds.
    void horarioDeVeraoNoBanco_data() { addBackends(); }
    void horarioDeVeraoNoBanco()
    {
        if (!TimeZone::installed("America/Sao_Paulo"))
            QSKIP("time zone data not installed");
        BACKEND();
        const TimeZone fuso("America/Sao_Paulo");
        // SQLite holds times as text in the form with "T" and milliseconds; the servers get the
        // form with a blank, which they read into their own date-time type.
        const bool texto = backend == QLatin1String("sqlite");
        // The times are given as text because a QDateTime in this zone cannot hold 00:30 of that
        // day: Qt would move it to a moment that exists before it reached the log.
        b.runWithTimeText(10, QStringLiteral("VERAO.DLL"),
                          texto ? QStringLiteral("2018-11-04T00:30:00.000") : QStringLiteral("2018-11-04 00:30:00"));
        b.occurrenceWithTimeText(10, 1, texto ? QStringLiteral("2018-11-04T00:45:10.000") : QStringLiteral("2018-11-04 00:45:10"),
                                 QStringLiteral("Dentro da hora pulada"));
        TFiltroPesquisa filtro;
        filtro.Modulos = {QStringLiteral("VERAO.DLL")};
        auto cdsLog = pesquisa(b, filtro);
        QVERIFY(cdsLog);
        QCOMPARE(cdsLog->recordCount(), 1);
        // Fifteen minutes after a start that the zone says never happened: both are shown as the
        // log has them, neither moved on by an hour.
        QCOMPARE(cdsLog->fieldAsText(QStringLiteral("EXECUCAO")), QStringLiteral("04/11/2018 00:45:10"));
        QCOMPARE(cdsLog->fieldAsText(QStringLiteral("INICIO")), QStringLiteral("04/11/2018 00:30:00"));
        QCOMPARE(cdsLog->fieldAsText(QStringLiteral("FIM")), QStringLiteral("04/11/2018 00:30:00"));
        QCOMPARE(cdsLog->fieldValue(QStringLiteral("INICIO")).typeId(), int(QMetaType::QDateTime));
    }

    // "Exibir os últimos N registros": the newest N rows on every database, newest first; the
    // kind comes from the connection's driver, as for a window a host opened.
    void limiteTrazOsMaisNovos_data()
    {
        // Each count is tried twice per database, once limited by the statement and once only by
        // the copy. Both ways must give the same rows.
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("qtd");
        QTest::addColumn<bool>("peloDriver");  // the kind from the driver, or none (the copy limits)
        QTest::addColumn<QStringList>("esperado");
        for (const QString& backend : Backends::kinds())
            for (const bool peloDriver : {true, false}) {
                const char* como = peloDriver ? "pelo driver" : "sem tipo";
                QTest::addRow("%s %s: 1", qPrintable(backend), como) << backend << "1" << peloDriver << QStringList{"4/2"};
                // The limit counts result rows, not runs: the four newest include the single row
                // of run 3 and cut run 2 after its last occurrence.
                QTest::addRow("%s %s: 4", qPrintable(backend), como)
                    << backend << "4" << peloDriver << QStringList{"4/2", "4/1", "3/-", "2/2"};
                QTest::addRow("%s %s: mais que todos", qPrintable(backend), como)
                    << backend << "100" << peloDriver << QStringList{"4/2", "4/1", "3/-", "2/2", "2/1", "1/3", "1/2", "1/1"};
                // Zero is a real limit and leaves no rows; it does not mean "no limit".
                QTest::addRow("%s %s: zero", qPrintable(backend), como) << backend << "0" << peloDriver << QStringList{};
            }
    }
    void limiteTrazOsMaisNovos()
    {
        QFETCH(QString, qtd);
        QFETCH(bool, peloDriver);
        QFETCH(QStringList, esperado);
        BACKEND();
        TFiltroPesquisa filtro;
        filtro.QtdRegistros = qtd;
        TdmSentinela dm;
        dm.AtribuiConexao(b.db());
        // An empty kind leaves the statement without a limit, as formaDoLimite shows, so all eight
        // rows reach cdsAux and the cut is left to CopiaResultado.
        const QString tipo = peloDriver ? Db::driverName(b.db()) : QString();
        AbrePesquisa(dm.cdsAux(), filtro, tipo);
        // The copy would cut the rows anyway and hide a statement that came back unlimited, so the
        // size of the query's own result is checked before the copy.
        if (peloDriver)
            QVERIFY(dm.cdsAux().recordCount() <= qtd.toInt());
        auto cdsLog = CriaCdsLog(dm.cdsAux());
        // Unlike pesquisa, this copies an empty result too, so that the count of zero ends in an
        // empty list and not in a null pointer.
        QCOMPARE(CopiaResultado(dm.cdsAux(), *cdsLog, {}, LimiteRegistros(qtd)), QString());
        QCOMPARE(chaves(*cdsLog), esperado);
    }

    // The host's lists on the database: nothing checked still keeps to the host's modules, and
    // of "CENTRAL.EXE" to the host's processes (in any case of letters).
    void restricoesDoHost_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("marcados");
        QTest::addColumn<QStringList>("esperado");
        for (const QString& backend : Backends::kinds()) {
            // Run 7 falls out because its process is not on the host's list, runs 2 and 4 because
            // their modules are not. Run 1 stays although its process is not listed either: that
            // list binds only CENTRAL.EXE.
            QTest::addRow("%s: nada marcado", qPrintable(backend))
                << backend << QStringList{} << QStringList{"6/1", "3/-", "1/3", "1/2", "1/1"};
            QTest::addRow("%s: central marcada", qPrintable(backend)) << backend << QStringList{"CENTRAL.EXE"} << QStringList{"6/1"};
            // A checked module does not widen the host's list. Both conditions must hold, so
            // C.DLL, which has rows in the sample, finds nothing.
            QTest::addRow("%s: modulo fora do host", qPrintable(backend)) << backend << QStringList{"C.DLL"} << QStringList{};
        }
    }
    void restricoesDoHost()
    {
        QFETCH(QStringList, marcados);
        QFETCH(QStringList, esperado);
        BACKEND();
        b.run(6, QStringLiteral("CENTRAL.EXE"), QStringLiteral("Pedidos"), as(13, 0));
        b.occurrence(6, 1, QStringLiteral("N"), QStringLiteral("Pedido recebido"));
        b.run(7, QStringLiteral("CENTRAL.EXE"), QStringLiteral("Faturamento"), as(14, 0));
        b.occurrence(7, 1, QStringLiteral("N"), QStringLiteral("Nota emitida"));
        TFiltroPesquisa filtro;
        filtro.Modulos = marcados;
        filtro.ModulosHost = {QStringLiteral("A.DLL"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("O'Brien.dll")};
        // Written in small letters against the log's "Pedidos", to show that both sides are
        // compared in capitals.
        filtro.ProcessosHost = {QStringLiteral("pedidos"), QStringLiteral("Outro")};
        auto cdsLog = pesquisa(b, filtro);
        if (esperado.isEmpty()) {
            QVERIFY(!cdsLog);
            return;
        }
        QVERIFY(cdsLog);
        QCOMPARE(chaves(*cdsLog), esperado);
    }

    // The typed text and the message are compared in capitals, accented letters included, on
    // every kind (SQLite's own upper() would change only a to z).
    void acentosComoOBanco_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("acha");
        for (const QString& backend : Backends::kinds()) {
            const bool acentos = true;
            QTest::addRow("%s: minusculas acentuadas", qPrintable(backend)) << backend << "ação" << acentos;
            QTest::addRow("%s: como gravado", qPrintable(backend)) << backend << "AÇÃO" << true;
            QTest::addRow("%s: misturado", qPrintable(backend)) << backend << "aÇão" << acentos;
            QTest::addRow("%s: outra palavra", qPrintable(backend)) << backend << "emissão" << acentos;
        }
    }
    void acentosComoOBanco()
    {
        QFETCH(QString, texto);
        QFETCH(bool, acha);
        BACKEND();
        // The only message with these words. "Importação" and "Exportação" in the sample are
        // process names, which the message search does not read.
        b.run(8, QStringLiteral("A.DLL"), QStringLiteral("Acentos"), as(15, 0));
        b.occurrence(8, 1, QStringLiteral("N"), QStringLiteral("CONCLUSÃO DA AÇÃO DE EMISSÃO"));
        TFiltroPesquisa filtro;
        filtro.Mensagem = texto;
        auto cdsLog = pesquisa(b, filtro);
        // Only whether something was found is compared first, so that the rows are read only when
        // there is a dataset.
        QCOMPARE(bool(cdsLog), acha);
        if (acha)
            QCOMPARE(chaves(*cdsLog), QStringList{"8/1"});
    }

    // The same words find the same rows on every kind: case and the accents of the Latin
    // letters folded on both sides; % and _ are wildcards unless the search is literal, and the
    // literal search's own escape character is a character like any other.
    void mesmasLinhasEmTodosOsBancos_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("literal");
        QTest::addColumn<QStringList>("esperado");
        // The messages 8/1 to 8/3 hold the word in capitals, in small letters and with a capital
        // first. "Atenção!" in 8/11 is no match, since it has "nção" and not "ação".
        const QStringList acao{"8/3", "8/2", "8/1"};
        const QStringList epoca{"8/5", "8/4"};
        for (const QString& backend : Backends::kinds()) {
            // Must stay a named variable: k points into its bytes, and a temporary would be gone
            // before the rows below use the pointer.
            const QByteArray nome = backend.toLatin1();
            const char* k = nome.constData();
            QTest::addRow("%s: AÇÃO", k) << backend << "AÇÃO" << false << acao;
            QTest::addRow("%s: ação", k) << backend << "ação" << false << acao;
            QTest::addRow("%s: acao sem acentos", k) << backend << "acao" << false << acao;
            QTest::addRow("%s: época", k) << backend << "época" << false << epoca;
            QTest::addRow("%s: EPOCA", k) << backend << "EPOCA" << false << epoca;
            QTest::addRow("%s: Ünica com trema", k) << backend << "unica" << false << QStringList{"8/6"};
            // As a wildcard the % stands for anything, so "100" followed by a further 0 in 8/8
            // matches too; the literal search of the next row asks for the sign itself. The
            // doubled %% in the name is only how addRow writes one.
            QTest::addRow("%s: 100%% curinga", k) << backend << "100%" << false << QStringList{"8/8", "8/7"};
            QTest::addRow("%s: 100%% literal", k) << backend << "100%" << true << QStringList{"8/7"};
            // The underscore stands for any one character, which lets "campoax" in. The literal
            // search keeps to the message with a real underscore.
            QTest::addRow("%s: campo_x curinga", k) << backend << "campo_x" << false << QStringList{"8/10", "8/9"};
            QTest::addRow("%s: campo_x literal", k) << backend << "campo_x" << true << QStringList{"8/9"};
            QTest::addRow("%s: exclamacao literal", k) << backend << "ção!" << true << QStringList{"8/11"};
            // No message has these two characters side by side. Were the "!" taken as an escape,
            // the pattern would ask for a % alone and find 8/7.
            QTest::addRow("%s: escape literal", k) << backend << "!%" << true << QStringList{};
        }
    }
    void mesmasLinhasEmTodosOsBancos()
    {
        QFETCH(QString, texto);
        QFETCH(bool, literal);
        QFETCH(QStringList, esperado);
        BACKEND();
        b.run(8, QStringLiteral("A.DLL"), QStringLiteral("Palavras"), as(15, 0));
        b.occurrence(8, 1, QStringLiteral("N"), QStringLiteral("CONCLUSÃO DA AÇÃO DE EMISSÃO"));
        b.occurrence(8, 2, QStringLiteral("N"), QStringLiteral("conclusão da ação"));
        b.occurrence(8, 3, QStringLiteral("N"), QStringLiteral("Ação concluída"));
        b.occurrence(8, 4, QStringLiteral("N"), QStringLiteral("ÉPOCA DE FECHAMENTO"));
        b.occurrence(8, 5, QStringLiteral("N"), QStringLiteral("na época"));
        b.occurrence(8, 6, QStringLiteral("N"), QStringLiteral("ÜNICA"));
        b.occurrence(8, 7, QStringLiteral("N"), QStringLiteral("Desconto de 100% aplicado"));
        b.occurrence(8, 8, QStringLiteral("N"), QStringLiteral("Pedido 1000 gravado"));
        b.occurrence(8, 9, QStringLiteral("N"), QStringLiteral("campo_x vazio"));
        b.occurrence(8, 10, QStringLiteral("N"), QStringLiteral("campoax vazio"));
        b.occurrence(8, 11, QStringLiteral("N"), QStringLiteral("Atenção!"));
        TFiltroPesquisa filtro;
        filtro.Mensagem = texto;
        filtro.Literal = literal;
        auto cdsLog = pesquisa(b, filtro);
        QCOMPARE(cdsLog ? chaves(*cdsLog) : QStringList(), esperado);
    }

    // With EmTextos the words are also found inside the occurrence's statement, its pieces joined
    // where the log cut them, and inside its XML payload, folded as the messages; a piece is
    // joined only with the piece before it of the same occurrence.
    void procuraNosTextos_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("emTextos");
        QTest::addColumn<bool>("literal");
        QTest::addColumn<QStringList>("esperado");
        for (const QString& backend : Backends::kinds()) {
            const QByteArray nome = backend.toLatin1();
            const char* k = nome.constData();
            // Typed in small letters against "PED-4711" in the statement, so the folding is shown
            // to reach the SQL text and not only the messages.
            QTest::addRow("%s: no comando", k) << backend << "ped-4711" << true << false << QStringList{"9/1"};
            QTest::addRow("%s: so nas mensagens", k) << backend << "PED-4711" << false << false << QStringList{};
            // No single piece has the word: piece 0 of 9/2 ends in "PED-5" and piece 1 begins with
            // "822". It is found only if the two are put together with nothing between them.
            QTest::addRow("%s: partida entre duas pecas", k) << backend << "PED-5822" << true << false << QStringList{"9/2"};
            QTest::addRow("%s: no XML", k) << backend << "PED-9093" << true << false << QStringList{"9/3"};
            QTest::addRow("%s: acentos na peca e no XML", k) << backend << "acao" << true << false << QStringList{"9/3", "9/2"};
            // EmTextos adds places to look in and takes none away: these three are found by their
            // messages alone.
            QTest::addRow("%s: mensagem ainda vale", k) << backend << "gravando" << true << false << QStringList{"10/2", "9/2", "9/1"};
            QTest::addRow("%s: curinga no comando", k) << backend << "PED_4711" << true << false << QStringList{"9/1"};
            QTest::addRow("%s: literal no comando", k) << backend << "PED_4711" << true << true << QStringList{};
        }
    }
    void procuraNosTextos()
    {
        QFETCH(QString, texto);
        QFETCH(bool, emTextos);
        QFETCH(bool, literal);
        QFETCH(QStringList, esperado);
        BACKEND();
        // Five characters short of a full piece, so that with "PED-5" or "PED-6" added the piece
        // is exactly kTamanhoPecaSql long, the length at which the log cuts a statement.
        const QString corte = QString(kTamanhoPecaSql - 5, QLatin1Char('x'));
        b.run(9, QStringLiteral("A.DLL"), QStringLiteral("Pedidos"), as(16, 0));
        b.occurrence(9, 1, QStringLiteral("S"), QStringLiteral("Gravando"));
        b.sqlPiece(9, 1, 0, QStringLiteral("insert into PEDIDOS (NUMERO) values ('PED-4711')"));
        b.occurrence(9, 2, QStringLiteral("S"), QStringLiteral("Gravando lote"));
        // Piece 1 is written before piece 0 on purpose of the test: the order must come from the
        // piece number, not from the order of the rows in the table.
        b.sqlPiece(9, 2, 1, QStringLiteral("822', 'AÇÃO')"));
        b.sqlPiece(9, 2, 0, corte + QStringLiteral("PED-5"));
        b.occurrence(9, 3, QStringLiteral("X"), QStringLiteral("XML Envio"));
        b.xml(9, 3, QStringLiteral("<pedido numero=\"PED-9093\">ação</pedido>"));
        // Another run whose second piece would complete the word of 9/2 if pieces of different
        // runs were joined, and whose own pieces, joined, hold it only apart.
        b.run(10, QStringLiteral("A.DLL"), QStringLiteral("Pedidos"), as(17, 0));
        b.occurrence(10, 2, QStringLiteral("S"), QStringLiteral("Gravando outro"));
        b.sqlPiece(10, 2, 0, corte + QStringLiteral("PED-6"));
        b.sqlPiece(10, 2, 1, QStringLiteral("822', 'x')"));
        b.sqlPiece(10, 2, 2, QStringLiteral("PED-5 fim"));
        TFiltroPesquisa filtro;
        filtro.Mensagem = texto;
        filtro.EmTextos = emTextos;
        filtro.Literal = literal;
        auto cdsLog = pesquisa(b, filtro);
        QCOMPARE(cdsLog ? chaves(*cdsLog) : QStringList(), esperado);
    }

    // Reading a whole result from SQLite: a text equal to the row before's in the same column
    // comes back as the same value, sharing its characters; empty and null stay apart.
    void textosRepetidosNaLeitura()
    {
        // Uses the SQLite database directly and a table of its own, so it needs neither BACKEND()
        // nor the sample log.
        const QSqlDatabase db = m_bancos.sqlite.db();
        QVERIFY(m_bancos.sqlite.exec(QStringLiteral("create table if not exists REPETIDOS (N integer, T varchar(20))")));
        QVERIFY(m_bancos.sqlite.exec(QStringLiteral("delete from REPETIDOS")));
        // Equal texts on neighbouring rows at 0 and 1, 3 and 4, 6 and 7; nulls next to empty texts
        // on both sides; and "b" at 8 and 11 with two nulls between.
        const QVariantList textos{QStringLiteral("a"), QStringLiteral("a"), QVariant(), QStringLiteral(""),
                                  QStringLiteral(""), QVariant(), QStringLiteral("ação"), QStringLiteral("ação"),
                                  QStringLiteral("b"), QVariant(), QVariant(), QStringLiteral("b")};
        for (int i = 0; i < textos.size(); ++i)
            QVERIFY(m_bancos.sqlite.exec(QStringLiteral("insert into REPETIDOS values (?, ?)"),
                                         {i, textos.at(i).isNull() ? QVariant(QMetaType(QMetaType::QString)) : textos.at(i)}));
        Db::SqlDataSet sds(db);
        sds.setCommandText(QStringLiteral("select N, T from REPETIDOS order by N"));
        sds.open();
        QVariantList lidos;
        // Called once per row with the values of its columns, here N and T; returning true asks
        // for the next row. The values are copied into lidos, but a copied QString still shares
        // its characters, so the sharing can be checked afterwards.
        sds.readRows([&lidos](const QVariant* valores, int) {
            lidos << valores[1];
            return true;
        });
        QCOMPARE(lidos.size(), textos.size());
        for (int i = 0; i < textos.size(); ++i) {
            // Null has to be compared apart from the text: a null value also reads as an empty
            // string, and the next line alone would take one for the other.
            QCOMPARE(lidos.at(i).isNull(), textos.at(i).isNull());
            QCOMPARE(lidos.at(i).toString(), textos.at(i).toString());
        }
        QVERIFY(lidos.at(0).toString().isSharedWith(lidos.at(1).toString()));
        QVERIFY(lidos.at(6).toString().isSharedWith(lidos.at(7).toString()));
        QVERIFY(!lidos.at(8).toString().isSharedWith(lidos.at(11).toString()));  // not on the row before

        // A result whose first row is null, then empty.
        sds.setCommandText(QStringLiteral("select N, T from REPETIDOS where N >= 2 order by N"));
        sds.open();
        lidos.clear();
        sds.readRows([&lidos](const QVariant* valores, int) {
            lidos << valores[1];
            return true;
        });
        // Twelve rows less the two left out by N >= 2. The result now begins with a null, when
        // there is no row before to compare with, and then an empty text that must not be taken
        // for a repeated null.
        QCOMPARE(lidos.size(), 10);
        QVERIFY(lidos.at(0).isNull());
        QVERIFY(!lidos.at(1).isNull());
        QCOMPARE(lidos.at(1).toString(), QString(""));
    }

    // Run numbers as they were written, however round: PostgreSQL's numeric column would come
    // back as a real number, which shows 1000000 as "1e+06".
    void numerosDeExecucaoComoGravados_data() { addBackends(); }
    void numerosDeExecucaoComoGravados()
    {
        BACKEND();
        // With the usual six significant digits a real number would lose them differently: 1000000
        // turns into "1e+06", and 123456789 into "1.23457e+08". 2000000000 still fits a 32-bit
        // integer, whose limit is 2147483647.
        for (const int processo : {1000000, 2000000000, 123456789}) {
            b.run(processo, QStringLiteral("GRANDE.DLL"), QStringLiteral("Numeração"), as(16, 0));
            b.occurrence(processo, 1, QStringLiteral("N"), QStringLiteral("Execução de número grande"));
        }
        TFiltroPesquisa filtro;
        filtro.Modulos = {QStringLiteral("GRANDE.DLL")};
        auto cdsLog = pesquisa(b, filtro);
        QVERIFY(cdsLog);
        QCOMPARE(chaves(*cdsLog), (QStringList{"2000000000/1", "123456789/1", "1000000/1"}));
        cdsLog->first();
        QCOMPARE(cdsLog->fieldAsInteger(QStringLiteral("PROCESSO")), 2000000000);
        QCOMPARE(Db::displayText(cdsLog->fieldValue(QStringLiteral("PROCESSO"))), QStringLiteral("2000000000"));
        // The record limit's form too.
        filtro.QtdRegistros = QStringLiteral("1");
        // The limited statement names the run number twice, in the inner select and in the outer
        // order, so it is checked that the number comes through whole there as well.
        cdsLog = pesquisa(b, filtro);
        QVERIFY(cdsLog);
        QCOMPARE(chaves(*cdsLog), QStringList{"2000000000/1"});
    }

    // A backslash in the typed text is a character like any other, as the log's messages
    // (paths of files) hold it: PostgreSQL's like would take it for an escape character.
    void mensagemComBarraInvertida_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperado");
        for (const QString& backend : Backends::kinds()) {
            const QByteArray nome = backend.toLatin1();
            const char* k = nome.constData();
            QTest::addRow("%s: caminho", k) << backend << "C:\\Temp\\" << QStringList{"9/1"};
            QTest::addRow("%s: barra antes de letra", k) << backend << "\\pedido" << QStringList{"9/1"};
            // The backslash is an ordinary character and the % after it still a wildcard, so it
            // matches "\pedido_1.xml". As an escape it would turn the % into a plain sign, which
            // neither message has.
            QTest::addRow("%s: barra antes de %%", k) << backend << "\\%.xml" << QStringList{"9/1"};
            QTest::addRow("%s: sem a barra", k) << backend << "C:Temp" << QStringList{"9/2"};
            QTest::addRow("%s: curinga _", k) << backend << "pedido_1" << QStringList{"9/2", "9/1"};
            QTest::addRow("%s: so a barra", k) << backend << "\\" << QStringList{"9/1"};
        }
    }
    void mensagemComBarraInvertida()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, esperado);
        BACKEND();
        b.run(9, QStringLiteral("ARQUIVOS.DLL"), QStringLiteral("Gravação"), as(17, 0));
        b.occurrence(9, 1, QStringLiteral("N"), QStringLiteral("Gravado em C:\\Temp\\pedido_1.xml"));
        b.occurrence(9, 2, QStringLiteral("N"), QStringLiteral("Gravado em C:Temppedido_1.xml"));
        TFiltroPesquisa filtro;
        filtro.Mensagem = texto;
        auto cdsLog = pesquisa(b, filtro);
        QVERIFY2(cdsLog, qPrintable(texto));
        QCOMPARE(chaves(*cdsLog), esperado);
    }

    void erroNaCopia_data() { addBackends(); }
    void erroNaCopia()
    {
        BACKEND();
        TdmSentinela dm;
        dm.AtribuiConexao(b.db());
        AbrePesquisa(dm.cdsAux(), TFiltroPesquisa{}, QString());
        QString aviso;
        // A dataset that is not open fails at the first row: nothing is copied.
        Db::ClientDataSet fechado;
        // Only the field is defined; createDataSet is not called, so the dataset stays closed and
        // cannot take a row.
        fechado.addFieldDef(QStringLiteral("PROCESSO"), QMetaType::Int);
        aviso = CopiaResultado(dm.cdsAux(), fechado);
        // Only the beginning is compared, since the reason that follows depends on the error. The
        // failure comes back as this text and does not leave CopiaResultado as an exception.
        QVERIFY2(aviso.startsWith(QStringLiteral("Não foi possivel realizar a pesquisa. Motivo: ")), qPrintable(aviso));
        QCOMPARE(fechado.recordCount(), 0);
    }
};

// Runs with a QCoreApplication and no window system, which is enough for the database drivers. The
// include after it brings in the code that moc makes for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestConsultaLog)
#include "test_consultalog.moc"
