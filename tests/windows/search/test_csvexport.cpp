// CSV export: the RFC 4180 fields, the file of a grid as shown (its rows as filtered, its
// columns as arranged, captions, displayed texts), failures, and `sentinela export` giving the
// same file as the search window's grid for the same filters, on each kind of log.

#include "CsvExport.h"
#include "CsvViewExport.h"
#include "EditNumero.h"
#include "LogBuilder.h"
#include "PesquisaLog.h"
#include "udmSentinela.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;
using namespace ToolsTest;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. Callers therefore also
// check the export's own result or some content they expect, since two unreadable files would
// compare equal.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The tests climb from one field, to a grid built by hand, to the search window and the command.
// Most expected values are spelled out, but where window and command meet, the file
// `Csv::exportView` writes for the window's grid is the expected value for the other side. Qt Test
// runs a slot once per row of its `_data` slot, so log-based tests build their `LogBuilder` anew
// for each kind.
class TestCsvExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Two steps are told apart here: the apostrophe put before text a spreadsheet would take for a
    // formula, and the quoting that depends on the separator. Most rows trigger one of them alone,
    // so a failing row names the step that broke.
    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Importação de pedidos" << "," << "Importação de pedidos";
        QTest::newRow("empty") << "" << "," << "";
        QTest::newRow("blanks kept") << "  dois espaços  " << "," << "  dois espaços  ";
        QTest::newRow("comma") << "1,5 kg" << "," << "\"1,5 kg\"";
        // Only the separator in use forces quotes: the same text is quoted in the row above and
        // left bare here.
        QTest::newRow("comma, semicolon separator") << "1,5 kg" << ";" << "1,5 kg";
        QTest::newRow("semicolon separator") << "a;b" << ";" << "\"a;b\"";
        QTest::newRow("quotes doubled") << "disse \"não\"" << "," << "\"disse \"\"não\"\"\"";
        QTest::newRow("line feed") << "linha 1\nlinha 2" << "," << "\"linha 1\nlinha 2\"";
        QTest::newRow("carriage return") << "a\r\nb" << "," << "\"a\r\nb\"";
        // Both steps apply, and their order shows: the apostrophe goes in first and ends up inside
        // the quotes, while the quotes of the text are doubled.
        QTest::newRow("formula") << "=HYPERLINK(\"http://x\")" << "," << "\"'=HYPERLINK(\"\"http://x\"\")\"";
        // The apostrophe alone is no reason to quote: this text has no comma, double quote or line
        // break, so it stays bare.
        QTest::newRow("plus formula") << "+cmd|' /C calc'!A0" << "," << "'+cmd|' /C calc'!A0";
        QTest::newRow("at sign") << "@SUM(A1)" << "," << "'@SUM(A1)";
        QTest::newRow("leading tab") << "\tx" << "," << "'\tx";
        // A leading minus is guarded only when the text is not a number. This one gets the
        // apostrophe, while -5 and +1.5 below must stay numbers in the spreadsheet.
        QTest::newRow("minus and words") << "- item removido" << "," << "'- item removido";
        QTest::newRow("negative number") << "-5" << "," << "-5";
        QTest::newRow("signed decimal") << "+1.5" << "," << "+1.5";
        // Only the first character counts for the guard; an equals sign further on changes
        // nothing.
        QTest::newRow("equals inside") << "a=b" << "," << "a=b";
    }

    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        Csv::Options options;
        // `front()` needs a non-empty string, so each data row must name a separator.
        options.separator = separator.front();
        QCOMPARE(Csv::field(text, options), expected);
        options.formulaGuard = false;
        // With the guard off, an apostrophe in front can only have come from the text itself,
        // hence the second half of the condition.
        QVERIFY(!Csv::field(text, options).startsWith(QLatin1Char('\'')) || text.startsWith(QLatin1Char('\'')));
    }

    // The file of a grid: byte order mark, the shown columns in the shown order under their
    // captions, the rows the proxy lets through, texts as displayed, CR LF.
    void gridAsShown()
    {
        QStandardItemModel model(0, 4);
        model.setHorizontalHeaderLabels({QStringLiteral("Cód. Execução"), QStringLiteral("Data/Hora"),
                                         QStringLiteral("Oculta"), QStringLiteral("Mensagem Log")});
        const QDateTime when(QDate(2026, 3, 5), QTime(14, 30, 15, 250));
        // The date texts are left empty because the loop below replaces them with a real date. Row
        // 58 is there to be filtered out, and the third value of each row to be hidden.
        const QList<QStringList> rows{{"57", "", "x", "Açaí, \"orgânico\""},
                                      {"58", "", "y", "não entra"},
                                      {"59", "", "z", "linha 1\nlinha 2"}};
        for (const QStringList& row : rows) {
            QList<QStandardItem*> items;
            for (const QString& text : row)
                items << new QStandardItem(text);
            // The model holds a `QDateTime`, not a text, so the export has to format it as the
            // view displays it: 14:30:15.250 comes out as 05/03/2026 14:30:15, without the
            // milliseconds.
            items[1]->setData(when, Qt::DisplayRole);
            model.appendRow(items);
        }
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterKeyColumn(0);
        // Matches 57 and 59 in column 0 and drops 58, so a row that comes from the source model
        // instead of the proxy would show up in the file.
        proxy.setFilterRegularExpression(QStringLiteral("^5[79]$"));
        QTableView view;
        view.setModel(&proxy);
        view.setColumnHidden(2, true);
        // `moveSection` takes visual positions while `setColumnHidden` takes the logical index.
        // The visual order becomes 3, 0, 1, 2, and with 2 hidden the file must show message, code
        // and date.
        view.horizontalHeader()->moveSection(3, 0);  // the message first

        const QString path = m_dir.filePath(QStringLiteral("grade.csv"));
        // `exportView` returns the error text, so an empty string means that the file was written.
        QCOMPARE(Csv::exportView(view, path), QString());
        // The line feed inside the last message stays a bare LF within its quotes, while the rows
        // themselves end in CR LF.
        QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF"
                                           "Mensagem Log,Cód. Execução,Data/Hora\r\n"
                                           "\"Açaí, \"\"orgânico\"\"\",57,05/03/2026 14:30:15\r\n"
                                           "\"linha 1\nlinha 2\",59,05/03/2026 14:30:15\r\n"));

        // An export stopped half-way leaves the file that was there.
        int calls = 0;
        // The callback returns true to stop. The first call gives 1 > 1, false, and the second 2 >
        // 1, true, so the export has already begun when it is interrupted.
        QCOMPARE(Csv::exportView(view, path, {}, [&](int, int) { return ++calls > 1; }),
                 QStringLiteral("Exportação interrompida."));
        QVERIFY(readAll(path).contains("orgânico"));
        // The folder was never created, so creating the file has to fail.
        const QString missing = m_dir.filePath(QStringLiteral("não/existe/grade.csv"));
        QVERIFY(Csv::exportView(view, missing).startsWith(QStringLiteral("Não foi possível criar o arquivo")));
        // A view with no model gets its own message rather than a file with an empty header.
        QTableView empty;
        QCOMPARE(Csv::exportView(empty, path), QStringLiteral("Não há resultado para exportar."));
    }

    // The arguments serve twice: the command receives them as they stand, and the test translates
    // them into the window's controls. An option or value added here needs its counterpart in the
    // test, or the two sides search with different filters.
    void sameAsTheSearchWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("arguments");  // of sentinela export, besides the log
        for (const QString& kind : kinds()) {
            QTest::addRow("%s, every row", qPrintable(kind)) << kind << QStringList{};
            // Run 1 lies before 08:30 and run 3 has another module, so only "Falha: nota 12" of
            // run 2 can match. The apostrophe in O'Brien.exe also tries the quoting of values in
            // the statement.
            QTest::addRow("%s, filters", qPrintable(kind))
                << kind << QStringList{"--module", "CENTRAL.EXE", "--module", "O'Brien.exe", "--kind", "E,N", "--from",
                                       "2026-03-05 08:30", "--to", "05/03/2026", "--message", "falh", "--detail", "normal"};
            QTest::addRow("%s, the newest three", qPrintable(kind)) << kind << QStringList{"--limit", "3"};
            // The comma belongs to the name of this configuration and must not split it, unlike
            // the comma in "E,N", which separates two kinds.
            QTest::addRow("%s, all columns, semicolons", qPrintable(kind))
                << kind << QStringList{"--all-columns", "--separator", ";", "--configuration", "Filial, Sul"};
            // "select 1" is stored in lower case and only in a statement piece, so this row needs
            // both the search in the texts and the folding of case.
            QTest::addRow("%s, inside the statements", qPrintable(kind))
                << kind << QStringList{"--message", "SELECT 1", "--in-texts"};
        }
    }

    // The command and the window build the statement the same way and show the same texts:
    // the command's file is the file of the window's grid after "Pesquisar".
    void sameAsTheSearchWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, arguments);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("exporta"), m_dir.path());
        QVERIFY(log.ok());
        const QDate day(2026, 3, 5);
        QVERIFY(log.run(1, QDateTime(day, QTime(8, 0)), QStringLiteral("C"), QStringLiteral("CENTRAL.EXE"),
                        QStringLiteral("Importação de pedidos"), QStringLiteral("Filial, Sul")));
        QVERIFY(log.occurrence(1, 1, QDateTime(day, QTime(8, 0, 1, 500)), QStringLiteral("N"),
                               QStringLiteral("Iniciando \"processamento\", lote 7")));
        // Starts with an equals sign and holds a line feed, so this message goes through both the
        // guard and the quoting.
        QVERIFY(log.occurrence(1, 2, QDateTime(day, QTime(8, 0, 2)), QStringLiteral("E"),
                               QStringLiteral("=FALHA ao gravar\nlinha 2")));
        QVERIFY(log.occurrence(1, 3, QDateTime(day, QTime(8, 0, 3)), QStringLiteral("S"), QStringLiteral("Comando"),
                               QStringLiteral("S")));
        QVERIFY(log.sqlPiece(1, 3, 0, QStringLiteral("select 1")));
        QVERIFY(log.run(2, QDateTime(day, QTime(9, 0)), QStringLiteral("E"), QStringLiteral("O'Brien.exe"),
                        QStringLiteral("Notas"), QStringLiteral("Padrão")));
        QVERIFY(log.occurrence(2, 1, QDateTime(day, QTime(9, 0, 1)), QStringLiteral("E"), QStringLiteral("Falha: nota 12")));
        QVERIFY(log.occurrence(2, 2, QDateTime(day, QTime(9, 0, 2)), QStringLiteral("X"), QStringLiteral("XML Envio"),
                               QStringLiteral("S")));
        QVERIFY(log.xml(2, 2, QStringLiteral("<nota n=\"12\"/>")));
        // A run with no occurrences, on the following day: it checks that such a run is still
        // exported, and as the newest row.
        QVERIFY(log.run(3, QDateTime(day.addDays(1), QTime(7, 0)), QStringLiteral("A"), QStringLiteral("AGENDADOR.EXE"),
                        QStringLiteral("Estoque"), QStringLiteral("Padrão")));

        // The window, searching with the same filters.
        TdmSentinela dm;
        // Set before the window is built and reset only after the inner block has destroyed it, so
        // the window never outlives the data module it may use.
        setDmSentinela(&dm);
        {
            TfrmPesquisaLog window;
            QStringList messages;
            window.SetMensageiro([&](QMessageBox::Icon, const QString& text) { messages << text; });
            QSqlDatabase db = log.db();
            window.AtribuiConexao(&db);
            window.show();
            // Gives the argument after the first appearance of an option, or an empty string if it
            // is absent. It suits only options that take a value; flags such as --in-texts are
            // looked up with `contains`, as nothing need follow them.
            const auto value = [&](const char* option) {
                const qsizetype i = arguments.indexOf(QLatin1String(option));
                return i >= 0 ? arguments.at(i + 1) : QString();
            };
            // --module may appear more than once, which `value` would miss, so this loop visits
            // each appearance and ticks its item in the list.
            for (qsizetype i = 0; i < arguments.size(); ++i) {
                const auto check = [](QListWidget* list, const QString& text) {
                    // An exact match ticks nothing when the text is not listed, so the lists must
                    // be filled by now; this is why the filters are set after the connection.
                    for (QListWidgetItem* item : list->findItems(text, Qt::MatchExactly))
                        item->setCheckState(Qt::Checked);
                };
                if (arguments.at(i) == QLatin1String("--module"))
                    check(window.cbbModulos, arguments.at(i + 1));
                if (arguments.at(i) == QLatin1String("--configuration"))
                    check(window.cbbConfiguracao, arguments.at(i + 1));
            }
            // The date is not parsed from the argument but written again here, so a change in the
            // data row must be repeated on this line.
            if (!value("--from").isEmpty())
                window.cxdtdtDtaIni->SetValor(QDateTime(day, QTime(8, 30)));
            // --to names a day without a time and includes it whole, which in the window means its
            // last millisecond.
            if (!value("--to").isEmpty())
                window.cxdtdtDtaFim->SetValor(QDateTime(day, QTime(23, 59, 59, 999)));
            if (value("--kind") == QLatin1String("E,N")) {
                window.chkErro->setChecked(true);
                window.chkNormal->setChecked(true);
            }
            window.edtMensagem->setText(value("--message"));
            window.chkEmTextos->setChecked(arguments.contains(QStringLiteral("--in-texts")));
            window.edtQtdRegistros->SetText(value("--limit"));
            // `button(0)` looks up the button by its id in the group, not by its position on
            // screen.
            if (value("--detail") == QLatin1String("normal"))
                window.grpLogs->button(0)->setChecked(true);
            window.btnBuscaClick();
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
            // The command's default header leaves these two columns out, and `exportView` writes
            // only shown columns, so they are turned on before the export.
            if (arguments.contains(QStringLiteral("--all-columns"))) {
                window.SetColunaVisivel(QStringLiteral("CONFIGURACAO"), true);
                window.SetColunaVisivel(QStringLiteral("TIPO"), true);
            }
            Csv::Options options;
            if (arguments.contains(QStringLiteral("--separator")))
                options.separator = QLatin1Char(';');
            const QString fromWindow = m_dir.filePath(log.connectionName() + QStringLiteral("-janela.csv"));
            QCOMPARE(Csv::exportView(*window.gdrMonitor, fromWindow, options), QString());

            const QString fromCommand = m_dir.filePath(log.connectionName() + QStringLiteral("-comando.csv"));
            const Result r = runSentinela(QStringList{QStringLiteral("export"), log.name(), QStringLiteral("-o"), fromCommand} +
                                              arguments,
                                          environmentFor(kind));
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            const QByteArray expected = readAll(fromWindow);
            QCOMPARE(readAll(fromCommand), expected);
            // Two empty files would have passed the comparison above; the byte order mark proves
            // that something was written.
            QVERIFY(expected.startsWith("\xEF\xBB\xBF"));
            // Counting CR LF gives the rows, less the header, because the only line break inside a
            // message of this log is a bare LF.
            const int rows = int(expected.count("\r\n")) - 1;
            QCOMPARE(r.out, (rows == 1 ? QStringLiteral("1 linha exportada") : QStringLiteral("%1 linhas exportadas").arg(rows)) +
                                QStringLiteral(" para %1\n").arg(fromCommand));
            if (arguments.isEmpty()) {
                // Run 1 has three occurrences, run 2 has two and run 3 none, which counts once: 3
                // + 2 + 1 = 6.
                QCOMPARE(rows, 6);  // a run without occurrences shows once
                QVERIFY(expected.contains("\"'=FALHA ao gravar\nlinha 2\""));
                // The occurrence was logged at 08:00:01.500; the file shows it without the
                // milliseconds.
                QVERIFY(expected.contains(",05/03/2026 08:00:01,"));

                // --limit keeps the newest rows; the grid's filter row narrows what the window exports.
                const Result limited = runSentinela({QStringLiteral("export"), log.name(), QStringLiteral("--limit"),
                                                     QStringLiteral("2")},
                                                    environmentFor(kind));
                QCOMPARE(limited.exitCode, 0);
                const QList<QByteArray> lines = expected.split('\n');
                QCOMPARE(limited.rawOut, lines.at(0) + '\n' + lines.at(1) + '\n' + lines.at(2) + '\n');
                window.edtFiltrosGrade.at(0)->setText(QStringLiteral("2"));
                QCOMPARE(Csv::exportView(*window.gdrMonitor, fromWindow, options), QString());
                // Only run 2 has a 2 in its code, and it has two occurrences: one header line and
                // two rows.
                QCOMPARE(readAll(fromWindow).count("\r\n"), 1 + 2);
            }
        }
        setDmSentinela(nullptr);
    }

    // "Exportar CSV" in the window: off until a search finds rows; writes what exportView writes
    // for the grid as filtered; a file that cannot be written is reported, nothing else is.
    void windowButton()
    {
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("botao"), m_dir.path());
        QVERIFY(log.ok());
        const QDate day = QDate::currentDate();
        QVERIFY(log.run(1, QDateTime(day, QTime(8, 0)), QStringLiteral("C"), QStringLiteral("CENTRAL.EXE"),
                        QStringLiteral("Importação"), QStringLiteral("Padrão")));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(log.occurrence(1, i, QDateTime(day, QTime(8, 0, i)), QStringLiteral("N"),
                                   QStringLiteral("Passo %1, ação").arg(i)));
        TdmSentinela dm;
        setDmSentinela(&dm);
        {
            TfrmPesquisaLog window;
            QStringList messages;
            window.SetMensageiro([&](QMessageBox::Icon, const QString& text) { messages << text; });
            QString target;
            int asked = 0;
            // Stands in for the file dialog. `target` is captured by reference, so each click gets
            // the path set just before it, and `asked` shows that the button asks for a file once.
            window.SetEscolheArquivoCsv([&] {
                ++asked;
                return target;
            });
            QSqlDatabase db = log.db();
            window.AtribuiConexao(&db);
            window.show();
            QVERIFY(!window.btnExportarCsv->isEnabled());
            window.btnBuscaClick();
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
            QVERIFY(window.btnExportarCsv->isEnabled());

            window.edtFiltrosGrade.at(5)->setText(QStringLiteral("Passo 2"));  // "Mensagem Log"
            const QString expected = m_dir.filePath(QStringLiteral("botao-esperado.csv"));
            // Written with the filter already in place and before the click, so the button must
            // produce the same bytes from the same grid state.
            QCOMPARE(Csv::exportView(*window.gdrMonitor, expected), QString());
            target = m_dir.filePath(QStringLiteral("botao.csv"));
            window.btnExportarCsv->click();
            QCOMPARE(asked, 1);
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
            QCOMPARE(readAll(target), readAll(expected));
            QCOMPARE(readAll(target).count("\r\n"), 1 + 1);

            // An empty path means that the user gave up, which must not be reported as a failure.
            target.clear();  // the user closed the dialog
            window.btnExportarCsv->click();
            QVERIFY(messages.isEmpty());
            target = m_dir.filePath(QStringLiteral("sem-pasta/botao.csv"));
            window.btnExportarCsv->click();
            // `messages` is never cleared, so a size of 1 also confirms that the earlier clicks
            // reported nothing.
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.at(0).startsWith(QStringLiteral("Não foi possível criar o arquivo")),
                     qPrintable(messages.at(0)));
        }
        setDmSentinela(nullptr);
    }

    // --message finds the same rows on every kind, with case and accents folded; --literal
    // takes % and _ as themselves.
    void messageFoldedAndLiteral_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("rows");
        for (const QString& kind : kinds()) {
            const QByteArray k = kind.toLatin1();
            // Finds "AÇÃO concluída" and "nova ação": case, cedilla and tilde are all folded.
            QTest::addRow("%s, acao", k.constData()) << kind << QStringList{"--message", "acao"} << 2;
            // The doubled percent sign is only for `addRow`, which formats like printf; the
            // command receives a single one. As a wildcard it lets "100%" match both "100%
            // aplicado" and "1000 gravado".
            QTest::addRow("%s, 100%% as a wildcard", k.constData()) << kind << QStringList{"--message", "100%"} << 2;
            // Taken literally, the percent sign must be in the message, which leaves out "Pedido
            // 1000 gravado".
            QTest::addRow("%s, 100%% literal", k.constData()) << kind << QStringList{"--message", "100%", "--literal"} << 1;
        }
    }
    void messageFoldedAndLiteral()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, arguments);
        QFETCH(int, rows);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("mensagem"), m_dir.path());
        QVERIFY(log.ok());
        const QDateTime start(QDate(2026, 3, 5), QTime(8, 0));
        QVERIFY(log.run(1, start));
        QVERIFY(log.occurrence(1, 1, start, QStringLiteral("N"), QStringLiteral("AÇÃO concluída")));
        QVERIFY(log.occurrence(1, 2, start, QStringLiteral("N"), QStringLiteral("nova ação")));
        QVERIFY(log.occurrence(1, 3, start, QStringLiteral("N"), QStringLiteral("Desconto de 100% aplicado")));
        QVERIFY(log.occurrence(1, 4, start, QStringLiteral("N"), QStringLiteral("Pedido 1000 gravado")));
        const Result r = runSentinela(QStringList{QStringLiteral("export"), log.name()} + arguments, environmentFor(kind));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(int(r.rawOut.count("\r\n")) - 1, rows);
    }

    // --in-texts finds the words inside the statements, a word the log cut between two pieces
    // included, and inside the XML payloads, and not in another run's pieces.
    void messageInTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("found");
        for (const QString& kind : kinds()) {
            const QByteArray k = kind.toLatin1();
            QTest::addRow("%s, in a statement", k.constData())
                << kind << QStringList{"--message", "ped-4711", "--in-texts"} << QStringList{"Gravando pedido"};
            QTest::addRow("%s, split between two pieces", k.constData())
                << kind << QStringList{"--message", "PED-5822", "--in-texts"} << QStringList{"Gravando lote"};
            QTest::addRow("%s, in a payload", k.constData())
                << kind << QStringList{"--message", "PED-9093", "--in-texts"} << QStringList{"XML Envio"};
            // The same word as in the split case but without --in-texts: no message contains it,
            // so an empty result shows that the texts are searched only on request.
            QTest::addRow("%s, messages only", k.constData())
                << kind << QStringList{"--message", "PED-5822"} << QStringList{};
        }
    }
    void messageInTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, found);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("textos"), m_dir.path());
        QVERIFY(log.ok());
        const QDateTime start(QDate(2026, 3, 5), QTime(8, 0));
        // 3985 characters, so that with the five of "PED-5" the first piece is 3990 long and the
        // searched word runs over into the second: "PED-5" + "822".
        const QString cut(3990 - 5, QLatin1Char('x'));
        QVERIFY(log.run(1, start));
        QVERIFY(log.occurrence(1, 1, start, QStringLiteral("S"), QStringLiteral("Gravando pedido")));
        QVERIFY(log.sqlPiece(1, 1, 0, QStringLiteral("insert into PEDIDOS values ('PED-4711')")));
        QVERIFY(log.occurrence(1, 2, start, QStringLiteral("S"), QStringLiteral("Gravando lote")));
        QVERIFY(log.sqlPiece(1, 2, 0, cut + QStringLiteral("PED-5")));
        QVERIFY(log.sqlPiece(1, 2, 1, QStringLiteral("822')")));
        QVERIFY(log.occurrence(1, 3, start, QStringLiteral("X"), QStringLiteral("XML Envio")));
        QVERIFY(log.xml(1, 3, QStringLiteral("<pedido numero=\"PED-9093\"/>")));
        QVERIFY(log.run(2, start.addSecs(60)));
        // Has the same sequence, 2, as "Gravando lote" in run 1. If pieces were joined by sequence
        // alone, the "PED-5" of run 1 would meet the "822" of this run and "Outro lote" would be
        // found by mistake.
        QVERIFY(log.occurrence(2, 2, start.addSecs(60), QStringLiteral("S"), QStringLiteral("Outro lote")));
        QVERIFY(log.sqlPiece(2, 2, 0, cut + QStringLiteral("PED-6")));
        QVERIFY(log.sqlPiece(2, 2, 1, QStringLiteral("822')")));
        const Result r = runSentinela(QStringList{QStringLiteral("export"), log.name()} + arguments, environmentFor(kind));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QList<QByteArray> lines = r.rawOut.split('\n');
        lines.removeFirst();  // the header
        // The output ends with a line feed, so the split leaves an empty last element that would
        // count as a row.
        lines.removeAll(QByteArray());
        // Comparing the sizes first keeps `lines.at(i)` in range below, and it is the whole check
        // when nothing should be found.
        QCOMPARE(lines.size(), found.size());
        for (qsizetype i = 0; i < found.size(); ++i)
            QVERIFY2(lines.at(i).contains(found.at(i).toUtf8()), lines.at(i).constData());
    }

    // The log is empty, yet this is a success: exit code 0, the header alone on standard output
    // and the notice on the error output, so that a redirected CSV holds nothing but CSV. The kind
    // is also given in lower case, which the command must accept.
    void noRowFound()
    {
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("nada"), m_dir.path());
        QVERIFY(log.ok());
        const Result r = runSentinela({QStringLiteral("export"), log.name(), QStringLiteral("--kind"), QStringLiteral("x")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.rawOut, QByteArray("\xEF\xBB\xBF"
                                            "Cód. Execução,Processo,Data/Hora,Módulo,Mensagem Log\r\n"));
        QCOMPARE(r.err, QStringLiteral("Nenhum registro encontrado para os filtros utilizados.\n"));
    }
};

// Creates the `QApplication` that the views and the search window need, then runs the slots. The
// include after it is required because a class with `Q_OBJECT` is declared in a .cpp file.
QTEST_MAIN(TestCsvExport)
#include "test_csvexport.moc"
