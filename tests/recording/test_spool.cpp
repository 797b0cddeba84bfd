// The local journal of a log database, on real files: what it keeps, frames cut short, several
// processes at once, replays that stop, fail or die, a journal that cannot be written, and how it
// is switched on.

#include "Spool.h"
#include "SpoolFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

using namespace Sentinela;
using Spool::Entry;

namespace {

// Every field of an entry, so that two entries compare field by field and a difference shows.
QString describe(const Db::LocalTime& t)
{
    // The offset is printed as well as the instant, so two times that name the same moment in
    // different zones compare as different.
    return QStringLiteral("%1@%2").arg(t.utcMsecs).arg(t.offsetSeconds);
}

// The numbers are put in first, and the texts go in with one arg() call that replaces its markers
// in a single pass. A text that itself contains something like %5 therefore stays as it is. The
// brackets make empty texts and blanks at the ends visible.
QString describe(const Spool::Occurrence& o)
{
    return QStringLiteral("occurrence(%1,%2,%3,[%4],[%5],[%6],[%7])")
        .arg(o.run)
        .arg(o.sequencia)
        .arg(describe(o.execucao), o.descricao, o.tipo, o.entradaSaida, o.detalhado);
}

// A record without an occurrence gets words of its own, so it cannot be mistaken for one whose
// occurrence has default values.
QString describe(const std::optional<Spool::Occurrence>& o)
{
    return o ? describe(*o) : QStringLiteral("no occurrence");
}

QString describe(const Entry& entry)
{
    // The visitor picks the branch at compile time. A statement's pieces are counted as well as
    // joined, because the single piece "a][b" and the two pieces "a" and "b" join to the same
    // text, and only the count, 1 or 2, tells them apart. Payload bytes are printed in hex so that
    // NULs and control bytes show in a failure message.
    return std::visit(
        [](const auto& e) -> QString {
            using T = std::decay_t<decltype(e)>;
            // Only configuracao has its null state printed. Empty and null look the same between
            // brackets, so a journal that turned the null into an empty text would otherwise pass.
            // The last branch takes whatever kind is left, which here is a closing.
            if constexpr (std::is_same_v<T, Spool::Registration>)
                return QStringLiteral("registration(%1,[%2],[%3],[%4],%5,null:%6)")
                    .arg(e.provisionalRun)
                    .arg(e.modulo, e.configuracao, e.descricao, describe(e.inicio))
                    .arg(e.configuracao.isNull());
            else if constexpr (std::is_same_v<T, Spool::Occurrence>)
                return describe(e);
            else if constexpr (std::is_same_v<T, Spool::StatementRecord>)
                return QStringLiteral("statement(%1,%2,%3,[%4],%5 pieces [%6],%7)")
                    .arg(e.run)
                    .arg(e.sequencia)
                    .arg(describe(e.occurrence), e.descricao)
                    .arg(e.pieces.size())
                    .arg(e.pieces.join(QStringLiteral("]["))) 
                    .arg(describe(e.data));
            else if constexpr (std::is_same_v<T, Spool::PayloadRecord>)
                return QStringLiteral("payload(%1,%2,%3,[%4],%5 bytes %6,%7)")
                    .arg(e.run)
                    .arg(e.sequencia)
                    .arg(describe(e.occurrence), e.descricao)
                    .arg(e.xml.size())
                    .arg(QString::fromLatin1(e.xml.toHex()), describe(e.data));
            else
                return QStringLiteral("closing(%1,[%2],%3)").arg(e.run).arg(e.status, describe(e.fim));
        },
        entry);
}

// Joined from three parts because fromUtf8 on a plain C string stops at the first NUL. With two
// empty arguments the result is not empty: it is one character long, the NUL itself.
QString withNul(const char* before, const char* after)
{
    return QString::fromUtf8(before) + QChar(u'\0') + QString::fromUtf8(after);
}

// Three characters beyond U+FFFF, separated by blanks. Each takes a surrogate pair in a QString,
// so the text has 5 characters but 8 UTF-16 units, and code that mixes up the two counts cuts it
// short.
const QString kNonBmp = QString::fromUcs4(U"\U0001F600 \U0001D11E \U00020BB7");

// The result depends on the arguments alone, so a test can call this again with the same values to
// get the entry it expects. The time follows the sequence: sequencia 1 gives 1767225600124, with
// an offset of three hours behind UTC.
Spool::Occurrence occurrence(qint32 run, qint32 sequencia, const QString& descricao)
{
    Spool::Occurrence o;
    o.run = run;
    o.sequencia = sequencia;
    o.execucao = {1767225600123 + sequencia, -10800};
    o.descricao = descricao;
    o.tipo = QStringLiteral("N");
    o.entradaSaida = QStringLiteral("E");
    o.detalhado = QStringLiteral("S");
    return o;
}

// Entries of every kind with the texts hosts pass that are hardest to keep.
QList<QPair<const char*, Entry>> awkwardEntries()
{
    // Other tests pick entries from this list by position: 0 to 2 in mayBeInLogTravelsWithItsEntry
    // and 3 in aFrameCutShortIsIgnoredAndOverwritten. New kinds belong at the end, or those tests
    // change what they check.
    QList<QPair<const char*, Entry>> all;

    // configuracao is left unset, so it is a null text, which describe() reports. The start time
    // lies one millisecond beyond a whole day before 1970, so a conversion that rounds to seconds
    // or days gives a different value.
    Spool::Registration registration;
    registration.provisionalRun = -7;
    registration.modulo = QStringLiteral("INTEGRAÇÃO.EXE");
    registration.descricao = withNul("linha 1\r\nlinha 2\n", "depois do NUL");
    registration.inicio = {-86400001, 19800};  // before 1970, a half-hour offset
    all.append({"registration, null and NUL texts", registration});

    // The run is the largest qint32 and the sequence one less, so a narrower or wrongly signed
    // field shows. The text ends in the first half of a surrogate pair with no second half. That
    // has no valid UTF-8 form, so storing the text through plain UTF-8 would bring back a
    // replacement character.
    Spool::Occurrence plain = occurrence(2147483647, 2147483646, kNonBmp + QStringLiteral("\n\t") + QChar(0xD800));
    plain.entradaSaida = QString();
    all.append({"occurrence, non-BMP and a lone surrogate", plain});

    // The non-BMP characters come after 5,242,880 letters, so a text that loses its tail differs
    // from the original even if its start is whole.
    Spool::Occurrence large = occurrence(5, 1, QString(5 * 1024 * 1024, QLatin1Char('a')) + kNonBmp);
    // A text made of one NUL: code that stops at a terminator would bring it back empty.
    large.detalhado = withNul("", "");
    all.append({"occurrence, 5 MB text", large});

    Spool::StatementRecord statement;
    statement.run = 12;
    statement.sequencia = 40;
    // The occurrence has the same run and sequence as the record around it, 12 and 40, and travels
    // inside the same entry.
    Spool::Occurrence s = occurrence(12, 40, QStringLiteral("Execução de SQL"));
    s.tipo = s.entradaSaida = s.detalhado = QStringLiteral("S");
    statement.occurrence = s;
    statement.descricao = QStringLiteral("Execução de SQL");
    // The second piece is null and must keep its place. If it were dropped, the count would fall
    // from 4 to 3 and the pieces after it would move up.
    statement.pieces = {QStringLiteral("select *\r\n  from T where a = 'ç'"), QString(), withNul("x", "y"), kNonBmp};
    statement.data = {1767225600999, 0};
    all.append({"statement record with its occurrence", statement});

    // No occurrence is set here, so the optional stays empty and must come back empty. The data
    // field keeps its default.
    Spool::StatementRecord longStatement;
    longStatement.run = 12;
    longStatement.sequencia = 41;
    // 1320 pieces of 3990 characters make 5,266,800. Each piece repeats one letter, A to Z in
    // turn, so a lost piece or two swapped neighbours change the joined text.
    for (int i = 0; i < 1320; ++i)  // a 5 MB statement, in pieces as the writer cuts it
        longStatement.pieces << QString(3990, QChar(u'A' + i % 26));
    longStatement.descricao = QStringLiteral("lote");
    all.append({"statement record without occurrence, 5 MB", longStatement});

    Spool::PayloadRecord payload;
    payload.run = 12;
    payload.sequencia = 42;
    Spool::Occurrence x = occurrence(12, 42, QStringLiteral("XML Envio"));
    x.tipo = QStringLiteral("X");
    payload.occurrence = x;
    payload.descricao = QStringLiteral("XML Envio");
    // Seven has no factor in common with 256, so each stretch of 256 bytes holds every byte value
    // once: 0, 7, 14 and so on to 252, then 3, 10. Neighbouring bytes also differ, which makes a
    // shift of one byte visible.
    QByteArray bytes(5 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 256);
    payload.xml = bytes;
    payload.data = {1767225601000, -7200};
    all.append({"payload record, 5 MB of every byte", payload});

    // No bytes, no texts and no occurrence: the smallest payload record there is, to show that
    // lengths of zero survive the trip.
    Spool::PayloadRecord empty;
    empty.run = 1;
    empty.sequencia = 1;
    all.append({"payload record, empty", empty});

    // A closing may still carry a provisional run, here the negative number of the registration
    // above.
    Spool::Closing closing;
    closing.run = -7;
    closing.status = QStringLiteral("E");
    closing.fim = {1767225602000, -10800};
    all.append({"closing", closing});
    return all;
}

// Collects what readJournal passes to its callback, in file order, with consumed and damaged
// entries among them. The totals, such as unreadableBytes, come back through the optional pointer.
QList<Spool::ListedEntry> listed(const QString& path, Spool::Listing* listing = nullptr)
{
    QList<Spool::ListedEntry> result;
    const Spool::Listing l = Spool::readJournal(path, [&](const Spool::ListedEntry& e) { result.append(e); });
    if (listing)
        *listing = l;
    return result;
}

// A damaged entry has no value to describe, so its reason takes its place in the list and the
// positions of the others still match the file. With pendingOnly, entries that a replay has
// already consumed are left out.
QStringList described(const QList<Spool::ListedEntry>& entries, bool pendingOnly = false)
{
    QStringList result;
    for (const Spool::ListedEntry& e : entries)
        if (!pendingOnly || !e.consumed)
            result << (e.entry ? describe(*e.entry) : QStringLiteral("damaged: ") + e.reason);
    return result;
}

// Replays everything, the writer taking every entry.
QStringList replayAll(Spool::Journal& journal, Spool::ReplayResult* result = nullptr)
{
    // Each entry is noted before it is accepted, so the list holds the entries in the order the
    // replay handed them over. Where they all came from intact frames, the replay also removes the
    // file, so a test that wants to look at the file has to do so before calling this.
    QStringList delivered;
    const Spool::ReplayResult r = journal.replay(
        [&](const Entry& e) {
            delivered << describe(e);
            return true;
        },
        QDeadlineTimer::Forever);
    if (result)
        *result = r;
    return delivered;
}

bool isRoot()
{
    // The effective user is what the kernel checks for mounts and file access. It decides whether
    // a test can mount a disk, and whether permission bits would stop it from writing at all.
    return ::geteuid() == 0;
}

QString readLine(QProcess& process, int timeoutMs = 60000)
{
    // On a timeout or a dead process this returns a text with the helper's error output instead of
    // failing, so the caller's QCOMPARE shows why the line did not come.
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine()) {
        // The wait is at least 1 ms because the clock is read twice. If it shows 60000 at the
        // check and 60001 in the subtraction, the rest is -1, which waitForReadyRead takes as
        // "wait without limit".
        if (timer.elapsed() > timeoutMs || !process.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - timer.elapsed()))))
            return QStringLiteral("<no line: %1>").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    }
    // Takes one line only. Later lines stay in the process's buffer for the next call or for
    // readAllStandardOutput.
    return QString::fromUtf8(process.readLine()).trimmed();
}

