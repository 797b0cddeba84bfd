// A host's view of the library: it loads libSentinela.so with dlopen and records whole runs
// through the C exports, with its own UTF-16 texts, counters and connections.

#include "HostLibrary.h"
#include "LogTablesDdl.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using HostTest::handleOf;
using HostTest::LongText;
using HostTest::scalar;
using HostTest::Text;
using HostTest::traceFileToday;
using HostTest::traceLines;

namespace {
// Drives the shared library as an outside program would: the tests call its exports through
// pointers found by name and read the log tables back through Qt to see what was stored. A typical
// test opens a log, registers a run, passes the returned number and a pointer to its sequence
// counter to the write calls, and reads the last error before another call can clear it. The
// test's QSqlDatabase is released before its connection is dropped. The day's trace file is shared
// state, so tests that check its lines empty it first.
HostTest::Library& lib = HostTest::lib();

// The largest resident size of the process since the last reset, in kB (Linux's VmHWM, which
// writing 5 to clear_refs sets back to the resident size of the moment).
void resetPeakMemory()
{
    // Both helpers work on the whole process, so memory taken by another thread would count too.
    // If this file cannot be opened, the mark stays where it was and a later difference is taken
    // from that older peak.
    QFile clear(u"/proc/self/clear_refs"_qs);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
// Finds the VmHWM line and reads its number: from "VmHWM:   51200 kB", mid(6) drops the label,
// trimming leaves "51200 kB", and the first field gives 51200. The result only means something as
// a difference between two readings, since it includes what the test program itself holds.
qint64 peakMemoryKb()
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    // Zero stands both for an unreadable status file and for one without the line, so two such
    // readings differ by nothing.
    return 0;
}
}  // namespace

// Qt Test runs the private slots in their declared order, initTestCase first, and calls a slot
// ending in _data to fill the table of rows for which the slot of the same name then runs. The
// members before the slots section are ordinary ones, so Qt Test does not take kinds() or
// openLog() for tests.
class TestHostAbi : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opens a log for one test row, with its tables in place. The tests expect run number 1 from
    // it, so it has to start without runs. For SQLite the connection name is also the file name in
    // the shared temporary folder: two rows using the same name would meet in one file, which is
    // why the callers build the kind or the row's flag into the name.
    QSqlDatabase openLog(const QString& kind, const QString& connectionName)
    {
        if (kind == u"firebird"_qs)
            return Sentinela::Test::FirebirdServer::freshLog(u"host"_qs, connectionName);
        if (kind == u"postgresql"_qs)
            return Sentinela::Test::PostgresServer::freshLog(u"host"_qs, connectionName);
        // The last argument is left at its default here, which gives a log with tables; callers
        // that pass false get the file as it is, as missingTableLeavesTraceLines() relies on.
        return Sentinela::Test::openSqlite(m_dir.filePath(connectionName + u".db"_qs), connectionName);
    }

    // Fills the rows of the tests that must hold on the three databases alike. Each such test
    // fetches "kind" and passes it to openLog() or HostTest::createLog(), so the spelling here has
    // to match the comparisons there; an unknown kind would be taken for SQLite.
    void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << u"sqlite"_qs;
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }


