// A period around the hour that a daylight saving change skipped (America/Sao_Paulo moved its
// clocks from 04/11/2018 00:00 to 01:00). The log holds the hosts' wall clock, so runs started
// in that hour are there; the search window's period edits and `sentinela export --from/--to`
// must hold those times and find exactly those runs, on every kind of log.

#include "LogFixture.h"
#include "PesquisaLog.h"
#include "SentinelaProcess.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace Sentinela;
using namespace SearchTest;

namespace {

// The runs around the change, by number: 1 the evening before, 2 to 5 in the skipped hour,
// 6 and 7 after it.
const char* const kInicios[] = {"2018-11-03 23:30:00", "2018-11-04 00:00:00", "2018-11-04 00:15:00",
                                "2018-11-04 00:30:00", "2018-11-04 00:59:59", "2018-11-04 01:00:00",
                                "2018-11-04 01:30:00"};

// The first cells of a CSV's lines after the captions: the runs' numbers.
QStringList execucoesDoCsv(const QByteArray& csv)
{
    QStringList linhas = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!linhas.isEmpty())
        linhas.removeFirst();
    QStringList execucoes;
    for (const QString& linha : std::as_const(linhas))
        execucoes << linha.section(QLatin1Char(','), 0, 0);
    return execucoes;
}

// Types a section of a date-time edit as a user does: the section selected, its digits typed.
void digita(QDateTimeEdit* edit, QDateTimeEdit::Section secao, const QString& digitos)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->setSelectedSection(secao);
    QTest::keyClicks(edit, digitos);
}

}  // namespace

class TestHorarioDeVerao : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Backends m_bancos;

    // The log of a kind with the seven runs, their start times as texts (SQLite keeps the
    // driver's own form; the servers convert the text to a timestamp).
    const LogDb* amostra(const QString& kind)
    {
        const LogDb* b = m_bancos.get(kind);
        if (!b)
            return nullptr;
        b->clear();
        int processo = 0;
        for (const char* inicio : kInicios) {
            QString texto = QLatin1String(inicio);
            if (kind == QLatin1String("sqlite"))
                texto = texto.replace(10, 1, QLatin1Char('T')) + QStringLiteral(".000");
            b->runWithTimeText(++processo, QStringLiteral("VERAO.DLL"), texto);
        }
        return b;
    }

    // The log's name as the command line takes it.
    QString nomeDoLog(const QString& kind, const LogDb& b) const
    {
        return ToolsTest::logName(kind, b.db().databaseName());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!TimeZone::installed("America/Sao_Paulo"))
            QSKIP("time zone data not installed");
        // The skipped hour does not exist for the local clock.
        QVERIFY(!QDateTime(QDate(2018, 11, 4), QTime(0, 30)).isValid() ||
                QDateTime(QDate(2018, 11, 4), QTime(0, 30)).time() != QTime(0, 30));
        m_bancos.open(m_dir.filePath(QStringLiteral("verao.db")), QStringLiteral("verao"));
    }
    void cleanupTestCase() { m_bancos.close(); }

    // The period typed into the window's edits, digit by digit, stays as typed; "Pesquisar"
    // finds the runs of the skipped hour.
    void janelaNaHoraPulada_data() { Backends::addColumn(); }
    void janelaNaHoraPulada()
    {
        QFETCH(QString, backend);
        SENTINELA_REQUIRE_SERVER(backend);
        const LogDb* b = amostra(backend);
        QVERIFY(b);
        TdmSentinela dm;
        setDmSentinela(&dm);
        const auto solta = qScopeGuard([] { setDmSentinela(nullptr); });
        TfrmPesquisaLog w;
        QStringList mensagens;
        w.SetMensageiro([&](QMessageBox::Icon, const QString& texto) { mensagens << texto; });
        QSqlDatabase db = b->db();
        w.AtribuiConexao(&db);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.cxdtdtDtaIni->SetValor(QDateTime(QDate(2018, 11, 4), QTime(12, 0)));
        w.cxdtdtDtaFim->SetValor(QDateTime(QDate(2018, 11, 4), QTime(12, 0)));
        digita(w.cxdtdtDtaIni->edit(), QDateTimeEdit::HourSection, QStringLiteral("00"));
        digita(w.cxdtdtDtaFim->edit(), QDateTimeEdit::HourSection, QStringLiteral("00"));
        digita(w.cxdtdtDtaFim->edit(), QDateTimeEdit::MinuteSection, QStringLiteral("59"));
        digita(w.cxdtdtDtaFim->edit(), QDateTimeEdit::SecondSection, QStringLiteral("59"));
        w.btnBusca->setFocus();
        QCOMPARE(w.cxdtdtDtaIni->edit()->text(), QStringLiteral("04/11/2018 00:00:00"));
        QCOMPARE(w.cxdtdtDtaFim->edit()->text(), QStringLiteral("04/11/2018 00:59:59"));
        QCOMPARE(w.cxdtdtDtaIni->Valor().time(), QTime(0, 0));
        QCOMPARE(w.cxdtdtDtaFim->Valor().time(), QTime(0, 59, 59));

        w.btnBuscaClick();
        QVERIFY2(mensagens.isEmpty(), qPrintable(mensagens.join(QLatin1Char('|'))));
        QVERIFY(w.cdsLog());
        QStringList execucoes;
        for (int linha = 0; linha < w.dtsLog->rowCount(); ++linha)
            execucoes << w.dtsLog->index(linha, w.cdsLog()->fieldIndex(QStringLiteral("PROCESSO"))).data().toString();
        QCOMPARE(execucoes, (QStringList{"5", "4", "3", "2"}));
    }

    // `sentinela export` in the same zone: a date alone and a time in the skipped hour are
    // lower bounds that hold.
    void exportNaHoraPulada_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("periodo");
        QTest::addColumn<QStringList>("esperado");
        for (const QString& kind : Backends::kinds()) {
            const QByteArray nome = kind.toLatin1();
            QTest::addRow("%s: a hora pulada", nome.constData())
                << kind << QStringList{"--from", "2018-11-04", "--to", "2018-11-04 00:59:59"}
                << QStringList{"5", "4", "3", "2"};
            QTest::addRow("%s: desde o dia", nome.constData())
                << kind << QStringList{"--from", "2018-11-04"} << QStringList{"7", "6", "5", "4", "3", "2"};
            QTest::addRow("%s: desde 00:30", nome.constData())
                << kind << QStringList{"--from", "2018-11-04 00:30"} << QStringList{"7", "6", "5", "4"};
            QTest::addRow("%s: ate 04/11 00:15", nome.constData())
                << kind << QStringList{"--from", "03/11/2018 23:30", "--to", "04/11/2018 00:15"}
                << QStringList{"3", "2", "1"};
        }
    }
    void exportNaHoraPulada()
    {
        QFETCH(QString, backend);
        QFETCH(QStringList, periodo);
        QFETCH(QStringList, esperado);
        SENTINELA_REQUIRE_SERVER(backend);
        const LogDb* b = amostra(backend);
        QVERIFY(b);
        QProcessEnvironment env = ToolsTest::environmentFor(backend);
        env.insert(QStringLiteral("TZ"), QStringLiteral("America/Sao_Paulo"));
        const ToolsTest::Result r =
            ToolsTest::runSentinela(QStringList{QStringLiteral("export"), nomeDoLog(backend, *b)} + periodo, env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(execucoesDoCsv(r.rawOut), esperado);
    }
};

// The whole program in the zone, from its start.
int main(int argc, char** argv)
{
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    QApplication app(argc, argv);
    TestHorarioDeVerao test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_horariodeverao.moc"
