// The windows and the command line under the English translation, as a site whose operators do
// not read Portuguese sees them: no text on any control, caption, header, tip, message box or
// help page is left in Portuguese.
//
// A text is Portuguese when it is one of the translations' Portuguese texts (those whose English
// differs), or holds a letter or a word only Portuguese has (ã, ç, "não", "de", ...). What the
// log holds (module names, messages: a host's texts) is no text of the program and is not looked
// at; the words the log's statements write for its codes (Erro, Andamento, ...) are.
//
// Set SENTINELA_SCREENSHOTS to a folder to have the test save the monitor and the search window
// in English (monitor-en.png, pesquisalog-en.png).

#include "ConfigConexao.h"
#include "ConfiguracaoMonitor.h"
#include "ErrorBox.h"
#include "Idioma.h"
#include "PalavrasDoLog.h"
#include "PesquisaLog.h"
#include "RelatorioLog.h"
#include "ViewText.h"
#include "WindowsFixture.h"
#include "monitor.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QXmlStreamReader>

using namespace Sentinela;
using namespace WindowsTest;

namespace {

// The Portuguese texts of the translation file whose English is another text.
QSet<QString> portuguesDaTraducao()
{
    QSet<QString> textos;
    QFile arquivo(QStringLiteral(SENTINELA_TS_FILE));
    if (!arquivo.open(QIODevice::ReadOnly))
        return textos;
    QXmlStreamReader xml(&arquivo);
    QString fonte;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source"))
            fonte = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && xml.readElementText() != fonte)
            textos << fonte.trimmed();
    }
    return textos;
}