private slots:
    // A failure here makes Qt Test skip the remaining tests, so they can call the resolved
    // pointers without checking them. The exception is SentinelaLiberaConexao: load() succeeds
    // even when that one is absent, and the test that uses it checks the pointer itself.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(lib.load(), dlerror());
    }

    // Compares the library's dynamic symbol table, as nm prints it, with the full list of names a
    // host may resolve. Both lists are sorted, so the order in which nm prints is irrelevant,
    // while a missing export and an extra one both fail. A new export therefore has to be added to
    // the expected names as well.
    void onlyTheCInterfaceIsExported()
    {
        QProcess nm;
        nm.start(u"nm"_qs, {u"-D"_qs, u"--defined-only"_qs, QString::fromUtf8(SENTINELA_LIBRARY_PATH)});
        // The output is read after nm has ended, so the list is complete; an nm that cannot be
        // started fails here as well.
        QVERIFY(nm.waitForFinished(30000));
        QStringList names;
        for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            // Local entries (lower-case letters) of the dynamic table are no export: the version
            // script made them local (weak ones of the standard library's headers).
            // Every export carries the interface's symbol version; the version node itself is an
            // absolute entry (A) of the same name.
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            // The type letter is the second field from the end. A line such as "0000000000012340 T
            // IncluiProcesso@@SENTINELA_1.0" gives "T" there and the versioned name last, and
            // counting from the end also works for a line that has no address.
            if (fields.size() < 2 || !fields.at(fields.size() - 2).at(0).isUpper() || fields.at(fields.size() - 2) == u"A"_qs)
                continue;
            const QStringList versioned = fields.last().split(u"@@"_qs);
            // "@@" marks a symbol's default version. A name without a version, or with a single
            // "@", does not split into two parts and fails here with the offending name as the
            // message.
            QVERIFY2(versioned.size() == 2 && versioned.at(1) == u"SENTINELA_1.0"_qs, qPrintable(fields.last()));
            names.append(versioned.at(0));
        }
        names.sort();
        QStringList expected = {u"IncluiProcesso"_qs, u"GravaXMLLog"_qs, u"EncerraProcesso"_qs,
                                u"GravaExcecaoLog"_qs, u"GravaSQLLog"_qs, u"GravaOcorrenciaLog"_qs,
                                u"SentinelaUltimoErro"_qs, u"SentinelaAlocaTextoLongo"_qs,
                                u"SentinelaLiberaTextoLongo"_qs, u"SentinelaLiberaConexao"_qs,
                                u"SentinelaDiarioLocal"_qs,
                                u"SentinelaAbreConexao"_qs, u"SentinelaFechaConexao"_qs, u"SentinelaVersao"_qs};
        expected << u"AbreConsulta"_qs << u"ONDMenu"_qs << u"ONDAbreMenu"_qs << u"SentinelaCriaServidorRemoto"_qs
                 << u"SentinelaCriaServidorRemotoEx"_qs << u"SentinelaLiberaServidorRemoto"_qs
                 << u"SentinelaDefineProxyServidorRemoto"_qs
                 << u"SentinelaCriaConexaoSC"_qs << u"SentinelaLiberaConexaoSC"_qs;
        expected.sort();
        QCOMPARE(names, expected);
    }

    // The loaded library's version is the header's, with the build stamp, a constant text.
    void versionOfTheLoadedLibrary()
    {
        using Version = decltype(&::SentinelaVersao);
        // The shared Library struct has no pointer for this export, so it is looked up on the
        // handle that load() left open. The type comes from the header's own declaration, which
        // keeps the cast in step with it.
        const auto version = reinterpret_cast<Version>(dlsym(lib.handle, "SentinelaVersao"));
        QVERIFY(version);
        const QString text = QString::fromUtf16(version());
        // The header's version is escaped before it goes into the pattern; otherwise each dot in
        // it would match any character. The anchors at both ends allow nothing before the version
        // or after the closing parenthesis.
        const QRegularExpression form(u"^%1 \\(\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d\\)$"_qs.arg(
            QRegularExpression::escape(QStringLiteral(SENTINELA_VERSAO))));
        QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
        // Two calls return the same address, so the text is not built anew for each call.
        QCOMPARE(version(), version());
        QCOMPARE(lib.lastError(), QString());
        // The numeric form gives two decimal digits each to the minor and revision parts: 1, 2 and
        // 3 would give 1 * 10000 + 2 * 100 + 3 = 10203. It orders versions correctly as long as
        // those two parts stay below 100.
        QCOMPARE(SENTINELA_VERSAO_NUMERO, SENTINELA_VERSAO_MAIOR * 10000 + SENTINELA_VERSAO_MENOR * 100 + SENTINELA_VERSAO_REVISAO);
    }

    void wholeRun_data() { kinds(); }
    // Follows one run from registration to closing and checks the counter after each step: the
    // occurrence takes 1, the statement 2, the XML is stored at 3 without moving the counter, the
    // next occurrence finds 3 taken and gets 4, and the exception gets 5, leaving 6. The second
    // half reads the rows back and confirms those numbers.
    void wholeRun()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString name = u"whole-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, name);
            QVERIFY(db.isOpen());
            SentinelaConexao* conexao = handleOf(db);

            const int32_t run = lib.IncluiProcesso(conexao, Text(u"CENTRAL.EXE"_qs), Text(u"Filial 'Sul'"_qs),
                                                   Text(u"Integração de pedidos"_qs));
            QCOMPARE(run, 1);
            // A second registration with null configuration and description is still valid and
            // gets the next number. This run is not closed, so its FIM must still be null when it
            // is read at the end.
            QCOMPARE(lib.IncluiProcesso(conexao, Text(u"CENTRAL.EXE"_qs), nullptr, nullptr), 2);

            int32_t sequencia = 1;
            lib.GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"Iniciando processamento"_qs), Text(u"N"_qs),
                                   Text(u"S"_qs), Text(u"N"_qs));
            QCOMPARE(sequencia, 2);
            // The text has 3990 + 3990 + 16 = 7996 characters, so it fills two pieces and starts a
            // third. It ends in three spaces, which must survive storing, and has a character
            // outside ASCII in the last piece.
            const QString statement = QString(3990, u'a') + QString(3990, u'b') + u"where X = 'ç'   "_qs;
            // The temporary LongText lives until the end of the full call expression, so its text
            // is still allocated while the library reads it and is released right afterwards.
            lib.GravaSQLLog(conexao, run, &sequencia, Text(u"Pedidos"_qs), LongText(statement).value, 1);
            QCOMPARE(sequencia, 3);
            const QString payload = u"<pedido>Olá, 'mundo' — ✓</pedido>"_qs;
            lib.GravaXMLLog(conexao, run, sequencia, Text(u"S"_qs), nullptr, Text(payload), 1);
            QCOMPARE(sequencia, 3);  // taken by value
            lib.GravaOcorrenciaLog(conexao, run, &sequencia, Text(u"depois do XML"_qs), Text(u"N"_qs), Text(u"E"_qs),
                                   Text(u"S"_qs));
            QCOMPARE(sequencia, 5);  // the writer raised the counter past the XML occurrence 3... and 4
            lib.GravaExcecaoLog(conexao, run, &sequencia, Text(u"Pedido 7 recusado"_qs));
            QCOMPARE(sequencia, 6);
            // The host closes with "C", but the run has an exception occurrence by now, and the
            // status read back below is "E": a recorded exception outweighs the status passed in.
            lib.EncerraProcesso(conexao, run, Text(u"C"_qs));
            QCOMPARE(lib.lastError(), QString());

            // The library appends a suffix to this text when it stores it, so only the beginning
            // can be compared.
            QVERIFY(scalar(db, u"select DESCRICAO from ITC_LOG_OCORRENCIA where SEQUENCIA = 1"_qs)
                        .toString()
                        .startsWith(u"Iniciando processamento - Compilação: "_qs));
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL where PROCESSO = 1 and SEQUENCIA = 2"_qs).toInt(), 3);
            QString joined;
            QSqlQuery pieces(db);
            // The pieces are joined in the order of CONTADOR, because a table has no row order of
            // its own. The comparison with the whole statement then shows a lost, repeated or
            // swapped piece, and also trailing spaces cut from one.
            QVERIFY(pieces.exec(u"select SQL from ITC_LOG_SQL where PROCESSO = 1 order by CONTADOR"_qs));
            while (pieces.next())
                joined += pieces.value(0).toString();
            pieces.finish();
            QCOMPARE(joined, statement);
            QCOMPARE(scalar(db, u"select XML from ITC_LOG_XML where PROCESSO = 1 and SEQUENCIA = 3"_qs).toByteArray(),
                     payload.toUtf8());
            QCOMPARE(scalar(db, u"select SEQUENCIA from ITC_LOG_OCORRENCIA where TIPO = 'X'"_qs).toInt(), 3);
            QCOMPARE(scalar(db, u"select SEQUENCIA from ITC_LOG_OCORRENCIA where TIPO = 'E'"_qs).toInt(), 5);
            // Trimming removes the padding a fixed-width column would add, so the same comparison
            // holds for the three databases.
            QCOMPARE(scalar(db, u"select STATUS from ITC_LOG_PROCESSO where PROCESSO = 1"_qs).toString().trimmed(), u"E"_qs);
            QCOMPARE(scalar(db, u"select CONFIGURACAO from ITC_LOG_PROCESSO where PROCESSO = 1"_qs).toString(),
                     u"Filial 'Sul'"_qs);
            QVERIFY(scalar(db, u"select FIM from ITC_LOG_PROCESSO where PROCESSO = 2"_qs).isNull());
        }
        Sentinela::Test::dropConnection(name);
    }

    void largeAndUnusualTextsRoundTrip_data() { kinds(); }
    // Stores texts full of quotes, parameter marks, backslashes, line breaks and an emoji that
    // takes two UTF-16 units. If a value were pasted into the SQL text, or a placeholder inside it
    // were interpreted, the call would fail or the text read back would differ.
    void largeAndUnusualTextsRoundTrip()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString name = u"texts-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, name);
            SentinelaConexao* conexao = handleOf(db);
            const int32_t run = lib.IncluiProcesso(conexao, Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            QString big;
            const QString line = u"select 'it''s', \"x\", :p, ? from t where a = 'çãé😀' -- \\ \n"_qs;
            // The loop runs until the text has at least 3 * 1024 * 1024 UTF-16 units, so the
            // statement spans several hundred pieces while the XML goes through a single value.
            while (big.size() < 3 * 1024 * 1024)
                big += line;
            int32_t sequencia = 1;
            lib.GravaSQLLog(conexao, run, &sequencia, Text(u"O'Reilly: 'quotes'"_qs), LongText(big).value, 1);
            // The XML takes its number, 10, by value and leaves the counter alone. With the last
            // argument 0 it adds its row to ITC_LOG_XML but no occurrence, so the counts and types
            // read below are not affected by it.
            lib.GravaXMLLog(conexao, run, 10, Text(u"E"_qs), Text(u"grande"_qs), Text(big), 0);
            const QString message = u"Mensagem com 'aspas', \"duplas\", :param e 😀"_qs;
            lib.GravaOcorrenciaLog(conexao, run, &sequencia, Text(message), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            QCOMPARE(lib.lastError(), QString());

            QString joined;
            QSqlQuery pieces(db);
            QVERIFY(pieces.exec(u"select SQL from ITC_LOG_SQL where PROCESSO = %1 order by CONTADOR"_qs.arg(run)));
            while (pieces.next())
                joined += pieces.value(0).toString();
            pieces.finish();
            QCOMPARE(joined.size(), big.size());
            QVERIFY(joined == big);
            // The XML column is read as bytes and compared with the UTF-8 form of the text,
            // although the host passed UTF-16: the conversion is part of what is checked.
            QVERIFY(scalar(db, u"select XML from ITC_LOG_XML where PROCESSO = %1"_qs.arg(run)).toByteArray() == big.toUtf8());
            QCOMPARE(scalar(db, u"select DESCRICAO from ITC_LOG_OCORRENCIA where TIPO = 'N'"_qs).toString(), message);
            QCOMPARE(scalar(db, u"select DESCRICAO from ITC_LOG_OCORRENCIA where TIPO = 'S'"_qs).toString(),
                     u"O'Reilly: 'quotes'"_qs);
        }
        Sentinela::Test::dropConnection(name);
    }

    // A statement of 40 MB goes into the log piece by piece from the host's own text: the call
    // needs a small part of the text's size (it copied it whole, and again as its pieces,
    // before), and takes as long as its pieces need, each wait for the server bounded alone.
    void largeStatementIsNotCopied_data() { kinds(); }
    // Measures how far the peak memory of the process rises during one call. The order matters:
    // the host's copies of the text are made before the peak is reset and so belong to the
    // starting figure, and what remains is what the call itself needed.
    void largeStatementIsNotCopied()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString name = u"grande-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, name);
            const int32_t run = lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            int32_t sequencia = 1;
            // A small statement goes first, so work done only on a connection's first statement
            // record is over before the measurement. It also takes sequence 1, which is why the
            // large one is looked up at 2.
            lib.GravaSQLLog(handleOf(db), run, &sequencia, Text(u"pequeno"_qs), LongText(u"select 1"_qs).value, 1);
            constexpr qsizetype kCharacters = 20 * 1024 * 1024;  // 40 MB of UTF-16
            QString statement;
            statement.reserve(kCharacters);
            while (statement.size() < kCharacters)
                statement += u"select coluna_%1 from tabela where x = 'çã' union all\n"_qs.arg(statement.size() % 997);
            statement.truncate(kCharacters);
            const LongText text(statement);
            resetPeakMemory();
            const qint64 before = peakMemoryKb();
            lib.GravaSQLLog(handleOf(db), run, &sequencia, Text(u"grande"_qs), text.value, 1);
            const qint64 grown = peakMemoryKb() - before;
            QCOMPARE(lib.lastError(), QString());
            // The division rounds up: 20 * 1024 * 1024 = 20971520 characters make 5256 full pieces
            // of 3990 and a last one of 80, so 5257 rows.
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL where PROCESSO = %1 and SEQUENCIA = 2"_qs.arg(run)).toInt(),
                     int((kCharacters + 3989) / 3990));
