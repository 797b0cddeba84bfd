// The search window offscreen on real log databases: the lists filled on show and rebuilt
// when the focus leaves a list, the host's module and process restrictions, the search with
// its grid, filter row, footer, detail panel and warnings, "Limpar", the viewer button, the
// application-server technology and the host's entry point.

#include "ConsultaEntry.h"
#include "EditNumero.h"
#include "LogFixture.h"
#include "PesquisaLog.h"
#include "Provider.h"
#include "RelatorioLog.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QDir>
#include <QTest>
#include <QTimer>

using namespace Sentinela;
using namespace SearchTest;

namespace {

void marca(QListWidget* lista, const QString& texto)
{
    const auto achados = lista->findItems(texto, Qt::MatchExactly);
    QVERIFY2(!achados.isEmpty(), qPrintable(texto));
    for (QListWidgetItem* item : achados)
        item->setCheckState(Qt::Checked);
}

int marcados(const QListWidget* lista)
{
    int n = 0;
    for (int i = 0; i < lista->count(); ++i)
        n += lista->item(i)->checkState() == Qt::Checked;
    return n;
}

// An application server that answers from a real database: what the network side will do.
class ServidorLocal : public Db::RemoteServer {
public:
    // When set, the search statement fails as a client that runs out of memory while it
    // receives the rows.
    bool semMemoriaNaBusca = false;
    explicit ServidorLocal(const QSqlDatabase& db) : FDataSet(db), FProvider(QStringLiteral("dspAux"))
    {
        FProvider.setDataSet(&FDataSet);
    }
    Db::DataPacket runProviderCommand(const QString& provider, const QString& comando,
                                      const QList<Db::CommandParam>& params) override
    {
        provedores << provider;
        comandos << comando;
        if (semMemoriaNaBusca && comando.contains(QLatin1String("ITC_LOG_OCORRENCIA")))
            throw std::bad_alloc();
        return FProvider.fetch(comando, params);
    }
    QStringList provedores;
    QStringList comandos;

private:
    Db::SqlDataSet FDataSet;
    Db::DataSetProvider FProvider;
};

struct Mensagem {
    QMessageBox::Icon icone;
    QString texto;
};

}  // namespace

class TestPesquisaLog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Backends m_bancos;
    const LogDb& m_sqlite = m_bancos.sqlite;
    std::unique_ptr<TdmSentinela> m_dm;
    QList<Mensagem> m_mensagens;

    static void escreveAmostra(const LogDb& b)
    {
        b.clear();
        b.run(1, QStringLiteral("A.DLL"), QStringLiteral("Importação"), as(8, 0), QStringLiteral("C"), QStringLiteral("cfg1"));
        b.occurrence(1, 1, QStringLiteral("N"), QStringLiteral("Iniciando processamento"));
        b.occurrence(1, 2, QStringLiteral("S"), QStringLiteral("Executando SQL"), QStringLiteral("S"));
        b.sqlPiece(1, 2, 0, QStringLiteral("select 1 from dual"));
        b.occurrence(1, 3, QStringLiteral("E"), QStringLiteral("Falha ao gravar"));
        b.run(2, QStringLiteral("B.DLL"), QStringLiteral("Importação"), as(9, 0), QStringLiteral("E"), QStringLiteral("cfg2"));
        b.occurrence(2, 1, QStringLiteral("X"), QStringLiteral("XML Envio"), QStringLiteral("S"));
        b.xml(2, 1, QStringLiteral("<a>1</a>"));
        b.run(3, QStringLiteral("CENTRAL.EXE"), QStringLiteral("Pedidos"), as(10, 0), QStringLiteral("C"), QStringLiteral("cfg3"));
        b.occurrence(3, 1, QStringLiteral("N"), QStringLiteral("Pedido recebido"));
        b.run(4, QStringLiteral("CENTRAL.EXE"), QStringLiteral("Faturamento"), as(11, 0), QStringLiteral("A"), QStringLiteral("cfg3"));
        b.run(5, QStringLiteral("C.DLL"), QStringLiteral("Outro"), as(12, 0), QStringLiteral("C"), QStringLiteral("cfg4"));
    }

    static void addBackends() { Backends::addColumn(); }

    // A window over the backend's sample log, shown (lists filled).
    std::unique_ptr<TfrmPesquisaLog> janela(const LogDb& b, const QString& modulos = {}, const QString& processos = {})
    {
        escreveAmostra(b);
        m_dm = std::make_unique<TdmSentinela>();
        setDmSentinela(m_dm.get());
        auto w = std::make_unique<TfrmPesquisaLog>();
        w->SetMensageiro([this](QMessageBox::Icon i, const QString& t) { m_mensagens << Mensagem{i, t}; });
        w->sPbModulo = modulos;
        w->sPbProcessos = processos;
        QSqlDatabase db = b.db();
        w->AtribuiConexao(&db);
        w->show();
        return w;
    }

    const LogDb* backend(const QString& nome) const { return m_bancos.get(nome); }