// Why a text reads as Portuguese, or nothing. Words a text may hold in any language: the
// names of the languages themselves.
QString motivoPortugues(const QString& texto, const QSet<QString>& conhecidos)
{
    static const QRegularExpression letras(QStringLiteral("[ãõçÃÕÇáéíóúÁÉÍÓÚâêôÂÊÔà]"));
    static const QRegularExpression palavras(
        QStringLiteral("\\b(não|de|da|dos|das|em|para|com|sem|uma|os|ao|pelo|pela|ou|é|são|já|até)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString t = texto;
    t.remove(QStringLiteral("português")).remove(QStringLiteral("Português"));
    const auto ao_redor = [&t](const QRegularExpressionMatch& m) {
        return t.mid(std::max<qsizetype>(0, m.capturedStart() - 20), m.capturedLength() + 40).simplified();
    };
    for (const QString& linha : t.split(QLatin1Char('\n'))) {
        const QString l = linha.trimmed();
        if (!l.isEmpty() && conhecidos.contains(l))
            return QStringLiteral("a Portuguese text of the translations: \"%1\"").arg(l);
    }
    if (const QRegularExpressionMatch m = letras.match(t); m.hasMatch())
        return QStringLiteral("the letter '%1' in \"%2\"").arg(m.captured(), ao_redor(m));
    if (const QRegularExpressionMatch m = palavras.match(t); m.hasMatch())
        return QStringLiteral("the word '%1' in \"%2\"").arg(m.captured(), ao_redor(m));
    return {};
}

// The texts a window shows of its own: captions, titles, tips, placeholders, tabs, actions,
// the grids' column headers. Not the contents of lists, edits and grids (the log's).
QStringList textosDaJanela(QWidget* janela)
{
    QStringList textos{janela->windowTitle()};
    QList<QWidget*> widgets = janela->findChildren<QWidget*>();
    widgets << janela;
    for (QWidget* w : std::as_const(widgets)) {
        textos << w->toolTip() << w->statusTip() << w->whatsThis();
        if (auto* label = qobject_cast<QLabel*>(w))
            textos << label->text();
        if (auto* botao = qobject_cast<QAbstractButton*>(w))
            textos << botao->text();
        if (auto* grupo = qobject_cast<QGroupBox*>(w))
            textos << grupo->title();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            textos << edit->placeholderText();
        if (auto* abas = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < abas->count(); ++i)
                textos << abas->tabText(i) << abas->tabToolTip(i);
        for (QAction* acao : w->actions())
            textos << acao->text() << acao->toolTip();
        if (auto* grade = qobject_cast<QTableView*>(w); grade && grade->model())
            for (int c = 0; c < grade->model()->columnCount(); ++c)
                if (!grade->isColumnHidden(c))
                    textos << grade->model()->headerData(c, Qt::Horizontal).toString();
    }
    textos.removeAll(QString());
    return textos;
}

// The cells of the grids' columns that show the log's words (kind, status, duration, the
// closing line), as shown.
QStringList palavrasDasGrades(QWidget* janela)
{
    QStringList textos;
    for (QTableView* grade : janela->findChildren<QTableView*>()) {
        QAbstractItemModel* modelo = grade->model();
        if (!modelo)
            continue;
        for (int c = 0; c < modelo->columnCount(); ++c) {
            const QString cabecalho = modelo->headerData(c, Qt::Horizontal).toString();
            if (cabecalho != QLatin1String("Type") && cabecalho != QLatin1String("Status") &&
                cabecalho != QLatin1String("Duration"))
                continue;
            for (int r = 0; r < modelo->rowCount(); ++r)
                textos << modelo->index(r, c).data().toString();
        }
    }
    textos.removeAll(QString());
    return textos;
}

void escreveDocumento(const LogDb& log, const QString& idioma = {})
{
    QDir().mkpath(QFileInfo(caminhoConfiguracaoMonitor()).absolutePath());
    ConfiguracaoMonitor valores;
    valores.Tipo = log.tipo();
    valores.DataBase = log.dataBase();
    valores.DMS = QStringLiteral("1");
    valores.intervalo = 600;
    valores.logDetalhado = true;
    valores.idioma = idioma;
    gravaConfiguracaoMonitor(caminhoConfiguracaoMonitor(), valores);
}

struct Amostra {
    LogDb log;
    Amostra()
    {
        log.run(QStringLiteral("Financeiro"), QStringLiteral("Importação de títulos"), QStringLiteral("Matriz"),
                {{"N", "Iniciando processamento"}, {"S", "select * from TITULO"}, {"N", "120 títulos lidos"}});
        log.run(QStringLiteral("Pedidos"), QStringLiteral("Envio de pedidos"), QStringLiteral("Filial 2"),
                {{"N", "Iniciando processamento"},
                 {"X", "<Pedido numero=\"7\"/>"},
                 {"E", "Falha ao enviar o pedido 7: tempo esgotado"}},
                QStringLiteral("E"));
        log.run(QStringLiteral("Financeiro"), QStringLiteral("Baixa de títulos"), QStringLiteral("Filial 2"),
                {{"N", "Iniciando processamento"}}, QStringLiteral("A"));
    }
};

struct Saida {
    int status = -1;
    QString texto;
};

Saida sentinela(const QStringList& argumentos, const QString& lang)
{
    QProcess processo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), lang);
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LANGUAGE"));
    processo.setProcessEnvironment(env);
    processo.start(QStringLiteral(SENTINELA_COMMAND), argumentos);
    if (!processo.waitForFinished(60000))
        return {};
    return {processo.exitCode(),
            QString::fromUtf8(processo.readAllStandardOutput()) + QString::fromUtf8(processo.readAllStandardError())};
}

}  // namespace

class TestIngles : public QObject {
    Q_OBJECT

    QSet<QString> m_portugues;

    // Fails naming every text of the list that reads as Portuguese.
    void semPortugues(const QStringList& textos, const char* onde)
    {
        QStringList achados;
        for (const QString& texto : textos)
            if (const QString motivo = motivoPortugues(texto, m_portugues); !motivo.isEmpty())
                achados << motivo;
        QVERIFY2(achados.isEmpty(), qPrintable(QStringLiteral("%1 shows Portuguese: %2")
                                                   .arg(QLatin1String(onde), achados.join(QStringLiteral(", ")))));
    }

private slots:
    void initTestCase()
    {
        m_portugues = portuguesDaTraducao();
        QVERIFY2(m_portugues.size() > 300, "the translation file holds the program's texts");
        // The detector itself: the Portuguese of the program and of a new text, not the English.
        QVERIFY(!motivoPortugues(QStringLiteral("Pesquisar"), m_portugues).isEmpty());
        QVERIFY(!motivoPortugues(QStringLiteral("Gravação concluída"), m_portugues).isEmpty());
        QVERIFY(!motivoPortugues(QStringLiteral("Nenhum registro de hoje"), m_portugues).isEmpty());
        QVERIFY(motivoPortugues(QStringLiteral("Search earlier logs"), m_portugues).isEmpty());
    }