#if defined(__SANITIZE_ADDRESS__)
            Q_UNUSED(grown);  // (the sanitizer keeps freed memory in quarantine: no figure to read)
#else
            // The text takes 20971520 * 2 / 1024 = 40960 kB, and a quarter of that, 10240 kB, is
            // the growth allowed. A single extra copy of the text would exceed it four times over.
            QVERIFY2(grown < qint64(kCharacters) * 2 / 1024 / 4, qPrintable(u"%1 kB more"_qs.arg(grown)));
#endif
        }
        Sentinela::Test::dropConnection(name);
    }

    // Texts longer than their columns, or a NUL inside a statement: the row is never lost for
    // its text. A server keeps what the column holds, the cut marked at the end of the stored
    // text, and the host's last error says what was cut; SQLite keeps everything.
    void textsTheColumnsCannotHold_data() { kinds(); }
    // Each check is written for both outcomes: "server" tells whether a cut is expected at all,
    // and the same comparisons then require the message, the length and the marker on a server,
    // and the full text on SQLite.
    void textsTheColumnsCannotHold()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const bool server = kind != u"sqlite"_qs;
        const QString name = u"cortes-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, name);
            SentinelaConexao* conexao = handleOf(db);
            const int32_t run = lib.IncluiProcesso(conexao, Text(QString(80, u'M')), Text(u"C"_qs), Text(QString(5000, u'd')));
            QVERIFY(run > 0);
            // The message names table, column and both lengths. The description of 5000 characters
            // goes into the same registration, so only the beginning of the message is compared.
            QCOMPARE(lib.lastError().startsWith(u"Texto cortado para caber no log: ITC_LOG_PROCESSO.MODULO cortado de 80 para 50"_qs),
                     server);
            int32_t sequencia = 1;
            lib.GravaOcorrenciaLog(conexao, run, &sequencia, Text(QString(5000, u'x')), Text(u"N"_qs), Text(u"S"_qs),
                                   Text(u"N"_qs));
            QCOMPARE(lib.lastError().contains(u"ITC_LOG_OCORRENCIA.DESCRICAO cortado de 5000 para 1000 caracteres"_qs), server);
            const QString stored =
                scalar(db, u"select DESCRICAO from ITC_LOG_OCORRENCIA where PROCESSO = %1 and TIPO = 'N'"_qs.arg(run)).toString();
            if (server) {
                QCOMPARE(stored.size(), 1000);
                // The marker counts towards the column's 1000 characters: " [cortado: 5000
                // caracteres]" takes 27 of them, which leaves 973 of the original text. The number
                // inside it is the length before the cut.
                QVERIFY2(stored.endsWith(u"x [cortado: 5000 caracteres]"_qs), qPrintable(stored.right(40)));
            } else {
                QCOMPARE(stored, QString(5000, u'x'));
            }
            QCOMPARE(scalar(db, u"select max(MODULO) from ITC_LOG_PROCESSO"_qs).toString().size(), server ? 50 : 80);

            // The NUL is added as a QChar because a literal containing it could end early. The
            // text carries its own length, so the library can see what follows the NUL.
            const QString statement = u"select 'antes"_qs + QChar(u'\0') + u"depois' from t"_qs;
            lib.GravaSQLLog(conexao, run, &sequencia, Text(u"Com NUL"_qs), LongText(statement).value, 1);
            // PostgreSQL text values cannot contain a NUL, so there the character is exchanged for
            // U+FFFD and the host is told. The other two must return the statement unchanged, with
            // no message about it.
            const bool replaced = kind == u"postgresql"_qs;
            QCOMPARE(lib.lastError().contains(u"ITC_LOG_SQL.SQL: caracteres nulos trocados"_qs), replaced);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = %1 and TIPO = 'S'"_qs.arg(run)).toInt(), 1);
            QString expected = statement;
            if (replaced)
                expected.replace(QChar(u'\0'), QChar(0xFFFD));
            QCOMPARE(scalar(db, u"select SQL from ITC_LOG_SQL where PROCESSO = %1"_qs.arg(run)).toString(), expected);
            // A cut or exchanged character is reported through the last error alone. It must not
            // appear in the run as an exception occurrence, because that would turn the run's
            // closing status into an error.
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where TIPO = 'E'"_qs).toInt(), 0);
        }
        Sentinela::Test::dropConnection(name);
    }

    void eightThreadsShareOneRun_data() { kinds(); }
    // Each thread starts its own counter at 1 for the same run, so the threads keep asking for
    // numbers that others have already used. The library has to move each counter past them: 8 *
    // 500 = 4000 rows must end up with 4000 different sequence numbers and no error.
    void eightThreadsShareOneRun()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        constexpr int kThreads = 8;
        constexpr int kEach = 500;
        const QString name = u"threads-"_qs + kind;
        QSqlDatabase main = openLog(kind, name);
        QVERIFY(main.isOpen());
        const int32_t run = lib.IncluiProcesso(handleOf(main), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
        QCOMPARE(run, 1);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                const QString connection = name + QString::number(t);
                {
                    // A Qt connection may be used only by the thread that opened it, so each
                    // thread works on a clone under its own name. The inner block destroys the
                    // QSqlDatabase before removeDatabase(), which would otherwise warn that the
                    // connection is still in use.
                    QSqlDatabase db = QSqlDatabase::cloneDatabase(main.connectionName(), connection);
                    if (!db.open()) {
                        ++failures;
                        return;
                    }
                    int32_t sequencia = 1;
                    for (int i = 0; i < kEach; ++i) {
                        lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"thread %1 #%2"_qs.arg(t).arg(i)),
                                               Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
                        // The error is read on the thread that made the call and straight after
                        // it, as the next call clears it. The failures are only counted here and
                        // compared after the joins, since the Qt Test macros return from the
                        // function they stand in.
                        if (!QString::fromUtf16(lib.SentinelaUltimoErro()).isEmpty())
                            ++failures;
                    }
                    db.close();
                }
                QSqlDatabase::removeDatabase(connection);
            });
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(scalar(main, u"select count(*) from ITC_LOG_OCORRENCIA where TIPO = 'N'"_qs).toInt(), kThreads * kEach);
        QCOMPARE(scalar(main, u"select count(distinct SEQUENCIA) from ITC_LOG_OCORRENCIA"_qs).toInt(), kThreads * kEach);
        QCOMPARE(scalar(main, u"select count(*) from ITC_LOG_OCORRENCIA where TIPO = 'E'"_qs).toInt(), 0);
        main = QSqlDatabase();
        Sentinela::Test::dropConnection(name);
    }

    // Passes null connections, counters and texts, a bad length prefix and an unusable connection
    // to the exports. The rule behind the checks is that a missing connection or counter stops the
    // call with an error and writes nothing, while a missing text counts as an empty one and the
    // row is still written.
    void nothingAHostPassesCrashesIt()
    {
        int32_t sequencia = 1;
        QCOMPARE(lib.IncluiProcesso(nullptr, Text(u"M"_qs), nullptr, nullptr), -1);
        QVERIFY(lib.lastError().contains(u"Conexão nula"_qs));
        lib.GravaOcorrenciaLog(nullptr, 1, &sequencia, nullptr, nullptr, nullptr, nullptr);
        QVERIFY(!lib.lastError().isEmpty());
        lib.GravaSQLLog(nullptr, 1, &sequencia, nullptr, nullptr, 0);
        lib.GravaXMLLog(nullptr, 1, 1, nullptr, nullptr, nullptr, 1);
        lib.GravaExcecaoLog(nullptr, 1, &sequencia, nullptr);
        lib.EncerraProcesso(nullptr, 1, nullptr);
        QVERIFY(lib.lastError().contains(u"Conexão nula"_qs));
        // None of the calls with a null connection moved the counter, so a host can use the same
        // number again once it has a connection.
        QCOMPARE(sequencia, 1);

        const QString name = u"nulls"_qs;
        {
            QSqlDatabase db = Sentinela::Test::openSqlite(m_dir.filePath(u"nulls.db"_qs), name);
            lib.GravaOcorrenciaLog(handleOf(db), 1, nullptr, Text(u"x"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            QVERIFY(lib.lastError().contains(u"Sequência nula"_qs));
            lib.GravaSQLLog(handleOf(db), 1, nullptr, nullptr, nullptr, 1);
            lib.GravaExcecaoLog(handleOf(db), 1, nullptr, nullptr);
            // The three calls with a null counter left no row behind, not even for the texts that
            // were valid.
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA"_qs).toInt(), 0);
            // Every export clears the error on entry.
            lib.GravaOcorrenciaLog(handleOf(db), 1, &sequencia, nullptr, Text(u"N"_qs), nullptr, nullptr);
            QCOMPARE(lib.lastError(), QString());
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA"_qs).toInt(), 1);

            // A wide text whose prefix says nothing (or less than nothing) is the empty text.
            char16_t raw[8] = {};
            // The length prefix is the 32-bit number directly before the first character. The
            // pointer handed over is raw + 2, and two UTF-16 units are four bytes, so the -40
            // copied to the start of the array lies exactly where the library looks for the
            // length.
            const int32_t negative = -40;
            std::memcpy(raw, &negative, sizeof negative);
            lib.GravaSQLLog(handleOf(db), 1, &sequencia, nullptr, raw + 2, 1);
            QCOMPARE(lib.lastError(), QString());

            // A closed connection is opened again, as a dataset does; an unusable one fails cleanly.
            db.close();
            lib.GravaOcorrenciaLog(handleOf(db), 1, &sequencia, Text(u"reaberta"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where DESCRICAO = 'reaberta'"_qs).toInt(), 1);
            // A default-constructed QSqlDatabase has no usable driver and cannot be opened, unlike
            // the closed one above. The handle itself is not null, so this takes a different path
            // from the null checks.
            QSqlDatabase invalid;
            lib.EncerraProcesso(handleOf(invalid), 1, Text(u"C"_qs));
            QVERIFY(!lib.lastError().isEmpty());
            QCOMPARE(lib.IncluiProcesso(handleOf(invalid), nullptr, nullptr, nullptr), -1);
        }
        Sentinela::Test::dropConnection(name);
        // A null source or a negative length gives a null pointer instead of an allocation, and
        // the release function accepts null, so a host can free the result without testing it.
        QVERIFY(!lib.SentinelaAlocaTextoLongo(nullptr, 3));
        QVERIFY(!lib.SentinelaAlocaTextoLongo(u"x", -1));
        lib.SentinelaLiberaTextoLongo(nullptr);
    }

    // Uses a log without tables so that the statements fail, and checks both places a failure
    // reaches: the host's last error and the trace file. The file is named by day and lies beside
    // the program, so other tests write to it too; it is emptied first and removed at the end.
    void missingTableLeavesTraceLines()
    {
        QFile trace(traceFileToday());
        QVERIFY(trace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        trace.close();
        const QString name = u"missing"_qs;
        {
            QSqlDatabase db = Sentinela::Test::openSqlite(m_dir.filePath(u"missing.db"_qs), name, false);
            int32_t sequencia = 1;
            // Every failure reaches the host as its last error, and the trace file.
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), nullptr, nullptr), -1);
            QVERIFY2(lib.lastError().startsWith(u"O processo não foi registrado no log: no such table: ITC_LOG_PROCESSO"_qs),
                     qPrintable(lib.lastError()));
            lib.GravaOcorrenciaLog(handleOf(db), 1, &sequencia, Text(u"sem tabela"_qs), Text(u"N"_qs), Text(u"S"_qs),
                                   Text(u"N"_qs));
            QVERIFY2(lib.lastError().startsWith(u"A ocorrência do processo 1 não foi gravada no log: no such table"_qs),
                     qPrintable(lib.lastError()));
            // After a failed occurrence the library tries to record the failure as an exception
            // occurrence. That needs the same missing table, so the message also tells the host
            // that this second attempt failed.
            QVERIFY2(lib.lastError().endsWith(u"(a ocorrência de erro sobre a falha também não foi gravada)"_qs),
                     qPrintable(lib.lastError()));
            lib.EncerraProcesso(handleOf(db), 1, Text(u"C"_qs));
            QVERIFY(lib.lastError().contains(u"ITC_LOG_OCORRENCIA"_qs));
        }
        Sentinela::Test::dropConnection(name);
        const QStringList lines = traceLines();
        // Each failure takes two lines, with the exception text in the second, so three failures
        // give six lines and the texts are found at the odd positions. The failed closing adds
        // none: it reaches the host through the last error.
        QCOMPARE(lines.size(), 6);  // the registration, the occurrence and its exception occurrence
        QVERIFY(lines[1].contains(u"no such table: ITC_LOG_PROCESSO"_qs));
        QVERIFY(lines[3].contains(u"no such table: ITC_LOG_OCORRENCIA"_qs));
        QFile::remove(traceFileToday());
    }

    // Thread B holds SQLite's write lock in its own transaction and logs inside it while
    // thread A, without a transaction, waits for that lock in a registration. B's call must not
    // wait for A (A holds nothing B needs); once B commits, A gets its number.
    void aCallWaitingForTheDatabaseHoldsUpNoOtherThread()
    {
        const QString path = m_dir.filePath(u"espera.db"_qs);
        {
            QSqlDatabase db = Sentinela::Test::openSqlite(path, u"espera"_qs);
            // SQLite stores the WAL setting in the file, so doing this once covers the connections
            // the two threads open later.
            QVERIFY(QSqlQuery(db).exec(u"pragma journal_mode=WAL"_qs));
        }
        Sentinela::Test::dropConnection(u"espera"_qs);

        std::atomic<int> stage{0};  // 1: B holds the lock, 2: A is in its call, 3: B logged
        int32_t runA = 0, runB = 0, sequenciaB = 1;
        QString errorB;
        std::thread b([&] {
            {
                QSqlDatabase db = Sentinela::Test::openSqlite(path, u"espera-b"_qs, false);
                db.transaction();
                runB = lib.IncluiProcesso(handleOf(db), Text(u"B"_qs), Text(u"C"_qs), Text(u"D"_qs));
                stage = 1;
                while (stage < 2)
                    QThread::msleep(1);
                QThread::msleep(300);  // A is waiting for the write lock by now
                lib.GravaOcorrenciaLog(handleOf(db), runB, &sequenciaB, Text(u"dentro da transação"_qs), Text(u"N"_qs),
                                       Text(u"S"_qs), Text(u"N"_qs));
                // The error is read on B's own thread before the commit. The plain variables
                // filled by the threads are compared only after both joins, which make the values
                // visible here.
                errorB = lib.lastError();
                stage = 3;
                db.commit();
            }
            Sentinela::Test::dropConnection(u"espera-b"_qs);
        });
        while (stage < 1)
            QThread::msleep(1);
        std::thread a([&] {
            {
                QSqlDatabase db = Sentinela::Test::openSqlite(path, u"espera-a"_qs, false);
                stage = 2;
                runA = lib.IncluiProcesso(handleOf(db), Text(u"A"_qs), Text(u"C"_qs), Text(u"D"_qs));
            }
            Sentinela::Test::dropConnection(u"espera-a"_qs);
        });
        a.join();
        b.join();
        QCOMPARE(errorB, QString());
        QCOMPARE(sequenciaB, 2);
        QCOMPARE(runB, 1);
        QCOMPARE(runA, 2);
    }

    // The SQLite log is removed, or replaced by another file, while the host's connection is
    // open: no call writes into the unlinked file; each says why, until the host opens the
    // connection again, on the new file.
    void removedSqliteLogIsNoticed_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("removed") << false;
        QTest::newRow("replaced by a new log") << true;
    }
    // On Linux a file that was deleted stays usable through a descriptor already open, so SQLite
    // itself would go on writing to it without an error and the rows would be gone when the
    // connection closes. The library must therefore compare the open file with what the path names
    // now.
    void removedSqliteLogIsNoticed()
    {
        QFETCH(bool, replaced);
        const QString name = u"removido-%1"_qs.arg(replaced);
        {
            QSqlDatabase db = openLog(u"sqlite"_qs, name);
            const QString path = db.databaseName();
            const int32_t run = lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            int32_t sequencia = 1;
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"antes"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            QCOMPARE(lib.lastError(), QString());
            QVERIFY(QFile::remove(path));
            if (replaced) {
                const QString fresh = name + u"-novo"_qs;
                { Sentinela::Test::openSqlite(path, fresh); }
                Sentinela::Test::dropConnection(fresh);
            }
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"depois"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            QVERIFY2(lib.lastError().contains(u"foi removido ou substituído"_qs), qPrintable(lib.lastError()));
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), -1);
            QVERIFY2(lib.lastError().contains(u"foi removido ou substituído"_qs), qPrintable(lib.lastError()));
            if (replaced) {
                // Closing and opening again moves the connection to the file now at the path. That
                // log is new, so the registration returns 1 rather than continuing the numbers of
                // the old one.
                db.close();
                QVERIFY(db.open());
                QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), 1);
                QCOMPARE(lib.lastError(), QString());
            }
        }
        Sentinela::Test::dropConnection(name);
    }

    // A host that logs inside its own SQLite transaction (WAL) while another connection writes
    // the log. A transaction that has read nothing yet still records: the library takes the
    // write lock before it reads, waiting for the other writer. One whose snapshot another
    // writer outdated can no longer write: every call in it says so, and why, and the trace
    // file has it; the host's rows are not silently dropped.
    void hostTransactionBesideAnotherWriter_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("nothing read yet") << false;
        QTest::newRow("read before the other writer") << true;
    }
    // In WAL mode a transaction keeps the view of the database it got with its first read. The
    // first row logs before any read, while another writer still holds the lock; the second reads,
    // lets the other connection commit, and then logs. Waiting solves the first case but cannot
    // solve the second, because the outdated view stays until the transaction ends.
    void hostTransactionBesideAnotherWriter()
    {
        QFETCH(bool, readFirst);
        QFile trace(traceFileToday());
        QVERIFY(trace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        trace.close();
        const QString name = u"transacao-wal-%1"_qs.arg(readFirst);
        const QString other = name + u"-outro"_qs;
        {
            QSqlDatabase db = openLog(u"sqlite"_qs, name);
            QSqlQuery(db).exec(u"pragma journal_mode=wal"_qs);
            const int32_t run = lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            QSqlDatabase writer = Sentinela::Test::openSqlite(db.databaseName(), other, false);
            QSqlQuery write(writer);
            int32_t sequencia = 1;
            // The driver begins a deferred transaction: it takes neither a view nor a lock until
            // its first statement, so the branch below decides in which state the library finds
            // it.
            QVERIFY(db.transaction());
            std::thread committer;
            if (readFirst) {
                // This read fixes the view of the transaction. The insert after it commits at once
                // on the other connection, so the view is outdated before the library is called.
                QVERIFY(QSqlQuery(db).exec(u"select count(*) from ITC_LOG_PROCESSO"_qs));
                QVERIFY(write.exec(u"insert into ITC_LOG_PROCESSO values (99, 'x', 'x', 'x', null, null, 'A')"_qs));
            } else {
                // The other writer holds the lock while the host's call starts, and commits later.
                QVERIFY(write.exec(u"begin immediate"_qs));
                QVERIFY(write.exec(u"insert into ITC_LOG_PROCESSO values (99, 'x', 'x', 'x', null, null, 'A')"_qs));
                // The commit comes 300 ms later on another thread, so the library's call meets a
                // lock that is still held and has to wait for it instead of failing at once.
                committer = std::thread([&] {
                    QThread::msleep(300);
                    write.exec(u"commit"_qs);
                });
            }
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"na transação"_qs), Text(u"N"_qs), Text(u"S"_qs),
                                   Text(u"N"_qs));
            const QString first = lib.lastError();
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"ainda nela"_qs), Text(u"N"_qs), Text(u"S"_qs),
                                   Text(u"N"_qs));
            const QString second = lib.lastError();
            // The thread uses the writer's query, so it has to end before that query is finished
            // and the connections are dropped.
            if (committer.joinable())
                committer.join();
            QVERIFY(db.commit());
            if (readFirst) {
                // Both calls must fail with the same advice: the second shows that the state lasts
                // for the whole transaction and that the first failure did not hide the later
                // ones.
                for (const QString& error : {first, second})
                    QVERIFY2(error.contains(u"não pode mais gravar"_qs) && error.contains(u"BEGIN IMMEDIATE"_qs),
                             qPrintable(error));
                QVERIFY2(traceLines().join(u'\n').contains(u"BEGIN IMMEDIATE"_qs), qPrintable(traceLines().join(u'\n')));
            } else {
                QCOMPARE(first, QString());
                QCOMPARE(second, QString());
                QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = %1"_qs.arg(run)).toInt(), 2);
            }
            write.finish();
        }
        Sentinela::Test::dropConnection(other);
        Sentinela::Test::dropConnection(name);
        QFile::remove(traceFileToday());
    }

    // A registration on another connection of the host does not wait for a thread whose own
    // transaction holds a run it registered and has not committed yet.
    void registrationsDoNotWaitForAnotherThreadsOpenRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }
    // The holder keeps run 1 uncommitted while a second connection registers. That connection
    // cannot see the row, yet it must get 2 rather than wait or return 1 as well, so the numbers
    // cannot depend on committed rows alone.
    void registrationsDoNotWaitForAnotherThreadsOpenRun()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString database = HostTest::createLog(kind, m_dir.path(), u"aberto"_qs);
        QSqlDatabase holder = HostTest::openLog(kind, database, u"aberto-b"_qs);
        QVERIFY(holder.transaction());
        const int32_t held = lib.IncluiProcesso(handleOf(holder), Text(u"B"_qs), Text(u"C"_qs), Text(u"D"_qs));
        QCOMPARE(held, 1);

        std::atomic<bool> done{false};
        int32_t other = 0;
        std::thread a([&] {
            {
                QSqlDatabase db = HostTest::openLog(kind, database, u"aberto-a"_qs);
                other = lib.IncluiProcesso(handleOf(db), Text(u"A"_qs), Text(u"C"_qs), Text(u"D"_qs));
            }
            Sentinela::Test::dropConnection(u"aberto-a"_qs);
            done = true;
        });
        // The flag is polled, so a registration that is stuck becomes a failed check after 30
        // seconds, not an endless join. The number is written before the flag is set, and is
        // compared after the join.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
        QVERIFY(holder.commit());  // releases a registration that waited, should it have
        a.join();
        QCOMPARE(other, 2);
        QCOMPARE(scalar(holder, u"select count(distinct PROCESSO) from ITC_LOG_PROCESSO"_qs).toInt(), 2);
        holder = QSqlDatabase();
        Sentinela::Test::dropConnection(u"aberto-b"_qs);
    }

    // No number ever wraps past 2147483647: the call that would need one writes nothing,
    // leaves the counter, returns -1 or keeps the error for the host, and leaves its trace.
    void theEndOfTheNumbersIsReported_data() { kinds(); }
    // 2147483647 is the largest value of the 32-bit numbers the interface uses. The test reaches
    // that end in both numberings: first for runs, by placing a row at the limit and then one
    // beyond it, and afterwards for the sequence, by starting a counter at the limit.
    void theEndOfTheNumbersIsReported()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        QFile trace(traceFileToday());
        QVERIFY(trace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        trace.close();
        const QString name = u"fim-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, name);
            QVERIFY(QSqlQuery(db).exec(u"insert into ITC_LOG_PROCESSO (PROCESSO, MODULO) values (2147483647, 'M')"_qs));
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), -1);
            QVERIFY2(lib.lastError().contains(u"2147483647"_qs), qPrintable(lib.lastError()));
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), 1);
            // An older version could leave a number beyond the end (it fits NUMERIC(10,0)).
            QVERIFY(QSqlQuery(db).exec(u"update ITC_LOG_PROCESSO set PROCESSO = 2147483648"_qs));
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), -1);
            QVERIFY(!lib.lastError().isEmpty());
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), 1);

            // No run 5 is registered here. The sequence part depends only on the counter and on
            // the rows already stored for that run.
            const int32_t run = 5;
            int32_t sequencia = 2147483647;
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"a última"_qs), Text(u"N"_qs), Text(u"S"_qs),
                                   Text(u"N"_qs));
            QVERIFY(!lib.lastError().isEmpty());
            // Recording at 2147483647 would have to leave the counter at 2147483648, which does
            // not fit. The row is therefore refused and the counter keeps its value, so a retry is
            // refused in the same way instead of starting again from a negative number.
            QCOMPARE(sequencia, 2147483647);
            lib.GravaSQLLog(handleOf(db), run, &sequencia, Text(u"Consulta"_qs), LongText(u"select 1"_qs).value, 1);
            QVERIFY(!lib.lastError().isEmpty());
            QCOMPARE(sequencia, 2147483647);
            lib.GravaExcecaoLog(handleOf(db), run, &sequencia, Text(u"falhou"_qs));
            QVERIFY(!lib.lastError().isEmpty());
            QCOMPARE(sequencia, 2147483647);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA"_qs).toInt(), 0);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL"_qs).toInt(), 0);
            // A payload takes its counter by value and advances nothing: the last number is its.
            lib.GravaXMLLog(handleOf(db), run, sequencia, Text(u"S"_qs), nullptr, Text(u"<fim/>"_qs), 1);
            QCOMPARE(lib.lastError(), QString());
            QCOMPARE(scalar(db, u"select SEQUENCIA from ITC_LOG_XML"_qs).toLongLong(), 2147483647LL);
            // With the last number stored, a counter behind it cannot be raised past it.
            sequencia = 1;
            // The counter says 1, which no row of the run has, but the highest number stored for
            // the run is now the XML's 2147483647. A free number would have to lie above that, so
            // the call fails and the single occurrence in the table remains the XML's.
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"depois"_qs), Text(u"N"_qs), Text(u"S"_qs),
                                   Text(u"N"_qs));
            QVERIFY(!lib.lastError().isEmpty());
            QCOMPARE(sequencia, 1);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA"_qs).toInt(), 1);
            QCOMPARE(scalar(db, u"select min(SEQUENCIA) from ITC_LOG_OCORRENCIA"_qs).toLongLong(), 2147483647LL);
        }
        Sentinela::Test::dropConnection(name);
        const QString lines = traceLines().join(u'\n');
        QVERIFY2(lines.contains(u"Exceção: "_qs) && lines.contains(u"2147483647"_qs), qPrintable(lines));
        QFile::remove(traceFileToday());
    }

    // The host's first connect fails (a wrong password), its retry works, it begins a
    // transaction: the registration works inside it, whatever error the driver still keeps.
    void registrationAfterAFailedConnect_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }
    // Qt keeps the last error of a connection after a later success, so the error of the failed
    // open can still be there when the library is called. Only what happens during the
    // registration may decide its result.
    void registrationAfterAFailedConnect()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString database = HostTest::createLog(kind, m_dir.path(), u"senha"_qs);
        const QString name = u"senha-"_qs + kind;
        {
            QSqlDatabase db = HostTest::openLog(kind, database, name);
            // The password is used when the connection opens, so it has to be closed before the
            // wrong one can have an effect. The right one is kept first and put back for the
            // retry.
            db.close();
            const QString password = db.password();
            db.setPassword(u"errada"_qs);
            QVERIFY(!db.open());
            db.setPassword(password);
            QVERIFY(db.open());
            QVERIFY(db.transaction());
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), 1);
            QCOMPARE(lib.lastError(), QString());
            // The rollback removes the run, so the library neither committed nor replaced the
            // host's transaction. The log is then empty again, and the next registration outside a
            // transaction gets number 1 once more.
            QVERIFY(db.rollback());  // it was the host's transaction
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), 0);
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), 1);
        }
        Sentinela::Test::dropConnection(name);
    }

    // The transaction a registration begins itself is read committed, as the server itself
    // reports it from inside the registration (a trigger writes it down).
    void ownRegistrationTransactionIsReadCommitted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }
    // A trigger on the run table copies the isolation level of the current transaction into
    // ISOLAMENTO. It runs within the registration's own transaction, so the value is what the
    // database applied, not what the client asked for.
    void ownRegistrationTransactionIsReadCommitted()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString database = HostTest::createLog(kind, m_dir.path(), u"isolamento"_qs);
        const QString name = u"isolamento-"_qs + kind;
        {
            QSqlDatabase db = HostTest::openLog(kind, database, name);
            QStringList ddl;
            QString expected;
            if (kind == u"firebird"_qs) {
                // MON$ISOLATION_MODE: 2 and 3 are the two read committed modes.
                ddl << u"create table ISOLAMENTO (MODO integer)"_qs
                    << u"create trigger ANOTA_ISOLAMENTO for ITC_LOG_PROCESSO before insert as begin "
                       "insert into ISOLAMENTO select case when MON$ISOLATION_MODE in (2, 3) then 1 else 0 end "
                       "from MON$TRANSACTIONS where MON$TRANSACTION_ID = CURRENT_TRANSACTION; end"_qs;
                // The trigger stores 1 for either read committed mode and 0 for anything else, so
                // the comparison does not depend on which of the two is used.
                expected = u"1"_qs;
            } else {
                // A server whose default is serializable: only an explicit request gives read committed.
                ddl << u"alter database %1 set default_transaction_isolation = 'serializable'"_qs.arg(database)
                    << u"create table ISOLAMENTO (MODO text)"_qs
                    << u"create function anota_isolamento() returns trigger language plpgsql as $$ begin "
                       "insert into ISOLAMENTO values (current_setting('transaction_isolation')); return new; end $$"_qs
                    << u"create trigger ANOTA_ISOLAMENTO before insert on ITC_LOG_PROCESSO for each row "
                       "execute function anota_isolamento()"_qs;
                expected = u"read committed"_qs;
            }
            for (const QString& statement : ddl) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
            }
            db.close();
            // PostgreSQL reads a changed database default only when a session starts. On the old
            // session the default would still be the earlier one, and the check would pass even if
            // the library asked for nothing.
            QVERIFY(db.open());  // a new session gets the new default
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), 1);
            QCOMPARE(lib.lastError(), QString());
            QCOMPARE(scalar(db, u"select MODO from ISOLAMENTO"_qs).toString(), expected);
        }
        Sentinela::Test::dropConnection(name);
    }

    // A registration whose commit fails (a check the database makes only at commit) is not a
    // registration: -1, and no run was left.
    void failedCommitIsAFailedRegistration_data() { kinds(); }
    // Each database gets a rule that lets the insert through and raises its error only when the
    // transaction commits, and only for the module "falha-commit". A library that took the
    // successful insert as the result would return a number for a run that no longer exists.
    void failedCommitIsAFailedRegistration()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString name = u"commit-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, name);
            QStringList ddl;
            if (kind == u"sqlite"_qs) {
                ddl << u"pragma foreign_keys = on"_qs << u"create table PAI (ID integer primary key)"_qs
                    << u"create table FILHO (PAI integer references PAI (ID) deferrable initially deferred)"_qs
                    << u"create trigger FALHA_NO_COMMIT after insert on ITC_LOG_PROCESSO "
                       "when new.MODULO = 'falha-commit' begin insert into FILHO values (99); end"_qs;
            } else if (kind == u"firebird"_qs) {
                // One trigger marks the transaction through a context variable when it sees the
                // module, and the transaction's commit trigger raises the exception if the mark is
                // there. The mark belongs to that transaction, so the later registration is not
                // affected.
                ddl << u"create exception FALHA_COMMIT 'falha no commit'"_qs
                    << u"create trigger MARCA_FALHA for ITC_LOG_PROCESSO after insert as begin "
                       "if (new.MODULO = 'falha-commit') then rdb$set_context('USER_TRANSACTION', 'FALHA', '1'); end"_qs
                    << u"create trigger FALHA_NO_COMMIT on transaction commit as begin "
                       "if (rdb$get_context('USER_TRANSACTION', 'FALHA') = '1') then exception FALHA_COMMIT; end"_qs;
            } else {
                // The constraint trigger is declared deferrable and initially deferred, so
                // PostgreSQL runs its function at commit instead of right after the insert.
                ddl << u"create function falha_no_commit() returns trigger language plpgsql as $$ begin "
                       "raise exception 'falha no commit'; end $$"_qs
                    << u"create constraint trigger FALHA_NO_COMMIT after insert on ITC_LOG_PROCESSO "
                       "deferrable initially deferred for each row when (new.MODULO = 'falha-commit') "
                       "execute function falha_no_commit()"_qs;
            }
            for (const QString& statement : ddl) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
            }
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"falha-commit"_qs), Text(u"C"_qs), Text(u"D"_qs)), -1);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), 0);
            // An ordinary registration on the same connection then succeeds, so the failed commit
            // left no open transaction behind. It gets number 1 because nothing of the failed run
            // remained.
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), 1);
        }
        Sentinela::Test::dropConnection(name);
    }

    // What the library keeps for a connection (its prepared statements) goes with
    // SentinelaLiberaConexao: then the host can change the log tables on the same connection,
    // which a statement still prepared on them would block on Firebird; recording goes on.
    void releasingAConnectionLetsTheHostChangeTheTables_data() { kinds(); }
    // Uses the write calls inside and outside a transaction first, so the library has statements
    // prepared for the connection, then releases them and replaces a table. A statement still tied
    // to the dropped table would show as an error in the drop or in the XML call after it.
    void releasingAConnectionLetsTheHostChangeTheTables()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        QVERIFY2(lib.SentinelaLiberaConexao, "SentinelaLiberaConexao is not exported");
        const QString name = u"libera-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, name);
            const int32_t run = lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            int32_t sequencia = 1;
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"a"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            lib.GravaSQLLog(handleOf(db), run, &sequencia, nullptr, LongText(u"select 1"_qs).value, 1);
            lib.GravaXMLLog(handleOf(db), run, sequencia, Text(u"S"_qs), nullptr, Text(u"<a/>"_qs), 1);
            db.transaction();
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"b"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            db.commit();
            lib.EncerraProcesso(handleOf(db), run, Text(u"C"_qs));
            QCOMPARE(lib.lastError(), QString());

            // The connection itself stays open and usable; the calls below go through it again
            // without any new setup by the host. Releasing null is accepted and sets no error.
            lib.SentinelaLiberaConexao(handleOf(db));
            lib.SentinelaLiberaConexao(nullptr);
            QCOMPARE(lib.lastError(), QString());
            {
                QSqlQuery drop(db);
                QVERIFY2(drop.exec(u"drop table ITC_LOG_XML"_qs), qPrintable(drop.lastError().text()));
            }
            const Sentinela::LogDatabaseKind logKind = kind == u"firebird"_qs     ? Sentinela::LogDatabaseKind::Firebird
                                                       : kind == u"postgresql"_qs ? Sentinela::LogDatabaseKind::PostgreSQL
                                                                                  : Sentinela::LogDatabaseKind::SQLite;
            QSqlQuery create(db);
            // Index 3 is the statement that creates ITC_LOG_XML, so the order of the list returned
            // by logTablesDdl() matters here. Only the dropped table is created again.
            QVERIFY2(create.exec(Sentinela::logTablesDdl(logKind).at(3)), qPrintable(create.lastError().text()));
            create.finish();
            lib.GravaXMLLog(handleOf(db), run, 9, Text(u"E"_qs), nullptr, Text(u"<depois/>"_qs), 0);
            QCOMPARE(lib.lastError(), QString());
            QCOMPARE(scalar(db, u"select max(DESCRICAO) from ITC_LOG_OCORRENCIA where TIPO = 'E'"_qs).toString(), QString());
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_XML"_qs).toInt(), 1);
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"c"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            // The five are "a", the statement, the first XML, "b" and "c". The XML written after
            // the table was replaced passes 0 as its last argument and adds no occurrence, and the
            // new table holds that one payload because the first went with the drop.
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA"_qs).toInt(), 5);
        }
        Sentinela::Test::dropConnection(name);
    }

    // A host that closes, reopens, removes and adds its connection again leaves the library
    // nothing stale to use: recording goes on each time.
    void connectionsClosedReopenedAndReplaced_data() { kinds(); }
    // Takes the connection through the states a host can put it in: open, closed and opened again,
    // closed and left so, and finally removed and added under the same name for the next round.
    // Anything kept under the name or for the earlier session would be stale then, and the log
    // must go on without gaps.
    void connectionsClosedReopenedAndReplaced()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString database = HostTest::createLog(kind, m_dir.path(), u"reaberta"_qs);
        const QString name = u"reaberta-"_qs + kind;
        int32_t sequencia = 1;
        int32_t run = 0;
        // Records three occurrences and one statement text per call: two writes outside a
        // transaction and one inside it. The error returned is that of the last write; the counts
        // at the end show whether the earlier ones were stored as well.
        const auto record = [&](QSqlDatabase& db, const QString& text) {
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(text), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            lib.GravaSQLLog(handleOf(db), run, &sequencia, Text(text), LongText(u"select 1"_qs).value, 1);
            db.transaction();
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(text), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            db.commit();
            return lib.lastError();
        };
        for (int round = 0; round < 3; ++round) {
            {
                QSqlDatabase db = HostTest::openLog(kind, database, name);
                // The run is registered in the first round only, so the later rounds add to the
                // same run through a new connection of the same name.
                if (run == 0)
                    run = lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
                QCOMPARE(record(db, u"aberta"_qs), QString());
                db.close();
                QVERIFY(db.open());
                QCOMPARE(record(db, u"reaberta"_qs), QString());
                db.close();
                // The first write inside record() finds the connection closed and opens it on the
                // host's own object, so the transaction that record() begins afterwards works too.
                QCOMPARE(record(db, u"fechada"_qs), QString());  // the library opens it again
            }
            Sentinela::Test::dropConnection(name);
        }
        {
            QSqlDatabase db = HostTest::openLog(kind, database, name);
            // Three rounds of three record() calls with three occurrences each give 27, and one
            // statement per call gives 9. The counter began at 1 and moved once per occurrence, so
            // it ends at 28.
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = 1"_qs).toInt(), 27);
            QCOMPARE(scalar(db, u"select count(distinct SEQUENCIA) from ITC_LOG_OCORRENCIA"_qs).toInt(), 27);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL"_qs).toInt(), 9);
        }
        Sentinela::Test::dropConnection(name);
        QCOMPARE(sequencia, 28);
    }

    // Checks the exports that need a window from a program that cannot show one, so what is tested
    // is that they return and report. They are resolved here because the shared Library struct has
    // no pointers for them.
    void windowEntryPoints()
    {
        using Menu = decltype(&::ONDMenu);
        using Open = decltype(&::ONDAbreMenu);
        using Search = decltype(&::AbreConsulta);
        const auto menu = reinterpret_cast<Menu>(dlsym(lib.handle, "ONDMenu"));
        const auto open = reinterpret_cast<Open>(dlsym(lib.handle, "ONDAbreMenu"));
        const auto search = reinterpret_cast<Search>(dlsym(lib.handle, "AbreConsulta"));
        QVERIFY(menu && open && search);
        const char16_t* first = menu();
        QCOMPARE(QString::fromUtf16(first), u"ONDMenu|Monitor Log de Execução"_qs);
        // The same address comes back each time, also after the failed calls below, so a host may
        // keep the pointer.
        QCOMPARE(menu(), first);

        // This host is a console program (a QCoreApplication): the windows cannot show, and
        // the host hears it as an error, not as a crash or an exception.
        open();
        QVERIFY(!lib.lastError().isEmpty());
        // Which argument is missed first depends on the fourth one: without it the local
        // connection is required, while with "DATASNAP" the connection may be null and the remote
        // server is asked for instead.
        search(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        QVERIFY(lib.lastError().contains(u"Conexão nula"_qs));
        search(nullptr, nullptr, nullptr, Text(u"DATASNAP"_qs), nullptr, nullptr);
        QVERIFY(lib.lastError().contains(u"Servidor remoto nulo"_qs));
        QCOMPARE(menu(), first);
        // The menu call has just succeeded and cleared the error left by the search; a host that
        // reads the error after a good call does not see an old one.
        QCOMPARE(lib.lastError(), QString());

        // The application-server link and proxy a "DATASNAP" host hands over.
        using MakeLink = decltype(&::SentinelaCriaServidorRemoto);
        using FreeLink = decltype(&::SentinelaLiberaServidorRemoto);
        using MakeProxy = decltype(&::SentinelaCriaConexaoSC);
        using FreeProxy = decltype(&::SentinelaLiberaConexaoSC);
        const auto makeLink = reinterpret_cast<MakeLink>(dlsym(lib.handle, "SentinelaCriaServidorRemoto"));
        const auto freeLink = reinterpret_cast<FreeLink>(dlsym(lib.handle, "SentinelaLiberaServidorRemoto"));
        const auto makeProxy = reinterpret_cast<MakeProxy>(dlsym(lib.handle, "SentinelaCriaConexaoSC"));
        const auto freeProxy = reinterpret_cast<FreeProxy>(dlsym(lib.handle, "SentinelaLiberaConexaoSC"));
        QVERIFY(makeLink && freeLink && makeProxy && freeProxy);
        // Port 0, a null host name and a null link each give a null pointer, so a host can check
        // the result before it goes on.
        QVERIFY(!makeLink(Text(u"127.0.0.1"_qs), 0, 0, nullptr, nullptr, 0));
        QVERIFY(lib.lastError().contains(u"Porta"_qs));
        QVERIFY(!makeLink(nullptr, 8080, 0, nullptr, nullptr, 0));
        QVERIFY(!makeProxy(nullptr));
        // A password does not cross plain HTTP unless the host asks for it (SentinelaCriaServidorRemotoEx).
        QVERIFY(!makeLink(Text(u"127.0.0.1"_qs), 1, 0, Text(u"usuario"_qs), Text(u"senha"_qs), 500));
        QVERIFY(lib.lastError().contains(u"sem TLS"_qs));
        // The same address is accepted once the password is left out, so the refusal above was
        // about the password alone and not the user name or the port.
        SentinelaRemoteServer* link = makeLink(Text(u"127.0.0.1"_qs), 1, 0, Text(u"usuario"_qs), nullptr, 500);
        QVERIFY(link);
        SentinelaConexaoSC* proxy = makeProxy(link);
        QVERIFY(proxy);
        search(nullptr, Text(u"CENTRAL.EXE"_qs), nullptr, Text(u"DATASNAP"_qs), link, proxy);
        QVERIFY(!lib.lastError().isEmpty());  // a console host cannot show the window
        // The proxy was made from the link, so it goes first. Both release functions accept null
        // and leave the last error empty.
        freeProxy(proxy);
        freeLink(link);
        freeProxy(nullptr);
        freeLink(nullptr);
        QCOMPARE(lib.lastError(), QString());
    }

    // The database goes away in the middle of a run: a private server of the test's own is
    // stopped. Every later call fails without crashing or hanging the host; the occurrences'
    // failures go to the trace file, the closing one to the host's last error.
    void databaseGoesAwayMidRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }
    // Runs against a server started only for this row, because stopping the shared one would break
    // the other tests. If such a server cannot be started, the row is skipped with the reason.
    void databaseGoesAwayMidRun()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        auto server = std::make_unique<Sentinela::Test::PrivateServer>(
            kind == u"firebird"_qs ? Sentinela::Test::PrivateServer::Kind::Firebird
                                   : Sentinela::Test::PrivateServer::Kind::PostgreSQL);
        if (!server->failure().isEmpty())
            QSKIP(qPrintable(u"no private server: "_qs + server->failure()));
        const QString database = server->createLog(u"gone"_qs);
        QVERIFY(!database.isEmpty());

        QFile trace(traceFileToday());
        QVERIFY(trace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        trace.close();
        const QString name = u"gone-"_qs + kind;
        {
            QSqlDatabase db = server->open(database, name);
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            const int32_t run = lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            QCOMPARE(run, 1);
            int32_t sequencia = 1;
            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"antes"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            QCOMPARE(sequencia, 2);
            QCOMPARE(lib.lastError(), QString());

            // The connection object still believes it is open. The next call is therefore the one
            // that finds out, in the middle of its work, and not a check made before it starts.
            server.reset();  // stops the server and removes its data

            lib.GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"depois"_qs), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
            // Each export begins its message with its own sentence, naming the record and, where
            // there is one, the run, and adds the database's reason after the colon. Only that
            // beginning is compared, since the reason differs between the databases.
            QVERIFY2(lib.lastError().startsWith(u"A ocorrência do processo 1 não foi gravada no log: "_qs),
                     qPrintable(lib.lastError()));
            lib.GravaSQLLog(handleOf(db), run, &sequencia, nullptr, LongText(u"select 1"_qs).value, 1);
            QVERIFY2(lib.lastError().startsWith(u"O comando SQL do processo 1 não foi gravado no log: "_qs),
                     qPrintable(lib.lastError()));
            lib.GravaXMLLog(handleOf(db), run, sequencia, Text(u"S"_qs), nullptr, Text(u"<a/>"_qs), 1);
            QVERIFY2(lib.lastError().startsWith(u"O XML do processo 1 não foi gravado no log: "_qs),
                     qPrintable(lib.lastError()));
            QCOMPARE(lib.IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), -1);
            QVERIFY2(lib.lastError().startsWith(u"O processo não foi registrado no log: "_qs), qPrintable(lib.lastError()));
            lib.EncerraProcesso(handleOf(db), run, Text(u"C"_qs));
            QVERIFY(!lib.lastError().isEmpty());
        }
        Sentinela::Test::dropConnection(name);
        QStringList lines = traceLines();
        const QString all = lines.join(u'\n');
        // What an earlier row's connection counted is summarised before this row's first failure.
        while (!lines.isEmpty() && lines.first().contains(u"Exceção repetida"_qs))
            lines.removeFirst();
        // A failure takes two lines, the command and then the exception, so four lines mean at
        // least two were written out in full. Later ones may be counted instead of repeated, which
        // is why no exact number is required.
        QVERIFY2(lines.size() >= 4, qPrintable(all));
        QVERIFY2(lines[0].contains(u"Comando: "_qs), qPrintable(all));
        QVERIFY2(lines[1].contains(u"Exceção: "_qs), qPrintable(all));
        QFile::remove(traceFileToday());
    }
};

// Creates a QCoreApplication and no graphical one. windowEntryPoints() depends on this, as its
// windows must be unable to show, and traceFileToday() needs the application object for the
// program's folder.
QTEST_GUILESS_MAIN(TestHostAbi)
#include "test_host_abi.moc"