std::unique_ptr<QProcess> startHelper(const QStringList& arguments,
                                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    // The caller owns the process. Destroying a QProcess kills it and waits for it to end, so a
    // test that returns early from a failed check leaves no helper running on its journal.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(SENTINELA_TEST_SPOOL), arguments);
    process->waitForStarted(30000);
    return process;
}

// A small file system of its own (root only), unmounted at the end.
struct SmallDisk {
    // The folder doubles as the mount point. It is kept for the destructor, which has to name the
    // same place.
    QString folder;
    bool mounted = false;
    SmallDisk(const QString& where, unsigned long flags) : folder(where)
    {
        // The mount point must exist before the mount. The size of 64 KB is part of the full-disk
        // test, whose large entry has 100 KB of text and so cannot fit.
        QDir().mkpath(folder);
        mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, "size=64k") == 0;
    }
    // Unmounts only what the constructor mounted. MNT_DETACH takes the file system out of the tree
    // even if a file in it is still open, where a plain unmount would be refused as busy.
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
    // A copy would unmount the folder in its own destructor while the original still uses it.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
};

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The tests share one temporary folder but not their journals: each takes new paths,
// so what one leaves behind cannot reach the next.
class TestSpool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts journal files and disk folders alike. It is never reset, so no name comes up twice in
    // one run.
    int m_files = 0;

    // Gives a name only and creates nothing: the first call returns j1.journal in the temporary
    // folder. Tests rely on the file being absent until the first append.
    QString freshPath() { return m_dir.filePath(QStringLiteral("j%1.journal").arg(++m_files)); }