    // The monitor in both forms, its connection dialog, viewer and search window, the report.
    void monitor()
    {
        Amostra amostra;
        escreveDocumento(amostra.log);
        const Traducao ingles(Idioma::Ingles);
        TfrmMonitor janela;
        janela.setWindowState(Qt::WindowNoState);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.resize(1280, 600);
        for (int forma : {0, 1}) {
            QTest::mouseClick(janela.rgblogItens->button(forma), Qt::LeftButton);
            QTest::mouseClick(janela.jvbtbtnatualizalog, Qt::LeftButton);
            QTRY_VERIFY(!janela.atualizando());  // the refresh reads off the window's thread
            QTRY_VERIFY(janela.dataModule()->cdsLogFinal().recordCount() > 0);
            semPortugues(textosDaJanela(&janela), forma == 0 ? "the monitor, complete" : "the monitor, summary");
            const QStringList palavras = palavrasDasGrades(&janela);
            QVERIFY(!palavras.isEmpty());
            semPortugues(palavras, "the monitor's kinds and statuses");
        }
        QTest::mouseClick(janela.rgblogItens->button(0), Qt::LeftButton);
        QTest::mouseClick(janela.jvbtbtnatualizalog, Qt::LeftButton);
        QTRY_VERIFY(!janela.atualizando());
        const QStringList palavras = palavrasDasGrades(&janela);
        QVERIFY2(palavras.contains(QStringLiteral("Error")) && palavras.contains(QStringLiteral("SQL")),
                 qPrintable(palavras.join(QLatin1Char(','))));
        if (const QString pasta = screenshotFolder(); !pasta.isEmpty()) {
            janela.gdrMonitorCompleto->setCurrentIndex(janela.gdrMonitorCompleto->model()->index(1, 4));
            QTest::qWait(50);
            QVERIFY(janela.grab().save(pasta + QStringLiteral("/monitor-en.png")));
        }

        TfrmConfigConexao dialogo(&janela);
        semPortugues(textosDaJanela(&dialogo), "the connection dialog");
        TfrmViewText visualizador(&janela);
        semPortugues(textosDaJanela(&visualizador), "the viewer");
    }

    void pesquisa()
    {
        Amostra amostra;
        DataModule dm(amostra.log.path);
        const Traducao ingles(Idioma::Ingles);
        TfrmPesquisaLog janela;
        QStringList mensagens;
        janela.SetMensageiro([&mensagens](QMessageBox::Icon, const QString& texto) { mensagens << texto; });
        janela.setWindowState(Qt::WindowNoState);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.resize(900, 600);
        semPortugues(textosDaJanela(&janela), "the search window");
        janela.btnBuscaClick();
        QVERIFY(janela.cdsLog() && janela.cdsLog()->recordCount() > 0);
        semPortugues(textosDaJanela(&janela), "the search window's result");
        semPortugues(palavrasDasGrades(&janela), "the search's kinds");
        semPortugues({janela.edttIPO->text()}, "the search's detail");
        semPortugues(mensagens, "the search's messages");
        if (const QString pasta = screenshotFolder(); !pasta.isEmpty())
            QVERIFY(janela.grab().save(pasta + QStringLiteral("/pesquisalog-en.png")));

        TRelatorioLog relatorio;
        relatorio.Prepara(*janela.cdsLog());
        relatorio.SetImprimeSQL(true);
        QStringList impressos;
        for (const TPaginaRelatorio& pagina : relatorio.Compoe())
            for (const TElementoRelatorio& e : pagina.elementos)
                if (e.nome.startsWith(QLatin1String("lbl")) || e.nome == QLatin1String("rlbEmpresa") ||
                    e.nome == QLatin1String("TIPO"))
                    impressos << e.texto;
        QVERIFY(impressos.contains(QStringLiteral("Log Query")));
        semPortugues(impressos, "the report");
    }

