// The language of the texts: what a setting names, and the English translation installed for as
// long as a Traducao lives (and Qt's own Portuguese texts only under Portuguese).

#include "Error.h"
#include "FilterParser.h"
#include "HostBoundary.h"
#include "HostLink.h"
#include "Idioma.h"
#include "PalavrasDoLog.h"
#include "TraducaoQt.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <optional>
#include <thread>

using namespace Sentinela;

// Makes a room's error and gives back its message.
using Falha = std::function<QString()>;

Q_DECLARE_METATYPE(std::optional<Sentinela::Idioma>)
Q_DECLARE_METATYPE(Falha)

namespace {

QString traduzido(const char* contexto, const char* texto)
{
    return QCoreApplication::translate(contexto, texto);
}

QString mensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& error) {
        return errorMessage(error);
    }
    return QStringLiteral("(no error)");
}

// What a host's worker thread gets: the message made on a thread of its own.
QString numaThread(const Falha& falha)
{
    QString mensagem;
    std::thread worker([&] { mensagem = falha(); });
    worker.join();
    return mensagem;
}

}  // namespace

class TestIdioma : public QObject {
    Q_OBJECT

private slots:
    void nomes_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<std::optional<Idioma>>("idioma");
        QTest::newRow("en") << "en" << std::optional(Idioma::Ingles);
        QTest::newRow("en_US.UTF-8") << "en_US.UTF-8" << std::optional(Idioma::Ingles);
        QTest::newRow("en-GB") << "en-GB" << std::optional(Idioma::Ingles);
        QTest::newRow("English") << "English" << std::optional(Idioma::Ingles);
        QTest::newRow("pt") << "pt" << std::optional(Idioma::Portugues);
        QTest::newRow("pt_BR") << " pt_BR " << std::optional(Idioma::Portugues);
        QTest::newRow("português") << "português" << std::optional(Idioma::Portugues);
        QTest::newRow("empty") << "" << std::optional<Idioma>();
        QTest::newRow("C") << "C" << std::optional<Idioma>();
        QTest::newRow("entry") << "entry" << std::optional<Idioma>();
        QTest::newRow("de_DE") << "de_DE" << std::optional<Idioma>();
    }
    void nomes()
    {
        QFETCH(QString, nome);
        QFETCH(std::optional<Idioma>, idioma);
        QCOMPARE(idiomaDoNome(nome), idioma);
        if (idioma)
            QCOMPARE(idiomaEscolhido(nome), *idioma);
        else
            QCOMPARE(idiomaEscolhido(nome), idiomaDoSistema());
    }

    // The English texts exactly while the translation lives; nested, the inner one's language.
    void traducao()
    {
        QCOMPARE(idiomaAtual(), Idioma::Portugues);
        QCOMPARE(idiomaDoPrograma(), std::optional<Idioma>());
        QCOMPARE(traduzido("Sentinela::ErrorBox", "Aviso"), QStringLiteral("Aviso"));
        {
            const Traducao ingles(Idioma::Ingles);
            QCOMPARE(ingles.idioma(), Idioma::Ingles);
            QCOMPARE(idiomaAtual(), Idioma::Ingles);
            QCOMPARE(idiomaDoPrograma(), std::optional(Idioma::Ingles));
            // What another copy of this code (the shared library's, in a host program) sees.
            QCOMPARE(QCoreApplication::instance()->property("sentinelaIdioma").toString(), QStringLiteral("en"));
            QCOMPARE(traduzido("Sentinela::ErrorBox", "Aviso"), QStringLiteral("Warning"));
            QCOMPARE(traduzido("Sentinela::Cli", "execuções"), QStringLiteral("runs"));
            QCOMPARE(palavraDoTipo(QStringLiteral("E")), QStringLiteral("Error"));
            {
                const Traducao portugues(Idioma::Portugues);
                QCOMPARE(idiomaAtual(), Idioma::Portugues);
                QCOMPARE(idiomaDoPrograma(), std::optional(Idioma::Portugues));
                QCOMPARE(palavraMostrada(QStringLiteral("Concluído")), QStringLiteral("Concluído"));
            }
            QCOMPARE(idiomaAtual(), Idioma::Ingles);
            QCOMPARE(palavraMostrada(QStringLiteral("Concluído")), QStringLiteral("Completed"));
        }
        QCOMPARE(idiomaAtual(), Idioma::Portugues);
        QCOMPARE(idiomaDoPrograma(), std::optional<Idioma>());
        QCOMPARE(traduzido("Sentinela::ErrorBox", "Aviso"), QStringLiteral("Aviso"));
        QCOMPARE(palavraDoTipo(QStringLiteral("E")), QStringLiteral("Erro"));
    }

    // A room's error as the code makes it, on the main thread and on a worker (a host calls the
    // library from its own threads): English while the translation lives, Portuguese again after.
    void errosDasSalas_data()
    {
        QTest::addColumn<Falha>("falha");
        QTest::addColumn<QString>("portugues");
        QTest::addColumn<QString>("ingles");
        QTest::newRow("appserver: a host link's port")
            << Falha([] {
                   return mensagemDe([] {
                       DataSnap::HostLinkArguments link;
                       link.host = QStringLiteral("servidor.exemplo");
                       link.port = 70000;
                       DataSnap::hostLinkSettings(link);
                   });
               })
            << QStringLiteral("Porta inválida do servidor de aplicação: 70000")
            << QStringLiteral("Invalid application server port: 70000");
        QTest::newRow("db: a client dataset's filter without its value")
            << Falha([] { return mensagemDe([] { Db::FilterParser::parse(QStringLiteral("TIPO =")); }); })
            << QStringLiteral("Filtro inválido (esperado um valor, posição 7): TIPO =")
            << QStringLiteral("Invalid filter (a value expected, position 7): TIPO =");
        QTest::newRow("recording: a host's call without its connection")
            << Falha([] { return mensagemDe([] { Boundary::connection(nullptr); }); })
            << QStringLiteral("Conexão nula: o programa não passou a conexão com o banco de dados")
            << QStringLiteral("Null connection: the program did not pass the database connection");
    }
    void errosDasSalas()
    {
        QFETCH(Falha, falha);
        QFETCH(QString, portugues);
        QFETCH(QString, ingles);
        QCOMPARE(falha(), portugues);
        {
            const Traducao traducao(Idioma::Ingles);
            QCOMPARE(falha(), ingles);
            QCOMPARE(numaThread(falha), ingles);
        }
        QCOMPARE(numaThread(falha), portugues);
    }

    // Qt's own texts in Portuguese with the Portuguese texts, left as Qt's under English.
    void textosDoQt()
    {
        {
            const TraducaoQt qt;
            QVERIFY2(TraducaoQt::instalada(), "Qt's Portuguese translation (qt6-translations-l10n) is installed");
        }
        QVERIFY(!TraducaoQt::instalada());
        const Traducao ingles(Idioma::Ingles);
        const TraducaoQt qt;
        QVERIFY(!TraducaoQt::instalada());
    }
};

QTEST_GUILESS_MAIN(TestIdioma)
#include "test_idioma.moc"