private slots:
    // Qt Test calls this before the tests and runs none of them if it fails.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Every value of every kind comes back as it went in, from the file and through a replay;
    // a replay that took everything removes the file.
    void everyKindComesBackWhole_data()
    {
        // A row holds the entry's position, and the test builds the list again to fetch it. This
        // works because awkwardEntries() returns the same entries in the same order each time.
        QTest::addColumn<int>("index");
        const auto entries = awkwardEntries();
        for (int i = 0; i < entries.size(); ++i)
            QTest::newRow(entries.at(i).first) << i;
    }
    void everyKindComesBackWhole()
    {
        QFETCH(int, index);
        const Entry entry = awkwardEntries().at(index).second;
        const QString path = freshPath();
        Spool::Journal journal = Spool::Journal::atPath(path);
        journal.append(entry);
        // The file is read before the replay, since the replay below removes it.
        QCOMPARE(described(listed(path)), QStringList{describe(entry)});
        Spool::ReplayResult result;
        QCOMPARE(replayAll(journal, &result), QStringList{describe(entry)});
        QCOMPARE(result.written, 1);
        QVERIFY(result.empty);
        QVERIFY(!QFile::exists(path));
    }

    // An entry appended as one the log may hold already (its writer lost the link after sending
    // it) says so to the replay and to a reader, and only that entry; a flag this build does not
    // know makes the frame no frame.
    void mayBeInLogTravelsWithItsEntry()
    {
        const auto entries = awkwardEntries();
        const QString path = freshPath();
        Spool::Journal journal = Spool::Journal::atPath(path);
        journal.append(entries.at(0).second);
        // Only the middle entry carries the flag, so a flag that sticks to the next entry or
        // spreads to the whole file shows up.
        journal.append(entries.at(1).second, true);
        journal.append(entries.at(2).second);
        QList<bool> listedFlags;
        Spool::readJournal(path, [&](const Spool::ListedEntry& e) { listedFlags << e.mayBeInLog; });
        QCOMPARE(listedFlags, (QList<bool>{false, true, false}));
        QList<bool> replayed;
        // This writer takes the flag as a second argument, where the other tests pass writers that
        // take the entry alone.
        const Spool::ReplayResult result = journal.replay(
            [&](const Entry&, bool mayBeInLog) {
                replayed << mayBeInLog;
                return true;
            },
            QDeadlineTimer(10000));
        QCOMPARE(replayed, (QList<bool>{false, true, false}));
        QVERIFY(result.empty);

        // The untouched frame must parse first. Without that, the refusal at the end could have
        // some other cause than the flag.
        QByteArray frame = Spool::Format::entryFrame(entries.at(0).second, true);
        QVERIFY(Spool::Format::parseHeader(frame.constData()));
        frame[5] = char(2);  // an unknown flag, the header's own check made right
        // The header's checksum covers its first 16 bytes and sits in bytes 16 to 19, lowest byte
        // first: 0x11223344 is stored as 44 33 22 11. It has to be computed again after the
        // change, or the header would be refused for a wrong checksum and the test would say
        // nothing about the flag.
        const quint32 crc = Spool::Format::crc32(frame.constData(), 16);
        for (int i = 0; i < 4; ++i)
            frame[16 + i] = char((crc >> (8 * i)) & 0xFF);
        QVERIFY(!Spool::Format::parseHeader(frame.constData()));
    }

    // A frame cut at any byte (a process killed while appending, a full disk) is ignored by the
    // readers, and the next append goes where the whole frames end; also when the appending
    // process had seen the file before another one left the cut frame.
    void aFrameCutShortIsIgnoredAndOverwritten()
    {
        const QString base = freshPath();
        // This object stays alive through the whole test. The last part needs an appender that has
        // already seen the file.
        Spool::Journal journal = Spool::Journal::atPath(base);
        const auto entries = awkwardEntries();
        const Entry first = occurrence(1, 1, QStringLiteral("primeira"));
        const Entry second = entries.at(3).second;  // a statement record with its occurrence
        const Entry last = occurrence(1, 3, withNul("a última", "!"));
        const Entry next = occurrence(1, 4, QStringLiteral("a seguinte"));
        for (const Entry& e : {first, second, last})
            journal.append(e);
        QFile file(base);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes of three whole frames, from which each shortened file below is cut.
        const QByteArray whole = file.readAll();
        file.close();
        const QList<Spool::ListedEntry> all = listed(base);
        QCOMPARE(all.size(), 3);
        // Where the third frame begins. Everything before it is whole, so a reader must return the
        // first two entries however little of the third is left.
        const qint64 lastStart = all.at(2).offset;
        const QStringList before{describe(first), describe(second)};

        // The first round leaves nothing of the third frame and the last leaves all but its final
        // byte. If the frame began at 400 and the file had 520 bytes, the cuts would run from 400
        // to 519, leaving 0 to 119 bytes of it.
        for (qint64 cut = lastStart; cut < whole.size(); ++cut) {
            const QString path = freshPath();
            QFile copy(path);
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(whole.left(cut));
            copy.close();
            Spool::Listing listing;
            QCOMPARE(described(listed(path, &listing)), before);
            // The remains are counted, not just skipped: a cut 7 bytes into the frame must report
            // 7.
            QCOMPARE(listing.unreadableBytes, cut - lastStart);

            // A new Journal object knows nothing of the file and has to find the end of the whole
            // frames by itself. The zero two lines below shows that nothing of the cut frame is
            // left, before or after the new one.
            Spool::Journal::atPath(path).append(next);
            QCOMPARE(described(listed(path, &listing)), before + QStringList{describe(next)});
            QCOMPARE(listing.unreadableBytes, 0);

            // A replay hands over the whole entries and removes the file, cut frame and all.
            const QString replayed = freshPath();
            // By now the file holds three whole frames. The copy gets the same cut piece at its
            // end, to check a replay instead of an append.
            QVERIFY(QFile::copy(path, replayed));
            {
                // The file object closes at the end of this block, which flushes the piece to the
                // file before the replay opens it.
                QFile f(replayed);
                QVERIFY(f.open(QIODevice::Append));
                f.write(whole.mid(lastStart, cut - lastStart));
            }
            Spool::Journal copyJournal = Spool::Journal::atPath(replayed);
            Spool::ReplayResult result;
            QCOMPARE(replayAll(copyJournal, &result), before + QStringList{describe(next)});
            QVERIFY(result.empty);
            QVERIFY(!QFile::exists(replayed));
            // One file per cut byte would otherwise pile up in the temporary folder.
            QFile::remove(path);
        }

        // The appender of `base` knows where its file ended; another process then left a cut frame.
        QVERIFY(file.open(QIODevice::Append));
        // The start of a frame, written behind the journal's back. The file now ends 30 bytes
        // later than where this object's last append ended.
        file.write(whole.mid(lastStart, 30));
        file.close();
        journal.append(next);
        Spool::Listing listing;
        // The third entry is expected here, unlike in the loop, because this file was never
        // shortened.
        QCOMPARE(described(listed(base, &listing)), before + (QStringList{describe(last), describe(next)}));
        QCOMPARE(listing.unreadableBytes, 0);
    }

    // Bytes damaged on the disk cost only the entry they hit, and are counted: a damaged payload
    // is a damaged entry, a damaged header a stretch of unreadable bytes; the entries after it
    // still come.
    void damageCostsOnlyTheEntryItHits_data()
    {
        QTest::addColumn<int>("at");  // into the second frame
        // Positions below kHeaderSize fall in the header and the rest in the payload. The test
        // uses the same border to choose which outcome it expects.
        QTest::newRow("a payload byte") << Spool::Format::kHeaderSize + 5;
        QTest::newRow("a header byte") << 9;
    }
    void damageCostsOnlyTheEntryItHits()
    {
        QFETCH(int, at);
        const QString path = freshPath();
        Spool::Journal journal = Spool::Journal::atPath(path);
        const QList<Entry> entries{occurrence(1, 1, "um"), occurrence(1, 2, "dois"), occurrence(1, 3, "três")};
        for (const Entry& e : entries)
            journal.append(e);
        // Taken while the file is still intact: it gives the second frame's offset and size, which
        // a reader can no longer report once the header is damaged.
        const QList<Spool::ListedEntry> frames = listed(path);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(frames.at(1).offset + at);
            char byte = 0;
            file.getChar(&byte);
            // getChar moved the position on by one, so it has to go back or the next byte would be
            // overwritten instead.
            file.seek(frames.at(1).offset + at);
            // XOR with a value other than zero changes the byte whatever it was: 0x00 becomes 0x5A
            // and 0x5A becomes 0x00.
            file.putChar(char(byte ^ 0x5A));
        }
        const bool payload = at >= Spool::Format::kHeaderSize;
        Spool::Listing listing;
        const QStringList after = described(listed(path, &listing));
        // With a damaged payload the header still tells where the frame ends, so the entry is
        // listed with its reason and there are 3. With a damaged header no entry can be listed: 2
        // are left, and the frame's full size counts as unreadable.
        QCOMPARE(after.size(), payload ? 3 : 2);
        QCOMPARE(after.first(), describe(entries.at(0)));
        QCOMPARE(after.last(), describe(entries.at(2)));
        QCOMPARE(listing.unreadableBytes, payload ? 0 : frames.at(1).size);

        journal.append(occurrence(1, 4, "quatro"));  // goes after them all
        Spool::ReplayResult result;
        // The damaged entry is not handed to the writer in either case, only counted. The replay
        // still ends with an empty journal, so damage does not keep the file from being removed.
        QCOMPARE(replayAll(journal, &result),
                 (QStringList{describe(entries.at(0)), describe(entries.at(2)), describe(occurrence(1, 4, "quatro"))}));
        QCOMPARE(result.damaged, payload ? 1 : 0);
        QCOMPARE(result.unreadableBytes, payload ? 0 : frames.at(1).size);
        QVERIFY(result.empty);
    }

    // Several host processes appending to one journal at once lose nothing and tear nothing;
    // the same while this process replays it over and over, each entry handed over once.
    void severalProcessesAppendAtOnce_data()
    {
        QTest::addColumn<bool>("replaying");
        QTest::newRow("appending only") << false;
        QTest::newRow("while replaying") << true;
    }
    void severalProcessesAppendAtOnce()
    {
        QFETCH(bool, replaying);
        constexpr int kProcesses = 5;
        // 5 processes with 150 entries each make 750 different descriptions, which the end of the
        // test counts.
        constexpr int kEach = 150;
        const QString path = freshPath();
        std::vector<std::unique_ptr<QProcess>> hosts;
        for (int p = 0; p < kProcesses; ++p) {
            // While replaying, pauses between appends let the replay catch up and remove the file
            // again and again while the others append.
            hosts.push_back(startHelper({QStringLiteral("append"), path, QStringLiteral("p%1").arg(p),
                                         QString::number(kEach), QString::number(replaying ? 3000 : 0)}));
            // Waiting for "ready" from each helper puts the start-up time behind us, so that their
            // appends overlap once they get the word.
            QCOMPARE(readLine(*hosts.back()), QStringLiteral("ready"));
        }
        // Sent only after the last helper is ready. Sent earlier, the first could be done before
        // the last had started.
        for (auto& host : hosts)
            host->write("go\n");

        // How often each description arrived. A count of 2 is an entry handed over twice, a
        // missing key an entry lost.
        QHash<QString, int> delivered;
        // The last number seen from each process. Order is required within one process only, since
        // the processes may interleave in any way.
        QHash<QString, int> lastOfProcess;
        bool inOrder = true;
        // Checks one entry and notes the result in inOrder, because a QVERIFY here would leave
        // only the lambda and not the test.
        const auto take = [&](const Spool::Occurrence& o) {
            ++delivered[o.descricao];
            const QStringList parts = o.descricao.split(QLatin1Char(':'));
            const int i = parts.at(1).toInt();
            // A description reads "process:number". For "p3:25" the last number seen from p3 must
            // be 24, sequencia must be 26 and detalhado must have 307,200 characters, as each 25th
            // entry is large. The default of -1 makes 0 the first number accepted.
            inOrder = inOrder && i == lastOfProcess.value(parts.at(0), -1) + 1 && o.sequencia == i + 1 &&
                      o.detalhado.size() == (i % 25 == 0 ? 300 * 1024 : 0);
            lastOfProcess[parts.at(0)] = i;
        };
        Spool::Journal journal = Spool::Journal::atPath(path);
        const auto takeAll = [&] {
            return journal.replay(
                [&](const Entry& e) {
                    take(std::get<Spool::Occurrence>(e));
                    return true;
                },
                QDeadlineTimer::Forever);
        };
        int removals = 0;
        bool running = true;
        QElapsedTimer bound;
        bound.start();
        while (running) {
            QVERIFY2(bound.elapsed() < 120000, "the appending processes did not end");
            // Worked out before the replay in the same round, so the round that finds the helpers
            // ended still replays once more and picks up their last entries.
            running = false;
            for (auto& host : hosts)
                running = running || host->state() != QProcess::NotRunning;
            if (!replaying) {
                // Besides pausing, this runs the event loop, through which QProcess learns that a
                // helper has ended. Without it state() would go on saying Running until the time
                // limit.
                QTest::qWait(10);
                continue;
            }
            const Spool::ReplayResult result = takeAll();
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            // A replay that finds no journal may also report empty, so only one that wrote
            // something counts as having removed the file.
            if (result.empty && result.written > 0)
                ++removals;
            // Waits only when there was nothing to take, so the replay keeps pressing on the
            // appenders while entries come in. The wait also lets QProcess notice that a helper
            // has ended.
            if (result.written == 0)
                QTest::qWait(1);
        }
        for (auto& host : hosts) {
            QVERIFY(host->state() == QProcess::NotRunning || host->waitForFinished(60000));
            QVERIFY2(host->exitCode() == 0, host->readAllStandardError().constData());
            // The "ready" line was read at the start, so "done" must be all that is left.
            QCOMPARE(QString::fromUtf8(host->readAllStandardOutput()).trimmed(), QStringLiteral("done"));
        }
        if (replaying) {
            // The helpers have ended and nothing more can be appended, so this replay has to leave
            // the journal empty and the file gone.
            const Spool::ReplayResult last = takeAll();
            QVERIFY2(last.empty, qPrintable(last.error));
            QVERIFY(!QFile::exists(path));
        } else {
            Spool::Listing listing;
            for (const Spool::ListedEntry& e : listed(path, &listing)) {
                QVERIFY2(e.entry, qPrintable(e.reason));
                take(std::get<Spool::Occurrence>(*e.entry));
            }
            QCOMPARE(listing.unreadableBytes, 0);
        }
        // For information only: the number depends on timing, so the test does not demand one.
        if (replaying)
            qInfo("the file was removed %d times while the processes appended", removals);
        QVERIFY(inOrder);
        // Together with the loop below this means exactly once: 750 different entries, each with a
        // count of 1.
        QCOMPARE(delivered.size(), kProcesses * kEach);
        for (auto it = delivered.cbegin(); it != delivered.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
    }

    // A replay hands entries over in order and stops at the first the writer refuses (false, or
    // an exception) or at the deadline; the next replay goes on from there, and the one that
    // takes the last entry removes the file. Entries appended while replaying come in the same
    // replay, a second replay meanwhile (another thread's or process's) does nothing, and a
    // settled run reaches the entries after it, in this replay and in another process's.
    void replayStopsWhereTheWriterFailsAndGoesOn()
    {
        const QString path = freshPath();
        Spool::Journal journal = Spool::Journal::atPath(path);
        Spool::Registration registration;
        registration.provisionalRun = -2;
        registration.modulo = QStringLiteral("HOST.EXE");
        journal.append(registration);
        // With the registration this makes 10 entries. Occurrence e0 has sequence 1, so e2 is the
        // one with sequence 3.
        for (int i = 0; i < 9; ++i)
            journal.append(occurrence(-2, i + 1, QStringLiteral("e%1").arg(i)));
        QVERIFY(journal.hasEntries());

        QStringList seen;
        // Notes run and sequence as the writer sees them. A registration has no sequence of its
        // own and shows as 0.
        const auto recordRun = [&](const Entry& e) {
            seen << QStringLiteral("%1/%2").arg(Spool::runOf(e)).arg(Spool::sequenceOf(e));
        };
        Spool::ReplayResult result = journal.replay(
            [&](const Entry& e) {
                recordRun(e);
                // Settled from inside the writer, while the replay is going on. The entries were
                // appended under run -2, yet the next one must already arrive as 77.
                if (std::holds_alternative<Spool::Registration>(e))
                    journal.settleRun(-2, 77);
                // The entry is noted before this is evaluated. The fourth call makes the size 4
                // and returns false, so four entries are seen but three are written, and 77/3
                // stays for the next replay.
                return seen.size() <= 3;
            },
            QDeadlineTimer::Forever);
        QCOMPARE(seen, (QStringList{"-2/0", "77/1", "77/2", "77/3"}));
        QCOMPARE(result.written, 3);
        QVERIFY(!result.empty && !result.busy && result.error.isEmpty());
        QVERIFY(journal.hasEntries());
        QCOMPARE(journal.realRun(-2), std::optional<qint32>(77));
        QStringList pending = described(listed(path), true);
        // 10 entries less the 3 written. The first still pending is e2, the one refused.
        QCOMPARE(pending.size(), 7);
        QVERIFY(pending.first().contains(QStringLiteral("[e2]")));

        seen.clear();
        result = journal.replay(
            [&](const Entry& e) -> bool {
                recordRun(e);
                // The exception must not leave replay(): it counts as a refusal, and the same
                // entry, 77/3, stays first in line.
                throw std::runtime_error("o banco caiu de novo");
            },
            QDeadlineTimer::Forever);
        QCOMPARE(seen, QStringList{"77/3"});
        QCOMPARE(result.written, 0);
        // A deadline of 0 has already passed, so not even a willing writer is given an entry.
        result = journal.replay([&](const Entry&) { return true; }, QDeadlineTimer(0));
        QCOMPARE(result.written, 0);
        QVERIFY(!result.empty);

        // Another process: the run's real number comes from the file.
        auto other = startHelper({QStringLiteral("replay"), path, QStringLiteral("0"), QStringLiteral("1")});
        QCOMPARE(readLine(*other), QStringLiteral("77 3 e2"));
        other->kill();
        // Waits until the process is really gone. While it lives it may hold the journal, and the
        // replay below would find it busy.
        other->waitForFinished(30000);

        seen.clear();
        bool appended = false;
        result = journal.replay(
            [&](const Entry& e) {
                recordRun(e);
                if (!appended) {
                    appended = true;
                    // Appended under the provisional run while the replay is in the middle of this
                    // entry. It must neither block nor be left for a later replay, and it must
                    // arrive as 77/50.
                    journal.append(occurrence(-2, 50, QStringLiteral("during")));
                    // This writer would accept everything. If the inner replay were let in, it
                    // would take entries away from the outer one.
                    const Spool::ReplayResult inner = journal.replay([](const Entry&) { return true; }, QDeadlineTimer::Forever);
                    if (!inner.busy)
                        return false;
                    // The same attempt from another process, which must end with nothing written.
                    // The checks in this writer return false on failure, which stops the outer
                    // replay and leaves the written count below 8.
                    auto second = startHelper({QStringLiteral("replay"), path});
                    if (!second->waitForFinished(30000) ||
                        QString::fromUtf8(second->readAllStandardOutput()).trimmed() != QLatin1String("end 0 0"))
                        return false;
                }
                return true;
            },
            QDeadlineTimer::Forever);
        // The 7 entries that were pending plus the one appended meanwhile.
        QCOMPARE(result.written, 8);
        QVERIFY(result.empty);
        QCOMPARE(seen.first(), QStringLiteral("77/3"));
        QCOMPARE(seen.last(), QStringLiteral("77/50"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!journal.hasEntries());
    }

    // A replaying process killed at any moment loses nothing: the next replay hands over what
    // it had not written, and at most the one entry it was writing once more.
    void aReplayThatDiesLosesNothing_data()
    {
        QTest::addColumn<int>("killAfter");
        QTest::newRow("after the registration") << 1;
        QTest::newRow("after 3 entries") << 3;
        QTest::newRow("after 12 entries") << 12;
    }
    void aReplayThatDiesLosesNothing()
    {
        QFETCH(int, killAfter);
        const QString path = freshPath();
        {
            // The block ends this process's use of the journal before the helper starts to replay
            // it.
            Spool::Journal journal = Spool::Journal::atPath(path);
            Spool::Registration registration;
            registration.provisionalRun = -1;
            registration.modulo = QStringLiteral("HOST");
            journal.append(registration);
            for (int i = 0; i < 20; ++i)
                journal.append(occurrence(-1, i + 1, QStringLiteral("o%1").arg(i)));
        }
        // The lines the helper is to print, as run, sequence and text. The registration still
        // shows its provisional -1, and the entries after it show 999, which is 1000 plus -1.
        QStringList expected{QStringLiteral("-1 0 HOST")};
        for (int i = 0; i < 20; ++i)
            expected << QStringLiteral("999 %1 o%2").arg(i + 1).arg(i);

        // It stops for good two entries later: the kill lands anywhere in between.
        auto helper = startHelper({QStringLiteral("replay"), path, QStringLiteral("2"), QString::number(killAfter + 2)});
        QStringList first;
        // Reads as many lines as the row asks for, so the kill cannot come before that many
        // entries were handed over.
        while (first.size() < killAfter)
            first << readLine(*helper);
        helper->kill();
        QVERIFY(helper->waitForFinished(30000));
        // Lines printed between the last read and the kill count too. Without them the test would
        // take the helper to have got less far than it did.
        for (const QString& line : QString::fromUtf8(helper->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            first << line.trimmed();
        QCOMPARE(first, expected.mid(0, first.size()));

        Spool::Journal journal = Spool::Journal::atPath(path);
        QStringList rest;
        const Spool::ReplayResult result = journal.replay(
            [&](const Entry& e) {
                QString text;
                if (const auto* r = std::get_if<Spool::Registration>(&e)) {
                    text = r->modulo;
                    // The same rule as in the helper's lines, so a run settled again here gets 999
                    // once more. If the registration was already consumed, this is not called and
                    // the number has to come from the file.
                    journal.settleRun(r->provisionalRun, 1000 + r->provisionalRun);
                } else {
                    text = std::get<Spool::Occurrence>(e).descricao;
                }
                rest << QStringLiteral("%1 %2 %3").arg(Spool::runOf(e)).arg(Spool::sequenceOf(e)).arg(text);
                return true;
            },
            QDeadlineTimer::Forever);
        QVERIFY(result.empty);
        // Where in the full list the second replay began. If it delivered nothing, the empty text
        // is not found, the result is -1 and the check below fails.
        const qsizetype resumedAt = expected.indexOf(rest.value(0));
        // If the helper printed 4 lines, the second replay may begin at position 4, or at 3 when
        // the helper died before its fourth entry was marked as taken. A higher start would mean a
        // lost entry, a lower one more than one repeat.
        QVERIFY2(resumedAt == first.size() || resumedAt == first.size() - 1,
                 qPrintable(QStringLiteral("the first replay wrote %1, the second began at %2")
                                .arg(first.size())
                                .arg(resumedAt)));
        QCOMPARE(rest, expected.mid(resumedAt));
    }

    // A journal that cannot be written says so in Portuguese, and leaves the file as it was.
    void aJournalThatCannotBeWrittenSaysWhy_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("reason");
        // Root is not held back by permission bits, so for root the folder is a read-only mount
        // and the system gives another reason.
        QTest::newRow("read-only folder") << false
                                          << (isRoot() ? QStringLiteral("somente para leitura")
                                                       : QStringLiteral("permissão negada"));
        QTest::newRow("full disk") << true << QStringLiteral("disco cheio");
    }
    void aJournalThatCannotBeWrittenSaysWhy()
    {
        QFETCH(bool, full);
        QFETCH(QString, reason);
        const QString folder = m_dir.filePath(QStringLiteral("disk%1").arg(++m_files));
        // Declared before the journal and so destroyed after it: the journal lets go of its file
        // before the disk is unmounted.
        std::unique_ptr<SmallDisk> disk;
        if (isRoot()) {
            disk = std::make_unique<SmallDisk>(folder, full ? 0 : MS_RDONLY);
            QVERIFY2(disk->mounted, "mount -t tmpfs");
        } else if (full) {
            QSKIP("a full disk needs a small tmpfs of its own, which only root can mount");
        } else {
            QVERIFY(QDir().mkpath(folder));
            // The folder can be listed and entered but not written, so the journal file cannot be
            // created.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QString path = folder + QStringLiteral("/x.journal");
        Spool::Journal journal = Spool::Journal::atPath(path);
        const Entry small = occurrence(1, 1, QStringLiteral("cabe"));
        const Entry big = occurrence(1, 2, QString(100 * 1024, QLatin1Char('z')));
        // Gives the full disk an entry that was there before, which the failed append must leave
        // untouched.
        if (full)
            journal.append(small);
        try {
            journal.append(full ? big : small);
            QFAIL("the append did not fail");
        } catch (const Error& error) {
            // Both parts are checked: the fixed beginning, which tells what failed, and the reason
            // for this row.
            QVERIFY2(error.message().startsWith(QStringLiteral("Não foi possível gravar no diário local")) &&
                         error.message().contains(reason),
                     qPrintable(error.message()));
        }
        if (full) {
            Spool::Listing listing;
            QCOMPARE(described(listed(path, &listing)), QStringList{describe(small)});
            // Zero shows that whatever part of the large frame reached the disk was taken back.
            // Left there, it would also use up the room the next small entry needs.
            QCOMPARE(listing.unreadableBytes, 0);
            journal.append(small);  // what fits still goes
            QCOMPARE(listed(path).size(), 2);
        } else {
            // A first append that fails must not leave an empty file behind, nor make the journal
            // believe it has entries.
            QVERIFY(!QFile::exists(path));
            QVERIFY(!journal.hasEntries());
        }
        if (!disk)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // hasEntries follows the file: this process's appends and replays at once, another
    // process's journal within a moment. An append after another process emptied the journal
    // goes to a new file.
    void hasEntriesFollowsTheFile()
    {
        const QString path = freshPath();
        Spool::Journal journal = Spool::Journal::atPath(path);
        QVERIFY(!journal.hasEntries());
        journal.append(occurrence(1, 1, QStringLiteral("a")));
        QVERIFY(journal.hasEntries());
        replayAll(journal);
        QVERIFY(!journal.hasEntries());
        auto other = startHelper({QStringLiteral("append"), path, QStringLiteral("outro"), QStringLiteral("1")});
        QCOMPARE(readLine(*other), QStringLiteral("ready"));
        other->write("go\n");
        QVERIFY(other->waitForFinished(30000));
        // Polls, since this object learns of another process's append only after a moment. Its own
        // appends and replays above are checked at once.
        QTRY_VERIFY_WITH_TIMEOUT(journal.hasEntries(), 10000);

        // Another process's replay removes the file this process appended to: the next append
        // begins a new file at the same path.
        auto replayer = startHelper({QStringLiteral("replay"), path});
        QVERIFY(replayer->waitForFinished(30000));
        QVERIFY(!QFile::exists(path));
        // This object last wrote to a file that is now deleted. An append that went on through the
        // old handle would seem to work, and its entry would be lost.
        journal.append(occurrence(1, 2, QStringLiteral("b")));
        QCOMPARE(described(listed(path)), QStringList{describe(occurrence(1, 2, QStringLiteral("b")))});
    }

    // Off unless asked for; SENTINELA_JOURNAL says on, off or where; configure() wins over it.
    void switchedOnByTheEnvironmentOrByConfigure_data()
    {
        QTest::addColumn<QString>("value");        // "<unset>": not set at all
        QTest::addColumn<QStringList>("configure"); // "on|off", folder
        QTest::addColumn<QString>("expected");      // "on|off <folder>"; <program>: the helper's folder
        const QString program = QStringLiteral("<program>");
        QTest::newRow("unset") << "<unset>" << QStringList() << "off " + program;
        // The empty value counts as off, just like the words. Capitals make no difference.
        for (const char* off : {"0", "off", "OFF", "nao", "não", ""})
            QTest::newRow(qPrintable(QStringLiteral("off: '%1'").arg(QString::fromUtf8(off))))
                << QString::fromUtf8(off) << QStringList() << "off " + program;
        // Capitals and blanks around the word are ignored, so " sim " switches the journal on
        // instead of naming a folder.
        for (const char* on : {"1", "on", "Sim", " sim "})
            QTest::newRow(qPrintable(QStringLiteral("on: '%1'").arg(QString::fromUtf8(on))))
                << QString::fromUtf8(on) << QStringList() << "on " + program;
        // Anything that is not one of the words is a folder, and it is reported with a slash at
        // the end.
        QTest::newRow("a folder") << "/var/spool/sentinela" << QStringList() << "on /var/spool/sentinela/";
        // A relative folder is counted from the program's own folder, not from the directory it
        // was started in.
        QTest::newRow("a relative folder") << "diarios/hoje" << QStringList() << "on " + program + "diarios/hoje/";
        QTest::newRow("configure off over on") << "1" << QStringList{"off", ""} << "off " + program;
        QTest::newRow("configure on over unset") << "<unset>" << QStringList{"on", "/tmp/j"} << "on /tmp/j/";
        // An empty folder given to configure() means the program's folder, even when the variable
        // names another. The variable does not fill the gap.
        QTest::newRow("configure on, program folder") << "/elsewhere" << QStringList{"on", ""} << "on " + program;
    }
    void switchedOnByTheEnvironmentOrByConfigure()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, configure);
        QFETCH(QString, expected);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first, so that a value set in the shell running the tests cannot leak into the
        // "unset" rows.
        env.remove(QStringLiteral("SENTINELA_JOURNAL"));
        // The marker keeps "not set" apart from "set to nothing", which is a row of its own.
        if (value != QLatin1String("<unset>"))
            env.insert(QStringLiteral("SENTINELA_JOURNAL"), value);
        // A process of its own for each row, so the environment is in place from its start and no
        // earlier configure() call has an effect.
        auto helper = startHelper(QStringList{QStringLiteral("settings")} + configure, env);
        QVERIFY(helper->waitForFinished(30000));
        QCOMPARE(helper->exitCode(), 0);
        // The canonical path has links resolved.
        const QString program = QFileInfo(QStringLiteral(SENTINELA_TEST_SPOOL)).canonicalPath() + QLatin1Char('/');
        QCOMPARE(QString::fromUtf8(helper->readAllStandardOutput()).trimmed(),
                 QString(expected).replace(QStringLiteral("<program>"), program));
    }

    // In the host: no journal while off; configure() names the folder of every database's file.
    void configureDecidesWhereJournalsAre()
    {
        const QString identity = Spool::databaseIdentity(QStringLiteral("QSQLITE"), {}, 0, m_dir.filePath("log.db"));
        // Checked only when the variable is empty or unset, as a developer's environment may have
        // switched the journal on.
        if (qEnvironmentVariableIsEmpty("SENTINELA_JOURNAL"))
            QVERIFY(!Spool::Journal::forDatabase(identity));
        Spool::configure(true, m_dir.path());
        const auto journal = Spool::Journal::forDatabase(identity);
        QVERIFY(journal);
        QCOMPARE(journal->path(), m_dir.filePath(Spool::journalFileName(identity)));
        QVERIFY(!journal->hasEntries());
        // The setting holds for the whole process, so it is switched off again for the tests that
        // follow. The null check needs no condition here, because configure() wins over the
        // variable.
        Spool::configure(false, QString());
        QVERIFY(!Spool::Journal::forDatabase(identity));
    }

    // One journal per database, whichever way a connection names it; its name tells the kind.
    void oneJournalPerDatabase_data()
    {
        QTest::addColumn<QStringList>("a");  // driver, host, port, database
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<bool>("same");
        // The folder, the file and the link must exist before the names are compared, so that the
        // path through the link can be resolved to the real file.
        QDir().mkpath(m_dir.filePath("sub"));
        QFile(m_dir.filePath("sub/log.db")).open(QIODevice::WriteOnly);
        QFile::link(m_dir.filePath("sub"), m_dir.filePath("link"));
        const QString file = m_dir.filePath("sub/log.db");
        QTest::newRow("sqlite, relative path") << QStringList{"QSQLITE", "", "0", file}
                                               << QStringList{"QSQLITE", "", "0", QDir::current().relativeFilePath(file)}
                                               << true;
        QTest::newRow("sqlite, through a link") << QStringList{"QSQLITE", "", "0", file}
                                                << QStringList{"QSQLITE", "", "0", m_dir.filePath("link/log.db")} << true;
        QTest::newRow("sqlite, another file") << QStringList{"QSQLITE", "", "0", file}
                                              << QStringList{"QSQLITE", "", "0", m_dir.filePath("sub/other.db")} << false;
        // The server may stand in its own fields or inside the database name as
        // "server/port:path". Port -1 means that none was given.
        QTest::newRow("firebird, server in the name") << QStringList{"QIBASE", "127.0.0.1", "3051", "/var/log.fdb"}
                                                      << QStringList{"QIBASE", "", "-1", "127.0.0.1/3051:/var/log.fdb"}
                                                      << true;
        // Server names compare without regard to capitals, and a missing port counts as 3050, so
        // both sides name one database.
        QTest::newRow("firebird, default port") << QStringList{"QIBASE", "Servidor", "-1", "LOG"}
                                                << QStringList{"QIBASE", "servidor", "3050", "LOG"} << true;
        QTest::newRow("postgresql, another database") << QStringList{"QPSQL", "db", "5432", "log"}
                                                      << QStringList{"QPSQL", "db", "5432", "log2"} << false;
        QTest::newRow("postgresql, another server") << QStringList{"QPSQL", "db1", "5432", "log"}
                                                    << QStringList{"QPSQL", "db2", "5432", "log"} << false;
    }
    void oneJournalPerDatabase()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(bool, same);
        const auto identity = [](const QStringList& p) {
            return Spool::databaseIdentity(p.at(0), p.at(1), p.at(2).toInt(), p.at(3));
        };
        const QString name = Spool::journalFileName(identity(a));
        // Works both ways: rows with false demand that the names differ, so a constant name would
        // not pass.
        QCOMPARE(name == Spool::journalFileName(identity(b)), same);
        // The name ends in 16 lowercase hex digits and shows nothing of the server or the path.
        // The expression is static, so it is built once for all rows.
        static const QRegularExpression form(QStringLiteral("^Sentinela_(sqlite|firebird|postgresql)_[0-9a-f]{16}\\.journal$"));
        QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
        const QString kind = a.at(0) == QLatin1String("QSQLITE") ? "sqlite" : a.at(0) == QLatin1String("QIBASE") ? "firebird" : "postgresql";
        QVERIFY(name.startsWith(QStringLiteral("Sentinela_") + kind + QLatin1Char('_')));
    }
};

// Runs with a QCoreApplication, so the tests need no display, yet there is an event loop for
// QProcess and the timed waits. The include after it is needed because the class with Q_OBJECT is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSpool)
#include "test_spool.moc"