    // The message box's titles, and the words of the log's codes as every reader shows them.
    void mensagensEPalavras()
    {
        const Traducao ingles(Idioma::Ingles);
        QStringList titulos;
        ModalHandler titulo([&titulos](QWidget* janela) {
            if (auto* caixa = qobject_cast<QMessageBox*>(janela)) {
                titulos << caixa->windowTitle();
                caixa->accept();
                return true;
            }
            return false;
        });
        for (const QMessageBox::Icon icone : {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information})
            showError(nullptr, QStringLiteral("x"), icone);
        QCOMPARE(titulos, (QStringList{"Error", "Warning", "Information"}));
        QCOMPARE(palavraDoStatus(QStringLiteral("A")), QStringLiteral("Running"));
        QCOMPARE(palavraMostrada(QStringLiteral("Processamento Concluído")), QStringLiteral("Processing Completed"));
        QCOMPARE(palavraMostrada(QStringLiteral("Importação")), QStringLiteral("Importação"));  // the log's own
    }

    // Every help page of the command line, under an English system.
    void linhaDeComando_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("--help") << QStringList{"--help"};
        for (const char* comando : {"ddl", "apply", "sample", "monitor", "purge", "tail", "export", "journal", "watch"})
            QTest::newRow(comando) << QStringList{QLatin1String(comando), QStringLiteral("--help")};
        QTest::newRow("a wrong command line") << QStringList{"export"};
        QTest::newRow("an unknown command") << QStringList{"exportar"};
        QTest::newRow("a log that is not there") << QStringList{"tail", "sqlite:/nonexistent/log.db"};
    }
    void linhaDeComando()
    {
        QFETCH(QStringList, argumentos);
        const Saida saida = sentinela(argumentos, QStringLiteral("en_US.UTF-8"));
        QVERIFY(saida.status >= 0);
        QVERIFY(!saida.texto.isEmpty());
        // The journal's help names the kinds of its entries as its listing prints them.
        QString texto = saida.texto.simplified();
        texto.remove(QStringLiteral("(processo, ocorrência, sql, xml, encerramento:"));
        texto.remove(QStringLiteral("(1, on or sim:"));
        semPortugues({texto}, "the command line");
    }

    // --lang wins over the system's language; the settings document's IDIOMA over the program's.
    void escolhaDoIdioma()
    {
        QVERIFY(sentinela({"--help"}, QStringLiteral("en_US.UTF-8")).texto.startsWith(QLatin1String("Usage:")));
        QVERIFY(sentinela({"--help"}, QStringLiteral("C.UTF-8")).texto.startsWith(QLatin1String("Uso:")));
        QVERIFY(sentinela({"--help"}, QStringLiteral("pt_BR.UTF-8")).texto.startsWith(QLatin1String("Uso:")));
        QVERIFY(sentinela({"--lang", "en", "--help"}, QStringLiteral("C.UTF-8")).texto.startsWith(QLatin1String("Usage:")));
        QVERIFY(sentinela({"--help", "--lang=pt"}, QStringLiteral("en_US.UTF-8")).texto.startsWith(QLatin1String("Uso:")));
        const Saida errada = sentinela({"--lang", "klingon", "--help"}, QStringLiteral("C.UTF-8"));
        QCOMPARE(errada.status, 2);
        QVERIFY(errada.texto.contains(QLatin1String("--lang")));

        LogDb log;
        escreveDocumento(log, QStringLiteral("en"));
        QCOMPARE(idiomaDasJanelas(), Idioma::Ingles);
        {
            const Traducao ingles(Idioma::Ingles);
            escreveDocumento(log, QStringLiteral("pt_BR"));
            QCOMPARE(idiomaDasJanelas(), Idioma::Portugues);  // the site's setting first
            escreveDocumento(log);
            QCOMPARE(idiomaDasJanelas(), Idioma::Ingles);  // then the program's
        }
        // The monitor keeps the site's setting when it writes the document again.
        escreveDocumento(log, QStringLiteral("en"));
        {
            TfrmMonitor janela;
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            janela.close();
        }
        const std::optional<ConfiguracaoMonitor> lida = leConfiguracaoMonitor(caminhoConfiguracaoMonitor());
        QVERIFY(lida);
        QCOMPARE(lida->idioma, QStringLiteral("en"));
    }
};

QTEST_MAIN(TestIngles)
#include "test_ingles.moc"
