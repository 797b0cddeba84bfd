// The IN lists the readers write: numbers, names as literals, and a list from outside read back
// literal by literal (anything that is not a list of literals is refused, saying why).

#include "DbAccess.h"
#include "SqlLists.h"

#include <QTest>

using namespace Sentinela;

// Checks the text of the lists character by character, since it goes straight into SQL. Numbers
// and names are written by the program; a list from outside is parsed and written again in the
// same canonical form, or refused with a DbError.
class TestSqlLists : public QObject {
    Q_OBJECT

private slots:
    void numeros()
    {
        QCOMPARE(numberList({}), QString());
        QCOMPARE(numberList({7}), QStringLiteral("7"));
        // 2147483648 is one more than a 32-bit integer holds, so the values must stay 64-bit.
        // Numbers are joined by a bare comma, literals by a comma and a space.
        QCOMPARE(numberList({1, 2147483648LL, -3}), QStringLiteral("1,2147483648,-3"));
    }

    void literais()
    {
        QCOMPARE(ListaLiterais({}), QString());
        // The apostrophe is doubled, so it stays inside its literal.
        QCOMPARE(ListaLiterais({QStringLiteral("D'Ávila"), QStringLiteral("Vendas")}),
                 QStringLiteral("'D''Ávila', 'Vendas'"));
    }

    void verificada_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("canonica");
        // Empty or blank text gives an empty list, not a refusal.
        QTest::newRow("vazia") << QString() << QString();
        QTest::newRow("brancos") << QStringLiteral("  ") << QString();
        QTest::newRow("uma") << QStringLiteral("'A'") << QStringLiteral("'A'");
        QTest::newRow("sem espacos") << QStringLiteral("'A','B'") << QStringLiteral("'A', 'B'");
        // Neither a doubled quote nor a comma inside quotes ends a literal.
        QTest::newRow("aspas dobradas e virgula dentro") << QStringLiteral(" 'D''Ávila' ,  'x, y' ")
                                                         << QStringLiteral("'D''Ávila', 'x, y'");
    }
    void verificada()
    {
        QFETCH(QString, lista);
        QFETCH(QString, canonica);
        QCOMPARE(ListaLiteraisVerificada(lista), canonica);
    }

    // Each refusal names its reason, as the person who sees it reads it.
    void recusada_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("sem aspas") << QStringLiteral("A") << QStringLiteral("esperado um texto entre aspas simples");
        // After a closed literal only a comma or the end may follow, so the parenthesis is
        // refused.
        QTest::newRow("injecao") << QStringLiteral("'A') or (1=1") << QStringLiteral("esperada uma vírgula");
        QTest::newRow("nao fechada") << QStringLiteral("'A") << QStringLiteral("texto sem aspas de fechamento");
        QTest::newRow("virgula no fim") << QStringLiteral("'A',") << QStringLiteral("vírgula sem valor");
    }
    void recusada()
    {
        QFETCH(QString, lista);
        QFETCH(QString, motivo);
        try {
            ListaLiteraisVerificada(lista);
            QFAIL("the list was taken");
        } catch (const Db::DbError& erro) {
            // Both arguments are replaced in one pass, so a percent sign in the list would stay as
            // it is.
            QCOMPARE(erro.message(), QStringLiteral("Lista de valores inválida (%1): %2").arg(motivo, lista));
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlLists)
#include "test_sqllists.moc"