#define BACKEND()                                                                                  \
    QFETCH(QString, backend);                                                                      \
    SENTINELA_REQUIRE_SERVER(backend);                                                             \
    const LogDb* be = this->backend(backend);                                                      \
    QVERIFY(be);                                                                                   \
    const LogDb& b = *be

    // Moves the focus from one list to another control, as the user does.
    static void saiDe(QWidget* lista, QWidget* destino)
    {
        lista->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        destino->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bancos.open(m_dir.filePath(QStringLiteral("log.db")), QStringLiteral("pesquisa"));
    }
    void init() { m_mensagens.clear(); }
    void cleanup()
    {
        m_dm.reset();
        setDmSentinela(nullptr);
    }
    void cleanupTestCase() { m_bancos.close(); }

    void abreComListasPreenchidas_data() { addBackends(); }
    void abreComListasPreenchidas()
    {
        BACKEND();
        auto w = janela(b);
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(itens(w->cbbModulos), (QStringList{"A.DLL", "B.DLL", "C.DLL", "CENTRAL.EXE"}));
        // Descending module and description order; a description of two modules twice.
        QCOMPARE(itens(w->cbbProcessos),
                 (QStringList{"Pedidos", "Faturamento", "Outro", "Importação", "Importação"}));
        QCOMPARE(itens(w->cbbConfiguracao), (QStringList{"cfg1", "cfg2", "cfg3", "cfg4"}));
        QCOMPARE(w->pgcPesquisa->currentWidget(), w->tabConsulta);
        QVERIFY(!w->pgcPesquisa->isTabVisible(w->pgcPesquisa->indexOf(w->tabRelatorio)));
        QVERIFY(!w->btnImprimir->isEnabled());
        QCOMPARE(w->grpLogs->checkedId(), -1);
        QVERIFY(!w->cxdtdtDtaIni->Valor().isValid());
        QCOMPARE(w->windowTitle(), QStringLiteral("Pesquisa em Logs"));
    }

    void restricoesDoHost_data()
    {
        QTest::addColumn<QString>("modulos");
        QTest::addColumn<QString>("processos");
        QTest::addColumn<QStringList>("itensModulos");
        QTest::addColumn<QStringList>("marcar");
        QTest::addColumn<QStringList>("itensProcessos");
        QTest::addColumn<QStringList>("itensConfiguracao");
        // The configurations are those of the host's modules only, also with nothing checked.
        QTest::newRow("dois modulos do host")
            << "A.DLL;CENTRAL.EXE" << "" << QStringList{"A.DLL", "CENTRAL.EXE"} << QStringList{}
            << QStringList{"Pedidos", "Faturamento", "Importação"} << QStringList{"cfg1", "cfg3"};
        QTest::newRow("processos da central pelo nome, sem caixa")
            << "" << "pedidos;OUTRO" << QStringList{"A.DLL", "B.DLL", "C.DLL", "CENTRAL.EXE"}
            << QStringList{"CENTRAL.EXE", "C.DLL"} << QStringList{"Pedidos", "Outro"} << QStringList{"cfg3", "cfg4"};
        QTest::newRow("sem nomes do host, toda a central")
            << "" << "" << QStringList{"A.DLL", "B.DLL", "C.DLL", "CENTRAL.EXE"} << QStringList{"CENTRAL.EXE"}
            << QStringList{"Pedidos", "Faturamento"} << QStringList{"cfg3"};
        QTest::newRow("dois modulos marcados, descricao duas vezes")
            << "" << "" << QStringList{"A.DLL", "B.DLL", "C.DLL", "CENTRAL.EXE"} << QStringList{"A.DLL", "B.DLL"}
            << QStringList{"Importação", "Importação"} << QStringList{"cfg1", "cfg2"};
        QTest::newRow("modulo com aspas no host")
            << "O'Brien;A.DLL" << "" << QStringList{"A.DLL"} << QStringList{} << QStringList{"Importação"}
            << QStringList{"cfg1"};
    }
    void restricoesDoHost()
    {
        QFETCH(QString, modulos);
        QFETCH(QString, processos);
        QFETCH(QStringList, itensModulos);
        QFETCH(QStringList, marcar);
        QFETCH(QStringList, itensProcessos);
        QFETCH(QStringList, itensConfiguracao);
        auto w = janela(m_sqlite, modulos, processos);
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(itens(w->cbbModulos), itensModulos);
        for (const QString& m : marcar)
            marca(w->cbbModulos, m);
        if (!marcar.isEmpty())
            saiDe(w->cbbModulos, w->edtMensagem);
        QCOMPARE(itens(w->cbbProcessos), itensProcessos);
        QCOMPARE(itens(w->cbbConfiguracao), itensConfiguracao);
    }

    // A host that allows one process of "CENTRAL.EXE": with nothing checked, the lists name
    // neither its other processes nor their configurations.
    void listasSemOProcessoExcluido()
    {
        auto w = janela(m_sqlite, QString(), QStringLiteral("pedidos"));
        m_sqlite.run(6, QStringLiteral("CENTRAL.EXE"), QStringLiteral("Cobrança"), as(13, 0), QStringLiteral("C"),
                     QStringLiteral("cfg5"));
        w->btnLimparClick();
        w->hide();
        w->show();  // the lists read again
        QVERIFY(m_mensagens.isEmpty());
        const QStringList processos = itens(w->cbbProcessos);
        QVERIFY2(processos.contains(QStringLiteral("Pedidos")), qPrintable(processos.join(u',')));
        QVERIFY2(!processos.contains(QStringLiteral("Faturamento")) && !processos.contains(QStringLiteral("Cobrança")),
                 qPrintable(processos.join(u',')));
        QVERIFY(processos.contains(QStringLiteral("Outro")));
        const QStringList configuracoes = itens(w->cbbConfiguracao);
        QVERIFY2(!configuracoes.contains(QStringLiteral("cfg5")) && configuracoes.contains(QStringLiteral("cfg3")),
                 qPrintable(configuracoes.join(u',')));
    }

    // Digits typed into an empty period edit make a date at once.
    void digitosNaDataVazia()
    {
        auto w = janela(m_sqlite);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QDateTimeEdit* edit = w->cxdtdtDtaIni->edit();
        QVERIFY(!w->cxdtdtDtaIni->Valor().isValid());
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(edit, QStringLiteral("05032024"));
        QCOMPARE(w->cxdtdtDtaIni->Valor().date(), QDate(2024, 3, 5));
    }

    void sairDaListaDesmarca()
    {
        auto w = janela(m_sqlite);
        marca(w->cbbModulos, QStringLiteral("CENTRAL.EXE"));
        saiDe(w->cbbModulos, w->cbbProcessos);
        marca(w->cbbProcessos, QStringLiteral("Pedidos"));
        saiDe(w->cbbProcessos, w->cbbConfiguracao);
        QCOMPARE(itens(w->cbbConfiguracao), QStringList{"cfg3"});
        marca(w->cbbConfiguracao, QStringLiteral("cfg3"));
        // Leaving the module list again, with the same choice, rebuilds both lists.
        saiDe(w->cbbModulos, w->edtMensagem);
        QCOMPARE(marcados(w->cbbProcessos), 0);
        QCOMPARE(marcados(w->cbbConfiguracao), 0);
        QCOMPARE(marcados(w->cbbModulos), 1);
    }

    void pesquisaMostraResultado_data() { addBackends(); }
    void pesquisaMostraResultado()
    {
        BACKEND();
        auto w = janela(b);
        w->btnBusca->click();
        QVERIFY2(m_mensagens.isEmpty(), m_mensagens.isEmpty() ? "" : qPrintable(m_mensagens.first().texto));
        QVERIFY(w->cdsLog());
        QCOMPARE(w->pgcPesquisa->currentWidget(), w->tabResultado);
        QVERIFY(w->btnImprimir->isEnabled());
        QCOMPARE(w->dtsLog->rowCount(), 7);
        QCOMPARE(w->lblTotal->text(), QStringLiteral("Total: 7"));
        QVERIFY(!w->ColunaVisivel(QStringLiteral("CONFIGURACAO")));
        QVERIFY(!w->ColunaVisivel(QStringLiteral("TIPO")));
        QVERIFY(!w->ColunaVisivel(QStringLiteral("SEQUENCIA")));
        QVERIFY(w->ColunaVisivel(QStringLiteral("MENSAGEM")));
        // Columns in the grid's order and with its captions.
        QStringList titulos;
        QHeaderView* h = w->gdrMonitor->horizontalHeader();
        for (int visual = 0; visual < h->count(); ++visual) {
            const int logico = h->logicalIndex(visual);
            if (!h->isSectionHidden(logico))
                titulos << w->dtsLog->headerData(logico, Qt::Horizontal).toString();
        }
        QCOMPARE(titulos, (QStringList{"Cód. Execução", "Processo", "Data/Hora", "Módulo", "Mensagem Log"}));
        // The newest run first; its one row has no occurrence.
        const int processo = w->cdsLog()->fieldIndex(QStringLiteral("PROCESSO"));
        QCOMPARE(w->dtsLog->index(0, processo).data().toString(), QStringLiteral("5"));
        // Error rows in red, others in the normal colour.
        const int mensagem = w->cdsLog()->fieldIndex(QStringLiteral("MENSAGEM"));
        int vermelhas = 0;
        for (int r = 0; r < w->dtsLog->rowCount(); ++r) {
            const bool erro = w->dtsLog->index(r, mensagem).data().toString() == QLatin1String("Falha ao gravar");
            const QVariant cor = w->dtsLog->index(r, mensagem).data(Qt::ForegroundRole);
            QCOMPARE(cor.isValid() && cor.value<QColor>() == QColor(Qt::red), erro);
            vermelhas += erro;
        }
        QCOMPARE(vermelhas, 1);

        // The detail panel follows the current row.
        for (int r = 0; r < w->dtsLog->rowCount(); ++r)
            if (w->dtsLog->index(r, mensagem).data().toString() == QLatin1String("Executando SQL"))
                w->gdrMonitor->setCurrentIndex(w->dtsLog->index(r, mensagem));
        QCOMPARE(w->edtMODULO->text(), QStringLiteral("A.DLL"));
        QCOMPARE(w->edtconfiguracao->text(), QStringLiteral("cfg1"));
        QCOMPARE(w->edttIPO->text(), QStringLiteral("SQL"));
        QVERIFY(w->chkDETALHADO->isChecked());
        QCOMPARE(w->mmo1->toPlainText(), QStringLiteral("select 1 from dual"));

        // The viewer opens for the current row.
        QString tipo;
        int proc = -1, seq = -1;
        w->SetVisualizador([&](const QString& t, int p, int s) { tipo = t; proc = p; seq = s; });
        w->btnVisualizar->click();
        QCOMPARE(tipo, QStringLiteral("SQL"));
        QCOMPARE(proc, 1);
        QCOMPARE(seq, 2);

        // Printing walks the result; the viewer still opens for the row the grid shows.
        w->SetVisualizadorRelatorio([](TRelatorioLog&) {});
        w->btnImprimir->click();
        tipo.clear();
        w->btnVisualizar->click();
        QCOMPARE(tipo, QStringLiteral("SQL"));
        QCOMPARE(proc, 1);
        QCOMPARE(seq, 2);

        // The filter row narrows the rows and the footer counts what is left.
        QTest::keyClicks(w->edtFiltrosGrade.at(5), QStringLiteral("falha"));
        QCOMPARE(w->dtsLog->rowCount(), 1);
        QCOMPARE(w->lblTotal->text(), QStringLiteral("Total: 1"));
        w->edtFiltrosGrade.at(5)->clear();
        QCOMPARE(w->lblTotal->text(), QStringLiteral("Total: 7"));
        // The user chooses the visible columns.
        w->SetColunaVisivel(QStringLiteral("TIPO"), true);
        QVERIFY(w->ColunaVisivel(QStringLiteral("TIPO")));
    }

    // The filter row as a user types in it: the grid stays where it was scrolled to and the
    // edit typed in stays in view; there is always a current row while rows are shown (the
    // detail panel and "Visualizar" follow it); a new search starts with an empty filter row.
    void linhaDeFiltro()
    {
        auto w = janela(m_sqlite);
        w->resize(738, 532);
        w->btnBusca->click();
        QApplication::processEvents();
        const int mensagem = w->cdsLog()->fieldIndex(QStringLiteral("MENSAGEM"));
        QLineEdit* filtro = w->edtFiltrosGrade.at(5);  // "Mensagem Log", the last column
        QScrollBar* barra = w->gdrMonitor->horizontalScrollBar();
        w->gdrMonitor->setColumnWidth(mensagem, 900);  // as the user widens it
        QApplication::processEvents();
        QVERIFY2(barra->maximum() > 0, "the grid is wider than its view");
        barra->setValue(barra->maximum());
        QApplication::processEvents();
        const int rolagem = barra->value();
        filtro->setFocus();
        QTest::keyClicks(filtro, QStringLiteral("a"));
        QApplication::processEvents();
        QCOMPARE(barra->value(), rolagem);
        // The row that was current (run 5, without a message) went: the first row left is current.
        QCOMPARE(w->gdrMonitor->currentIndex().row(), 0);
        QVERIFY(filtro->isVisible());
        QVERIFY2(w->pnlFiltroGrade->rect().intersects(filtro->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3").arg(filtro->x()).arg(filtro->width()).arg(w->pnlFiltroGrade->width())));
        QCOMPARE(filtro->geometry().left(),
                 w->gdrMonitor->horizontalHeader()->sectionViewportPosition(mensagem) +
                     w->gdrMonitor->viewport()->mapTo(w->pnlFiltroGrade->parentWidget(), QPoint(0, 0)).x() - w->pnlFiltroGrade->x());

        // Narrowed to the error row: it is the current row, shown in the detail panel.
        QTest::keyClicks(filtro, QStringLiteral("lha"));
        QCOMPARE(w->dtsLog->rowCount(), 1);
        QVERIFY(w->gdrMonitor->currentIndex().isValid());
        QCOMPARE(w->edttIPO->text(), QStringLiteral("Erro"));
        QString tipo;
        w->SetVisualizador([&tipo](const QString& t, int, int) { tipo = t; });
        w->btnVisualizar->click();
        QCOMPARE(tipo, QStringLiteral("Erro"));
        // Nothing left, then everything again: a current row whenever there is a row.
        QTest::keyClicks(filtro, QStringLiteral("xyz"));
        QCOMPARE(w->dtsLog->rowCount(), 0);
        QCOMPARE(w->edttIPO->text(), QString());
        filtro->clear();
        QCOMPARE(w->dtsLog->rowCount(), 7);
        QVERIFY(w->gdrMonitor->currentIndex().isValid());

        // The next search shows its whole result.
        QTest::keyClicks(filtro, QStringLiteral("falha"));
        QCOMPARE(w->dtsLog->rowCount(), 1);
        w->btnBusca->click();
        QCOMPARE(w->dtsLog->rowCount(), 7);
        QCOMPARE(w->lblTotal->text(), QStringLiteral("Total: 7"));
        for (const QLineEdit* e : std::as_const(w->edtFiltrosGrade))
            QVERIFY(e->text().isEmpty());
    }

    // Best fit: a very long process description does not push the other columns off screen.
    void larguraAjustadaTemLimite()
    {
        escreveAmostra(m_sqlite);
        auto w = janela(m_sqlite);
        m_sqlite.run(9, QStringLiteral("A.DLL"), QString(380, QLatin1Char('D')), as(13, 0));
        m_sqlite.occurrence(9, 1, QStringLiteral("N"), QString(600, QLatin1Char('m')));
        w->resize(738, 532);
        w->btnBusca->click();
        QApplication::processEvents();
        QHeaderView* h = w->gdrMonitor->horizontalHeader();
        const int vista = w->gdrMonitor->viewport()->width();
        for (const char* campo : {"EXECUCAO", "MODULO", "MENSAGEM"}) {
            const int coluna = w->cdsLog()->fieldIndex(QLatin1String(campo));
            QVERIFY2(h->sectionViewportPosition(coluna) + 40 < vista,
                     qPrintable(QStringLiteral("%1 at %2 of %3").arg(QLatin1String(campo)).arg(h->sectionViewportPosition(coluna)).arg(vista)));
        }
        // "Mensagem Log" keeps its own width at least.
        QVERIFY(h->sectionSize(w->cdsLog()->fieldIndex(QStringLiteral("MENSAGEM"))) >= 403);
    }

    // "Imprimir" with "Imprimir SQL/XML": a statement the log kept in two pieces prints its
    // first piece and how many characters the second holds; one of a single piece as it is.
    void impressaoMarcaComandoCortado_data() { addBackends(); }
    void impressaoMarcaComandoCortado()
    {
        BACKEND();
        auto w = janela(b);
        b.run(6, QStringLiteral("A.DLL"), QStringLiteral("Comando longo"), as(13, 0));
        b.occurrence(6, 1, QStringLiteral("S"), QStringLiteral("Executando SQL longo"));
        b.sqlPiece(6, 1, 0, QStringLiteral("select ") + QString(3983, QLatin1Char('X')));
        b.sqlPiece(6, 1, 1, QString(1010, QLatin1Char('Y')));
        w->btnBusca->click();
        QVERIFY(m_mensagens.isEmpty());
        w->chkImplimeSQL->setChecked(true);
        QStringList comandos;
        w->SetVisualizadorRelatorio([&comandos](TRelatorioLog& r) {
            for (const auto& pagina : r.Paginas())
                for (const auto& e : pagina.elementos)
                    if (e.nome == QLatin1String("COMANDO"))
                        comandos << e.texto;
        });
        w->btnImprimir->click();
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(comandos.count(QStringLiteral("… (comando cortado: mais 1.010 caracteres não impressos)")), 1);
        QCOMPARE(comandos.filter(QStringLiteral("cortado")).size(), 1);
        QVERIFY(comandos.contains(QStringLiteral("select 1 from dual")));
        QVERIFY(!dmSentinela()->cdsAux().active());
    }

    void filtrosDaJanela_data() { addBackends(); }
    void filtrosDaJanela()
    {
        BACKEND();
        auto w = janela(b);
        marca(w->cbbModulos, QStringLiteral("A.DLL"));
        saiDe(w->cbbModulos, w->edtMensagem);
        w->chkErro->setChecked(true);
        w->chkSQL->setChecked(true);
        w->grpLogs->button(2)->setChecked(true);
        w->cxdtdtDtaIni->SetValor(as(7, 0));
        w->cxdtdtDtaFim->SetValor(as(8, 30));
        QTest::keyClicks(w->edtMensagem, QStringLiteral("a"));
        const TFiltroPesquisa f = w->Filtro();
        QCOMPARE(f.Modulos, QStringList{"A.DLL"});
        QCOMPARE(f.TipoLog, 2);
        QCOMPARE(f.DataIni, as(7, 0));
        w->btnBusca->click();
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(w->dtsLog->rowCount(), 2);  // the error and the SQL of run 1

        // "Limpar": back to the opening state.
        w->btnLimpar->click();
        const TFiltroPesquisa limpo = w->Filtro();
        QVERIFY(limpo.Modulos.isEmpty() && limpo.Processos.isEmpty() && limpo.Configuracoes.isEmpty());
        QVERIFY(!limpo.DataIni.isValid() && !limpo.DataFim.isValid());
        QCOMPARE(limpo.TipoLog, -1);
        QVERIFY(!limpo.Erro && !limpo.Normal && !limpo.Sql && !limpo.Xml);
        QVERIFY(limpo.Mensagem.isEmpty() && limpo.QtdRegistros.isEmpty());
        QCOMPARE(itens(w->cbbProcessos).size(), 5);
        QCOMPARE(itens(w->cbbConfiguracao).size(), 4);
    }

    void semResultadoEErros_data() { addBackends(); }
    void semResultadoEErros()
    {
        BACKEND();
        auto w = janela(b);
        w->btnBusca->click();
        QCOMPARE(w->dtsLog->rowCount(), 7);
        Db::ClientDataSet* anterior = w->cdsLog();

        // Nothing found: the warning; the grid keeps the previous result, which "Imprimir" and
        // "Exportar CSV" still print and export.
        QTest::keyClicks(w->edtMensagem, QStringLiteral("nao existe'; drop table x"));
        w->btnBusca->click();
        QCOMPARE(m_mensagens.size(), 1);
        QCOMPARE(m_mensagens.first().icone, QMessageBox::Warning);
        QCOMPARE(m_mensagens.first().texto, QStringLiteral("Nenhum registro encontrado para os filtros utilizados."));
        QCOMPARE(w->cdsLog(), anterior);
        QCOMPARE(w->dtsLog->rowCount(), 7);
        QVERIFY(w->btnImprimir->isEnabled());
        QVERIFY(w->btnExportarCsv->isEnabled());

        // A record count that is no integer: the error box, shown with the normal pointer;
        // the previous result stays.
        m_mensagens.clear();
        bool ampulhetaNoErro = false;
        w->SetMensageiro([this, &ampulhetaNoErro](QMessageBox::Icon i, const QString& t) {
            ampulhetaNoErro = ampulhetaNoErro || QApplication::overrideCursor();
            m_mensagens << Mensagem{i, t};
        });
        w->edtMensagem->clear();
        w->edtQtdRegistros->setText(QStringLiteral("-"));
        w->btnBusca->click();
        QCOMPARE(m_mensagens.size(), 1);
        QCOMPARE(m_mensagens.first().icone, QMessageBox::Critical);
        QCOMPARE(w->dtsLog->rowCount(), 7);
        QVERIFY(w->btnImprimir->isEnabled());
        QVERIFY(!ampulhetaNoErro);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!dmSentinela()->cdsAux().active());

        // A period that ends before it starts: said so, rather than "nothing found".
        m_mensagens.clear();
        w->edtQtdRegistros->setText(QString());
        w->cxdtdtDtaIni->SetValor(as(12, 0));
        w->cxdtdtDtaFim->SetValor(as(8, 0));
        w->btnBusca->click();
        QCOMPARE(m_mensagens.size(), 1);
        QCOMPARE(m_mensagens.first().icone, QMessageBox::Warning);
        QCOMPARE(m_mensagens.first().texto,
                 QStringLiteral("O fim do período (05/03/2024 08:00:00) é anterior ao seu início (05/03/2024 12:00:00)."));
        QCOMPARE(w->dtsLog->rowCount(), 7);
    }

    // The window's own boxes, without a messenger of the test's: the title by kind, one OK button.
    void caixasDaJanela()
    {
        escreveAmostra(m_sqlite);
        m_dm = std::make_unique<TdmSentinela>();
        setDmSentinela(m_dm.get());
        TfrmPesquisaLog w;
        QSqlDatabase db = m_sqlite.db();
        w.AtribuiConexao(&db);
        w.show();
        QStringList vistas;
        QTimer fecha;
        fecha.setInterval(5);
        connect(&fecha, &QTimer::timeout, this, [&vistas] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa)
                return;
            vistas << caixa->windowTitle() + u" | "_qs + caixa->text() + u" | "_qs +
                          QString::number(caixa->buttons().size());
            caixa->button(QMessageBox::Ok)->click();
        });
        fecha.start();

        QTest::keyClicks(w.edtMensagem, QStringLiteral("nao existe"));
        w.btnBusca->click();
        w.edtMensagem->clear();
        w.edtQtdRegistros->setText(QStringLiteral("-"));
        w.btnBusca->click();
        QCOMPARE(vistas, (QStringList{u"Aviso | Nenhum registro encontrado para os filtros utilizados. | 1"_qs,
                                      u"Erro | '-' não é um valor inteiro válido | 1"_qs}));
    }

    void tecnologiaDatasnap_data()
    {
        QTest::addColumn<QString>("tecnologia");
        QTest::addColumn<bool>("peloServidor");
        QTest::newRow("DATASNAP") << QStringLiteral("DATASNAP") << true;
        // The comparison is exact: any other spelling is a direct connection.
        QTest::newRow("datasnap") << QStringLiteral("datasnap") << false;
        QTest::newRow("DATASNAP com branco") << QStringLiteral("DATASNAP ") << false;
    }
    void tecnologiaDatasnap()
    {
        QFETCH(QString, tecnologia);
        QFETCH(bool, peloServidor);
        escreveAmostra(m_sqlite);
        m_dm = std::make_unique<TdmSentinela>();
        setDmSentinela(m_dm.get());
        ServidorLocal servidor(m_sqlite.db());
        TfrmPesquisaLog w;
        w.SetMensageiro([this](QMessageBox::Icon i, const QString& t) { m_mensagens << Mensagem{i, t}; });
        w.sPbTecnologia = tecnologia;
        w.rPbRemoteServer = &servidor;
        QSqlDatabase db = m_sqlite.db();
        w.AtribuiConexao(&db);
        w.show();
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(itens(w.cbbModulos).size(), 4);
        w.btnBusca->click();
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(w.dtsLog->rowCount(), 7);
        QCOMPARE(m_dm->cdsAux().remoteServer(), peloServidor ? &servidor : nullptr);
        if (!peloServidor) {
            QVERIFY(servidor.comandos.isEmpty());
            return;
        }
        // The list queries and the search all go to the server's dspAux.
        QCOMPARE(servidor.provedores, (QStringList{"dspAux", "dspAux", "dspAux"}));
        QVERIFY(servidor.comandos.last().startsWith(QStringLiteral("select  ILP.PROCESSO")));

        // The server's database kind is not known here: the newest rows are kept in the copy.
        w.edtQtdRegistros->setText(QStringLiteral("2"));
        w.btnBusca->click();
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(w.dtsLog->rowCount(), 2);
        const int processo = w.cdsLog()->fieldIndex(QStringLiteral("PROCESSO"));
        QCOMPARE(w.dtsLog->index(0, processo).data().toString(), QStringLiteral("5"));
        QCOMPARE(w.dtsLog->index(1, processo).data().toString(), QStringLiteral("4"));

        // Running out of memory while the rows arrive: the advice to narrow the search, and
        // the previous result stays.
        servidor.semMemoriaNaBusca = true;
        w.btnBusca->click();
        QCOMPARE(m_mensagens.size(), 1);
        QCOMPARE(m_mensagens.first().icone, QMessageBox::Warning);
        QVERIFY2(m_mensagens.first().texto.startsWith(QStringLiteral(
                     "A pesquisa retornou muitos resultados. Tente um período menor ou inclua mais filtros de pesquisa. "
                     "Motivo: ")),
                 qPrintable(m_mensagens.first().texto));
        QCOMPARE(w.dtsLog->rowCount(), 2);
        QVERIFY(w.btnImprimir->isEnabled());  // the previous result's
        QVERIFY(!QApplication::overrideCursor());
    }

    // A new search that finds rows lets the previous result go before its own rows arrive,
    // so that two results never fill memory together; one that finds nothing keeps it.
    void resultadoAnteriorSaiAntesDasLinhas()
    {
        auto w = janela(m_sqlite);
        w->btnBusca->click();
        QPointer<Db::ClientDataSet> anterior = w->cdsLog();
        QVERIFY(anterior);
        QTest::keyClicks(w->edtMensagem, QStringLiteral("nada disso"));
        w->btnBusca->click();
        QCOMPARE(w->cdsLog(), anterior.data());
        w->edtMensagem->clear();
        bool cdsAuxCarregado = true;
        connect(anterior.data(), &QObject::destroyed, this,
                [&cdsAuxCarregado] { cdsAuxCarregado = dmSentinela()->cdsAux().active(); });
        w->btnBusca->click();
        QVERIFY(!anterior);
        QVERIFY(!cdsAuxCarregado);
        QCOMPARE(w->dtsLog->rowCount(), 7);
    }

    // A header click sorts by its column, and again the other way round, selecting nothing;
    // the filter row and the detail panel follow the sorted rows. Ctrl+C copies the selected
    // cells under their captions, tab-separated.
    void ordenaECopia()
    {
        auto w = janela(m_sqlite);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->btnBusca->click();
        QCOMPARE(w->dtsLog->rowCount(), 7);
        Db::ClientDataSet* cds = w->cdsLog();
        const int processo = cds->fieldIndex(QStringLiteral("PROCESSO"));
        const int modulo = cds->fieldIndex(QStringLiteral("MODULO"));
        const int descricao = cds->fieldIndex(QStringLiteral("DESCRICAO"));
        const auto coluna = [&w](int c) {
            QStringList r;
            for (int linha = 0; linha < w->dtsLog->rowCount(); ++linha)
                r << w->dtsLog->index(linha, c).data().toString();
            return r;
        };
        QHeaderView* cabecalho = w->gdrMonitor->horizontalHeader();
        const auto clica = [cabecalho](int c) {
            QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {},
                              QPoint(cabecalho->sectionViewportPosition(c) + cabecalho->sectionSize(c) / 2,
                                     cabecalho->height() / 2));
        };
        // The detail panel on run 2.
        w->gdrMonitor->setCurrentIndex(w->dtsLog->index(3, processo));
        QCOMPARE(w->edtMODULO->text(), QStringLiteral("B.DLL"));

        clica(modulo);
        QCOMPARE(coluna(modulo), (QStringList{"A.DLL", "A.DLL", "A.DLL", "B.DLL", "C.DLL", "CENTRAL.EXE", "CENTRAL.EXE"}));
        QCOMPARE(coluna(processo), (QStringList{"1", "1", "1", "2", "5", "4", "3"}));
        QVERIFY(w->gdrMonitor->selectionModel()->selectedColumns().isEmpty());
        QCOMPARE(w->dtsLog->index(w->gdrMonitor->currentIndex().row(), processo).data().toString(), QStringLiteral("2"));
        QCOMPARE(w->edtMODULO->text(), QStringLiteral("B.DLL"));
        if (const QString pasta = qEnvironmentVariable("SENTINELA_SCREENSHOTS"); !pasta.isEmpty())
            QVERIFY(w->grab().save(pasta + QStringLiteral("/pesquisa-ordenada.png")));
        clica(modulo);
        QCOMPARE(coluna(processo), (QStringList{"3", "4", "5", "2", "1", "1", "1"}));
        clica(descricao);
        QCOMPARE(coluna(descricao),
                 (QStringList{"Faturamento", "Importação", "Importação", "Importação", "Importação", "Outro", "Pedidos"}));

        // The filter row keeps the sort.
        clica(modulo);
        qsizetype filtroModulo = 0;
        while (QLatin1String(TfrmPesquisaLog::ColunasGrade().at(filtroModulo).campo) != QLatin1String("MODULO"))
            ++filtroModulo;
        w->edtFiltrosGrade.at(filtroModulo)->setText(QStringLiteral("C"));
        QCOMPARE(coluna(processo), (QStringList{"5", "4", "3"}));
        w->edtFiltrosGrade.at(filtroModulo)->clear();

        // Two cells in each of two rows, copied with their captions.
        QItemSelectionModel* selecao = w->gdrMonitor->selectionModel();
        selecao->clearSelection();
        for (int linha : {0, 1})
            for (int c : {descricao, modulo})
                selecao->select(w->dtsLog->index(linha, c), QItemSelectionModel::Select);
        QCOMPARE(w->TextoDaSelecao(), QStringLiteral("Processo\tMódulo\nImportação\tA.DLL\nImportação\tA.DLL\n"));
        QApplication::setActiveWindow(w.get());
        w->gdrMonitor->setFocus();
        QTest::keyClick(w->gdrMonitor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), w->TextoDaSelecao());
    }

    // A window a host opened on its own connection: the record limit keeps the newest rows
    // (the kind comes from the connection's driver), and the host's lists restrict every
    // search, with nothing checked and with a module checked.
    void acessoELimiteDoHost_data() { addBackends(); }
    void acessoELimiteDoHost()
    {
        BACKEND();
        auto w = janela(b, QStringLiteral("A.DLL;CENTRAL.EXE"), QStringLiteral("pedidos"));
        const auto processos = [&w] {
            QStringList r;
            const int processo = w->cdsLog()->fieldIndex(QStringLiteral("PROCESSO"));
            for (int linha = 0; linha < w->dtsLog->rowCount(); ++linha)
                r << w->dtsLog->index(linha, processo).data().toString();
            return r;
        };
        w->btnBusca->click();
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(processos(), (QStringList{"3", "1", "1", "1"}));
        marca(w->cbbModulos, QStringLiteral("CENTRAL.EXE"));
        saiDe(w->cbbModulos, w->edtMensagem);
        w->btnBusca->click();
        QCOMPARE(processos(), QStringList{"3"});

        w->btnLimpar->click();
        w->edtQtdRegistros->setText(QStringLiteral("2"));
        w->btnBusca->click();
        QVERIFY(m_mensagens.isEmpty());
        QCOMPARE(processos(), (QStringList{"3", "1"}));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("Total: 2"));
    }

    void telaComResultado()
    {
        auto w = janela(m_sqlite);
        w->btnBusca->click();
        w->SetColunaVisivel(QStringLiteral("TIPO"), true);
        for (int r = 0; r < w->dtsLog->rowCount(); ++r)
            if (w->dtsLog->index(r, w->cdsLog()->fieldIndex(QStringLiteral("MENSAGEM"))).data().toString() ==
                QLatin1String("Executando SQL"))
                w->gdrMonitor->setCurrentIndex(w->dtsLog->index(r, w->cdsLog()->fieldIndex(QStringLiteral("MENSAGEM"))));
        QApplication::processEvents();
        // Documentation pictures are refreshed only when asked (SENTINELA_SCREENSHOTS=docs/images).
        const QString pasta = qEnvironmentVariable("SENTINELA_SCREENSHOTS");
        const QString destino = pasta.isEmpty() ? m_dir.filePath(QStringLiteral("pesquisalog.png"))
                                                : QDir(pasta).filePath(QStringLiteral("pesquisalog.png"));
        QVERIFY(w->grab().save(destino));
        w->pgcPesquisa->setCurrentWidget(w->tabConsulta);
        QApplication::processEvents();
        QVERIFY(w->grab().save(m_dir.filePath(QStringLiteral("consulta.png"))));
    }

    void pontoDeEntradaDoHost()
    {
        escreveAmostra(m_sqlite);
        QSqlDatabase db = m_sqlite.db();
        QStringList vistos;
        TdmSentinela* durante = nullptr;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<TfrmPesquisaLog*>(QApplication::activeModalWidget());
            if (!w)
                return;
            durante = dmSentinela();
            // Qt's own dialogs speak Portuguese while the window is open.
            vistos << QCoreApplication::translate("QFileDialog", "Look in:");
            vistos << itens(w->cbbModulos);
            w->btnBusca->click();
            vistos << QString::number(w->dtsLog->rowCount());
            w->btnFechar->click();
        });
        abreConsulta(&db, QStringLiteral("A.DLL;B.DLL"), QString(), QStringLiteral("DIRETA"), nullptr, nullptr);
        QVERIFY(durante);
        // Only the rows of the host's modules: the three of run 1 and the one of run 2.
        QCOMPARE(vistos, (QStringList{"Procurar em:", "A.DLL", "B.DLL", "4"}));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        QCOMPARE(dmSentinela(), nullptr);  // freed, and no longer current
    }
};

QTEST_MAIN(TestPesquisaLog)
#include "test_pesquisalog.moc"
