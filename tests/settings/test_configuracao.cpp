// The monitor's configuration document: the exact file it writes, what it reads back from
// documents written by hand or by others, the protected password, and documents that must be
// refused without changing anything.

#include "ConfiguracaoMonitor.h"
#include "ONDSchema.h"
#include "ProtecaoSenha.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using namespace Sentinela;

namespace {

// A file that cannot be opened gives an empty array, so a missing file and an empty one look the
// same to the callers.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate drops the old content, so the file ends up holding exactly these bytes.
void writeAll(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // By default these check macros return from this helper only: a failure is recorded for the
    // running test, but the test that called it goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A monitor document as another program (or a person) might have written it.
QByteArray documento(const QByteArray& agendamento, const QByteArray& campos,
                     const QByteArray& modulo = "Sentinela.dll", const QByteArray& passwd = "segredo")
{
    // The two sections are pasted in as they come, so an empty argument leaves the whole element
    // out. The header declares ISO-8859-1, so letters beyond ASCII must be passed as Latin-1
    // bytes. The namespace differs from the one the program writes.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
           "<Selecao xmlns=\"http://example.com/outro\"><Nome>x</Nome><Origem><Banco><Tipo>Firebird</Tipo>"
           "<Host>h</Host><DataBase>d</DataBase><User>u</User><Passwd>"
         + passwd + "</Passwd><DMS>1</DMS></Banco></Origem><Destino><Modulo>" + modulo + "</Modulo></Destino>"
         + agendamento + campos + "</Selecao>\r\n";
}

// Baseline that the tests alter one or two fields at a time. The interval of 90 lies inside the
// accepted range of 1 to 1200, so it reads back unchanged.
ConfiguracaoMonitor exemplo()
{
    ConfiguracaoMonitor values;
    values.Tipo = QStringLiteral("SQL Server");
    values.Host = QStringLiteral("srv,1433");
    values.DataBase = QStringLiteral("LogOndara");
    values.UserName = QStringLiteral("sa");
    values.Passwd = QStringLiteral("s3nha");
    values.DMS = QStringLiteral("2");
    values.intervalo = 90;
    values.logDetalhado = false;
    return values;
}

// Every file in the key's folder other than the key itself (left-over temporary files).
QStringList strayFiles(const QString& keyPath)
{
    // Hidden files are listed too, because a temporary file whose name starts with a dot would
    // otherwise go unnoticed. A missing key is not reported here; callers check the key itself.
    QStringList names = QDir(QFileInfo(keyPath).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QFileInfo(keyPath).fileName());
    return names;
}

// Child mode of this program (see main): protects one password per thread under the key
// path, all threads starting together once the parent writes a line, and prints one protected
// value per line in thread order; an error is printed as "ERRO <message>".
int protectInChild(const QString& keyPath, int threads)
{
    // The path is set before the wait, so that once the line arrives only the protecting is left
    // to do.
    ProtecaoSenha::defineCaminhoChave(keyPath);
    std::string go;
    std::getline(std::cin, go);
    // One slot per thread, sized before any thread starts: each thread writes only its own
    // element, so no lock is needed and the vector does not move.
    std::vector<QString> results{std::size_t(threads)};
    // The latch opens at exactly this many arrivals; with fewer workers than its count they would
    // all wait for good.
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value because the loop goes on changing it; the rest is shared
        // by reference and must outlive the joins below.
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            // An exception that leaves a thread's function ends the whole process, so the error is
            // turned into text for the parent to read.
            try {
                // Process id and thread number make each password unique: process 4711, thread 2
                // protects "senha 4711 2", which the parent can rebuild and compare.
                results[std::size_t(t)] = ProtecaoSenha::protege(QStringLiteral("senha %1 %2")
                                                                     .arg(QCoreApplication::applicationPid())
                                                                     .arg(t));
            } catch (const ConfiguracaoError& error) {
                results[std::size_t(t)] = QStringLiteral("ERRO ") + error.message();
            }
        });
    }
    // Joining comes before the results are read, and before the locals that the workers hold by
    // reference go away.
    for (std::thread& w : workers)
        w.join();
    // Printed by index and not by finishing order, since the parent matches line t to thread t.
    for (const QString& r : results)
        std::cout << r.toStdString() << '\n';
    std::cout.flush();
    // The exit code is 0 even when a thread failed; that failure travels in its "ERRO" line.
    return 0;
}

}  // namespace

// QTest runs each private slot as a test, except init and cleanup, which wrap every run, and the
// slots ending in _data, which fill the table for the test of the same name. A test with a table
// runs once per row, so each row starts with a new folder and no key.
class TestConfiguracao : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesExactTwoLineFile();
    void everyKindRoundTrips_data();
    void everyKindRoundTrips();
    void roundTripKeepsEveryValue_data();
    void roundTripKeepsEveryValue();
    void intervalo_data();
    void intervalo();
    void detalhe_data();
    void detalhe();
    void documentOfAnotherModuleIsIgnored_data();
    void documentOfAnotherModuleIsIgnored();
    void childrenFoundByNameInAnyOrderAndNamespace();
    void plainPasswordIsReadThenStoredProtected();
    void passwordOfAnotherUserReadsAsPlainText();
    void keyIsPrivateAndCreatedOnFirstUse();
    void keyMadeOnceByThreadsAtTheSameMoment();
    void keyMadeOnceByProcessesAtTheSameMoment();
    void hostileDocumentIsRefused_data();
    void hostileDocumentIsRefused();
    void missingFolderIsNotCreated();
    void failedWriteKeepsOldFile();
    void schemaBinding();
    void camposCollection();

private:
    // Held by pointer so that each run can have a new folder; resetting it deletes the folder and
    // its content.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The monitor document used by the current run. init sets the path, but the file exists only
    // once a test writes it.
    QString m_path;
};

void TestConfiguracao::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // This folder must be made here, because writing a configuration into a missing folder fails.
    // The key's folder is left out on purpose: the first protected password has to create it.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Configuracoes")));
    m_path = m_dir->filePath(QStringLiteral("Configuracoes/ConfigSentinela.monitor"));
    // The key path is shared by the whole process and is used by reading and writing without being
    // passed to them, so it has to be set before either is called.
    ProtecaoSenha::defineCaminhoChave(m_dir->filePath(QStringLiteral("user-a/Sentinela/senha.key")));
}

void TestConfiguracao::cleanup()
{
    // The key path outlives the test object's folder, so it is cleared before the folder it points
    // into is removed.
    ProtecaoSenha::defineCaminhoChave(QString());
    m_dir.reset();
}

void TestConfiguracao::writesExactTwoLineFile()
{
    gravaConfiguracaoMonitor(m_path, exemplo());
    const QByteArray bytes = readAll(m_path);

    // Splitting on LF gives one part more than there are line ends, so the last part is empty only
    // if nothing follows the final CR LF.
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 3);  // two lines, each ended by CR LF
    QVERIFY(lines.last().isEmpty());
    QCOMPARE(lines.at(0), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r"));
    QVERIFY(lines.at(1).endsWith('\r'));
    QCOMPARE(lines.at(1).count('\r'), 1);

    // The password is protected: not in the clear, and different on every write.
    QString second = QString::fromLatin1(lines.at(1).chopped(1));
    // The class [^<] stops at the closing tag, so the match cannot run on into later elements.
    const QRegularExpression passwd(QStringLiteral("<Passwd>([^<]*)</Passwd>"));
    const QString stored = passwd.match(second).captured(1);
    QVERIFY(!stored.isEmpty());
    QVERIFY(!bytes.contains("s3nha"));
    // The protected text cannot be predicted, so it is swapped for an asterisk and the rest of the
    // line can be compared character by character.
    second.replace(passwd, QStringLiteral("<Passwd>*</Passwd>"));

    // This fixes the order of the elements, the constant name and description, and the mapping of
    // values: a false logDetalhado is stored as N, the interval of 90 as plain digits.
    QCOMPARE(second, QString::fromUtf8(
                         "<Selecao xmlns=\"http://www.ondara.com.br/schemas/Selecao\">"
                         "<Nome>ConfigLogmonitor</Nome>"
                         "<Descricao>Configuração de conexão de banco de dados para consulta ao log de "
                         "processamento</Descricao>"
                         "<Origem><Banco><Tipo>SQL Server</Tipo><Host>srv,1433</Host><DataBase>LogOndara</DataBase>"
                         "<User>sa</User><Passwd>*</Passwd><DMS>2</DMS></Banco></Origem>"
                         "<Destino><Modulo>Sentinela.dll</Modulo></Destino>"
                         "<Agendamento><Intervalo>90</Intervalo></Agendamento>"
                         "<Campos><Campo Sequencia=\"1\"><Nome>LOGDETALHADO</Nome><Valor>N</Valor></Campo></Campos>"
                         "</Selecao>"));
    // ISO-8859-1 without a byte-order mark: "ção" is E7 E3 in the file.
    QVERIFY(bytes.startsWith("<?xml"));
    // A hex escape takes in every hex digit that follows it; the letter "o" is not one, so the
    // last escape ends where it should.
    QVERIFY(bytes.contains("Configura\xE7\xE3o"));

    // Same values and same key, yet the stored password must differ, so equal passwords cannot be
    // recognised by comparing two files.
    gravaConfiguracaoMonitor(m_path, exemplo());
    QVERIFY(passwd.match(QString::fromLatin1(readAll(m_path))).captured(1) != stored);
}

// The kinds the connection dialog writes, with the settings each one takes, as stored and read.
void TestConfiguracao::everyKindRoundTrips_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("dataBase");
    // Rows with an empty host take the other branch of the test, where the element is written as
    // <Host/>.
    QTest::newRow("Oracle") << "Oracle" << "" << "ORCL";
    QTest::newRow("SQL Server") << "SQL Server" << "srv,1433" << "LogOndara";
    QTest::newRow("Firebird") << "Firebird" << "" << "srv/3050:/dados/LOG.FDB";
    QTest::newRow("Informix") << "Informix" << "ol_srv" << "log";
    QTest::newRow("SQLite") << "SQLite" << "" << "/dados/log.db";
    QTest::newRow("PostgreSQL") << "PostgreSQL" << "srv:5433" << "log_ondara";
    QTest::newRow("PostgreSQL, IPv6") << "PostgreSQL" << "[::1]:5432" << "log";
}

// Checks both directions: the exact text in the file, then the values read back from it. A mistake
// made the same way in writing and reading would pass the second check but not the first.
void TestConfiguracao::everyKindRoundTrips()
{
    QFETCH(QString, tipo);
    QFETCH(QString, host);
    QFETCH(QString, dataBase);
    ConfiguracaoMonitor values = exemplo();
    values.Tipo = tipo;
    values.Host = host;
    values.DataBase = dataBase;
    gravaConfiguracaoMonitor(m_path, values);
    const QString stored = QString::fromLatin1(readAll(m_path));
    // Giving all values to one arg call replaces the markers in a single pass, so a percent sign
    // inside a value is not taken for a marker.
    const QString banco = QStringLiteral("<Banco><Tipo>%1</Tipo><Host>%2</Host><DataBase>%3</DataBase>")
                              .arg(tipo, host, dataBase);
    const QString bancoSemHost = QStringLiteral("<Banco><Tipo>%1</Tipo><Host/><DataBase>%2</DataBase>").arg(tipo, dataBase);
    QVERIFY2(stored.contains(host.isEmpty() ? bancoSemHost : banco), qPrintable(stored));
    const std::optional<ConfiguracaoMonitor> read = leConfiguracaoMonitor(m_path);
    QVERIFY(read.has_value());
    QCOMPARE(read->Tipo, tipo);
    QCOMPARE(read->Host, host);
    QCOMPARE(read->DataBase, dataBase);
}

void TestConfiguracao::roundTripKeepsEveryValue_data()
{
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("detalhe");
    QTest::newRow("Latin-1 letters") << QString::fromUtf8("açúcar-ã-Ç") << QStringLiteral("srv") << true;
    QTest::newRow("empty password") << QString() << QStringLiteral("srv") << false;
    QTest::newRow("markup and quotes") << QStringLiteral("<a>&\"'") << QStringLiteral("a&b<c>") << true;
    // The euro sign and the emoji have no byte in ISO-8859-1, so they must be stored in some other
    // form and still come back unchanged.
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("€ 😀") << QString::fromUtf8("sérvidor-€") << false;
    // An XML parser turns a raw CR LF in text into a single LF, so line breaks survive only if
    // they are not written raw.
    QTest::newRow("line break in a value") << QStringLiteral("a\r\nb") << QStringLiteral("x\ny") << false;
}

void TestConfiguracao::roundTripKeepsEveryValue()
{
    QFETCH(QString, passwd);
    QFETCH(QString, host);
    QFETCH(bool, detalhe);
    ConfiguracaoMonitor values = exemplo();
    values.Passwd = passwd;
    values.Host = host;
    values.logDetalhado = detalhe;
    values.DataBase = QString::fromUtf8("C:\\Dados\\Ação.fdb");
    gravaConfiguracaoMonitor(m_path, values);
    // Two LF bytes mean the file still has two lines. A host of "x" LF "y" written raw would make
    // it three.
    QCOMPARE(readAll(m_path).count('\n'), 2);

    const std::optional<ConfiguracaoMonitor> read = leConfiguracaoMonitor(m_path);
    QVERIFY(read.has_value());
    QCOMPARE(read->Tipo, values.Tipo);
    QCOMPARE(read->Host, host);
    QCOMPARE(read->DataBase, values.DataBase);
    QCOMPARE(read->UserName, values.UserName);
    QCOMPARE(read->Passwd, passwd);
    QCOMPARE(read->DMS, values.DMS);
    QCOMPARE(read->intervalo, 90);
    // The detail entry is written whether it is on or off, so reading must report it as found in
    // both cases.
    QVERIFY(read->campoDetalheEncontrado);
    QCOMPARE(read->logDetalhado, detalhe);
}

// Rule shown by the rows: a number is brought into the range 1 to 1200, so -5 gives 1 and 5000
// gives 1200, while text that is not a whole number, or no text at all, gives 1.
void TestConfiguracao::intervalo_data()
{
    QTest::addColumn<QByteArray>("agendamento");
    QTest::addColumn<int>("expected");
    QTest::newRow("90") << QByteArray("<Agendamento><Intervalo>90</Intervalo></Agendamento>") << 90;
    QTest::newRow("letters") << QByteArray("<Agendamento><Intervalo>abc</Intervalo></Agendamento>") << 1;
    QTest::newRow("empty") << QByteArray("<Agendamento><Intervalo></Intervalo></Agendamento>") << 1;
    QTest::newRow("missing") << QByteArray() << 1;
    QTest::newRow("0") << QByteArray("<Agendamento><Intervalo>0</Intervalo></Agendamento>") << 1;
    QTest::newRow("-5") << QByteArray("<Agendamento><Intervalo>-5</Intervalo></Agendamento>") << 1;
    QTest::newRow("5000") << QByteArray("<Agendamento><Intervalo>5000</Intervalo></Agendamento>") << 1200;
    QTest::newRow("1200") << QByteArray("<Agendamento><Intervalo>1200</Intervalo></Agendamento>") << 1200;
    // This gives the minimum and not 1200: the text does not fit an integer, so it counts as
    // unreadable and not as a large number.
    QTest::newRow("too big for an integer") << QByteArray("<Agendamento><Intervalo>99999999999</Intervalo></Agendamento>") << 1;
    // A fraction is not rounded or cut to 12; the whole text is rejected and the minimum is used.
    QTest::newRow("12.5") << QByteArray("<Agendamento><Intervalo>12.5</Intervalo></Agendamento>") << 1;
}

void TestConfiguracao::intervalo()
{
    QFETCH(QByteArray, agendamento);
    QFETCH(int, expected);
    // Written by hand and not through the program, so that values the program might not write
    // itself reach the reader.
    writeAll(m_path, documento(agendamento, QByteArray()));
    const auto read = leConfiguracaoMonitor(m_path);
    QVERIFY(read.has_value());
    QCOMPARE(read->intervalo, expected);
}

void TestConfiguracao::detalhe_data()
{
    QTest::addColumn<QByteArray>("campos");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("on");
    auto campo = [](const char* nome, const char* valor) {
        // The left operand has to be a QByteArray: two plain literals and char pointers cannot be
        // joined with +.
        return QByteArray("<Campo Sequencia=\"1\"><Nome>") + nome + "</Nome><Valor>" + valor + "</Valor></Campo>";
    };
    QTest::newRow("S") << "<Campos>" + campo("LOGDETALHADO", "S") + "</Campos>" << true << true;
    QTest::newRow("N") << "<Campos>" + campo("LOGDETALHADO", "N") + "</Campos>" << true << false;
    QTest::newRow("small letters, S") << "<Campos>" + campo("logdetalhado", "S") + "</Campos>" << true << true;
    // The entry's name is compared without regard to case, but its value is not: only a capital S
    // turns the detail on.
    QTest::newRow("value s in a small letter") << "<Campos>" + campo("LOGDETALHADO", "s") + "</Campos>" << true << false;
    QTest::newRow("S then N: the last decides")
        << "<Campos>" + campo("LOGDETALHADO", "S") + campo("LogDetalhado", "N") + "</Campos>" << true << false;
    QTest::newRow("N then S") << "<Campos>" + campo("LOGDETALHADO", "N") + campo("LOGDETALHADO", "S") + "</Campos>"
                              << true << true;
    QTest::newRow("other entry only") << "<Campos>" + campo("OUTRO", "S") + "</Campos>" << false << false;
    QTest::newRow("no Campos") << QByteArray() << false << false;
    // An entry without a value still counts as found, with the detail off, which differs from
    // having no entry.
    QTest::newRow("Valor missing") << QByteArray("<Campos><Campo><Nome>LOGDETALHADO</Nome></Campo></Campos>") << true
                                   << false;
}

void TestConfiguracao::detalhe()
{
    QFETCH(QByteArray, campos);
    QFETCH(bool, found);
    QFETCH(bool, on);
    writeAll(m_path, documento("<Agendamento><Intervalo>10</Intervalo></Agendamento>", campos));
    const auto read = leConfiguracaoMonitor(m_path);
    QVERIFY(read.has_value());
    QCOMPARE(read->campoDetalheEncontrado, found);
    // Without an entry the test makes no claim about logDetalhado; callers must look at
    // campoDetalheEncontrado first.
    if (found)
        QCOMPARE(read->logDetalhado, on);
}

// The module name must match exactly, including case and spaces; none of these rows may be taken
// as the monitor's own document.
void TestConfiguracao::documentOfAnotherModuleIsIgnored_data()
{
    QTest::addColumn<QByteArray>("modulo");
    QTest::newRow("case differs") << QByteArray("sentinela.dll");
    QTest::newRow("SENTINELA.DLL") << QByteArray("SENTINELA.DLL");
    QTest::newRow("trailing space") << QByteArray("Sentinela.dll ");
    QTest::newRow("another module") << QByteArray("Brenta.dll");
    QTest::newRow("empty") << QByteArray();
}

void TestConfiguracao::documentOfAnotherModuleIsIgnored()
{
    QFETCH(QByteArray, modulo);
    writeAll(m_path, documento("<Agendamento><Intervalo>10</Intervalo></Agendamento>", QByteArray(), modulo));
    // A well-formed document for another module gives no value and no exception. Exceptions are
    // kept for documents that cannot be accepted at all, as in hostileDocumentIsRefused.
    QVERIFY(!leConfiguracaoMonitor(m_path).has_value());
}

void TestConfiguracao::childrenFoundByNameInAnyOrderAndNamespace()
{
    // The children stand in reverse order, without a namespace, beside extra ones such as DiasLog.
    // Origem and Destino each have a Tipo of their own, so a search by name through the whole tree
    // could pick the wrong one; only the Tipo inside Banco counts.
    writeAll(m_path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                     "<Selecao><Campos><Campo Sequencia=\"7\"><Valor>S</Valor><Nome>LOGDETALHADO</Nome></Campo>"
                     "</Campos><Agendamento><DiasLog>3</DiasLog><Intervalo>33</Intervalo></Agendamento>"
                     "<Destino><Tipo>M</Tipo><Modulo>Sentinela.dll</Modulo></Destino>"
                     "<Origem><Tipo>SQL</Tipo><Banco><DMS>0</DMS><Passwd>p\xE7</Passwd><User>us</User>"
                     "<DataBase>C:\\a\xE3.fdb</DataBase><Host>hh</Host><Tipo>Informix</Tipo></Banco></Origem>"
                     "</Selecao>\r\n");
    const auto read = leConfiguracaoMonitor(m_path);
    QVERIFY(read.has_value());
    QCOMPARE(read->Tipo, QStringLiteral("Informix"));
    QCOMPARE(read->Host, QStringLiteral("hh"));
    QCOMPARE(read->DataBase, QString::fromUtf8("C:\\aã.fdb"));
    QCOMPARE(read->UserName, QStringLiteral("us"));
    // The password was stored unprotected, so it comes back as typed, decoded from the single
    // Latin-1 byte E7.
    QCOMPARE(read->Passwd, QString::fromUtf8("pç"));
    QCOMPARE(read->DMS, QStringLiteral("0"));
    QCOMPARE(read->intervalo, 33);
    QVERIFY(read->campoDetalheEncontrado);
    QVERIFY(read->logDetalhado);
}

void TestConfiguracao::plainPasswordIsReadThenStoredProtected()
{
    // "abcd" is valid Base64 too, yet no key decrypts it: it stays the typed password.
    for (const QByteArray& plain : {QByteArray("segredo"), QByteArray("abcd"), QByteArray("c2VncmVkbzEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MA==")}) {
        writeAll(m_path, documento("<Agendamento><Intervalo>10</Intervalo></Agendamento>", QByteArray(),
                                   "Sentinela.dll", plain));
        // The first password is read while no key exists; the write below creates one, so the next
        // two are tried against a real key and must still come back as they stand.
        auto read = leConfiguracaoMonitor(m_path);
        QVERIFY(read.has_value());
        QCOMPARE(read->Passwd, QString::fromLatin1(plain));

        // Writing back what was read is how an unprotected password becomes protected; its value
        // must not change on the way.
        gravaConfiguracaoMonitor(m_path, *read);
        const QByteArray rewritten = readAll(m_path);
        QVERIFY(!rewritten.contains("<Passwd>" + plain + "</Passwd>"));
        QCOMPARE(leConfiguracaoMonitor(m_path)->Passwd, QString::fromLatin1(plain));
    }
}

void TestConfiguracao::passwordOfAnotherUserReadsAsPlainText()
{
    ConfiguracaoMonitor values = exemplo();
    values.Passwd = QString::fromUtf8("ação");
    gravaConfiguracaoMonitor(m_path, values);
    const QRegularExpression passwd(QStringLiteral("<Passwd>([^<]*)</Passwd>"));
    // The protected text as it stands in the file, which is what a reader without the right key
    // must get.
    const QString stored = passwd.match(QString::fromLatin1(readAll(m_path))).captured(1);

    // Another user: another key, created by a write of their own.
    ProtecaoSenha::defineCaminhoChave(m_dir->filePath(QStringLiteral("user-b/Sentinela/senha.key")));
    // Written to a second file, so that user-b gets a real key while the first document stays as
    // user-a left it.
    gravaConfiguracaoMonitor(m_dir->filePath(QStringLiteral("Configuracoes/outro.monitor")), values);
    const auto read = leConfiguracaoMonitor(m_path);
    QVERIFY(read.has_value());
    // A wrong key is not an error: the stored text itself is returned as the password.
    QCOMPARE(read->Passwd, stored);

    // A user with no key at all reads it the same way and creates no key by reading.
    const QString noKey = m_dir->filePath(QStringLiteral("user-c/Sentinela/senha.key"));
    ProtecaoSenha::defineCaminhoChave(noKey);
    // Reading must have no side effects: a missing key is treated like a wrong one.
    QCOMPARE(leConfiguracaoMonitor(m_path)->Passwd, stored);
    QVERIFY(!QFile::exists(noKey));

    // Back with the first user's key, the password decrypts again.
    ProtecaoSenha::defineCaminhoChave(m_dir->filePath(QStringLiteral("user-a/Sentinela/senha.key")));
    // Nothing above rewrote the first document or its key, so switching the path back is enough.
    QCOMPARE(leConfiguracaoMonitor(m_path)->Passwd, QString::fromUtf8("ação"));
}

void TestConfiguracao::keyIsPrivateAndCreatedOnFirstUse()
{
    const QString keyPath = ProtecaoSenha::caminhoChave();
    QVERIFY(!QFile::exists(keyPath));
    // This first call creates the folders and the key, none of which exist after init.
    const QString first = ProtecaoSenha::protege(QStringLiteral("x"));
    QVERIFY(QFile::exists(keyPath));
    QCOMPARE(QFileInfo(keyPath).size(), 32);
    // Qt reports the current user's rights next to the owner's, so those bits are masked out. What
    // remains must be exactly read and write for the owner, mode 0600 on Unix.
    QCOMPARE(QFile::permissions(keyPath) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // For the folder only the rights of group and others are checked, and they must have none.
    QCOMPARE(QFile::permissions(QFileInfo(keyPath).absolutePath())
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                    | QFile::ExeOther),
             QFile::Permissions());
    const QByteArray key = readAll(keyPath);
    ProtecaoSenha::protege(QStringLiteral("y"));
    QCOMPARE(readAll(keyPath), key);  // the key is kept, not replaced
    QCOMPARE(ProtecaoSenha::desprotege(first), QStringLiteral("x"));

    // A tampered value does not decrypt: it is taken as it stands.
    QByteArray raw = QByteArray::fromBase64(first.toLatin1());
    // Flipping the lowest bit of the last byte, for example 0x41 to 0x40, keeps the length and the
    // Base64 form valid, so only the check of the content can notice the change.
    raw[raw.size() - 1] = char(raw.at(raw.size() - 1) ^ 1);
    const QString tampered = QString::fromLatin1(raw.toBase64());
    QCOMPARE(ProtecaoSenha::desprotege(tampered), tampered);

    // A damaged key file is not silently replaced.
    writeAll(keyPath, "short");
    // Five bytes are not a 32-byte key. Making a new key here would leave every password stored
    // under the old one unreadable, so protecting fails instead.
    QVERIFY_THROWS_EXCEPTION(ConfiguracaoError, ProtecaoSenha::protege(QStringLiteral("z")));
    // Unprotecting does not throw on a damaged key; it falls back to returning the text as it
    // stands.
    QCOMPARE(ProtecaoSenha::desprotege(first), first);
}

// Threads of one process protecting passwords at the same moment, with no key yet: one key
// is made, and every password protected by any of them decrypts under it.
void TestConfiguracao::keyMadeOnceByThreadsAtTheSameMoment()
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    int failedRounds = 0;
    QString firstFailure;
    for (int round = 0; round < kRounds; ++round) {
        // Each round has a path of its own, so neither the key nor its folders exist and the
        // threads compete to create both.
        const QString keyPath = m_dir->filePath(QStringLiteral("threads/%1/Sentinela/senha.key").arg(round));
        // Set before the threads start, so all of them see the same path.
        ProtecaoSenha::defineCaminhoChave(keyPath);
        std::vector<QString> protegidas{std::size_t(kThreads)};
        std::vector<QString> erros{std::size_t(kThreads)};
        std::latch start(kThreads);
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back([&, t] {
                start.arrive_and_wait();
                // The workers only record what happened; the checking is done after the joins, in
                // the test's own thread.
                try {
                    protegidas[std::size_t(t)] = ProtecaoSenha::protege(QStringLiteral("senha %1").arg(t));
                } catch (const ConfiguracaoError& error) {
                    erros[std::size_t(t)] = error.message();
                }
            });
        }
        for (std::thread& w : workers)
            w.join();
        QString failure;
        for (int t = 0; t < kThreads && failure.isEmpty(); ++t) {
            // The error is looked at first, because a thread that failed has no protected value to
            // compare.
            if (!erros[std::size_t(t)].isEmpty())
                failure = QStringLiteral("thread %1: %2").arg(t).arg(erros[std::size_t(t)]);
            else if (ProtecaoSenha::desprotege(protegidas[std::size_t(t)]) != QStringLiteral("senha %1").arg(t))
                failure = QStringLiteral("thread %1: the password does not decrypt").arg(t);
        }
        if (failure.isEmpty() && !strayFiles(keyPath).isEmpty())
            failure = QStringLiteral("left behind: ") + strayFiles(keyPath).join(u' ');
        // The counter goes up for each failed round, but only the first one, seen while it is
        // still 0, keeps its message.
        if (!failure.isEmpty() && failedRounds++ == 0)
            firstFailure = QStringLiteral("round %1, %2").arg(round).arg(failure);
    }
    QVERIFY2(failedRounds == 0,
             qPrintable(QStringLiteral("%1 of %2 rounds failed; first: %3").arg(failedRounds).arg(kRounds).arg(firstFailure)));
}

// The same across processes: several copies of this program, each with threads of its own,
// released together on a fresh key path.
void TestConfiguracao::keyMadeOnceByProcessesAtTheSameMoment()
{
    constexpr int kProcesses = 6;
    constexpr int kThreads = 3;
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const QString keyPath = m_dir->filePath(QStringLiteral("processes/%1/Sentinela/senha.key").arg(round));
        // A failed check returns from the test at once, so the destructor stops children still
        // running. It also runs at the end of each round, when normally none are left. Its body
        // runs before the vector frees the processes, so they are still valid here.
        struct Children : std::vector<std::unique_ptr<QProcess>> {
            ~Children()
            {
                for (auto& child : *this)
                    if (child->state() != QProcess::NotRunning) {
                        child->kill();
                        // Waiting after the kill makes sure the child is gone before its QProcess
                        // is destroyed.
                        child->waitForFinished(10000);
                    }
            }
        } children;
        std::vector<qint64> pids;
        for (int p = 0; p < kProcesses; ++p) {
            auto child = std::make_unique<QProcess>();
            // Error output goes straight to the test's own, which leaves standard output to the
            // result lines alone.
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The program starts itself again. With its own name these make four arguments, which
            // is what main looks for.
            child->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--protege-em-filho"), keyPath, QString::number(kThreads)});
            QVERIFY2(child->waitForStarted(60000), qPrintable(child->errorString()));
            // Taken while the child is waiting for its line, since the id is no longer available
            // once it has ended. The list keeps the same order as children, so pids[p] belongs to
            // children[p].
            pids.push_back(child->processId());
            children.push_back(std::move(child));
        }
        for (auto& child : children)
            child->write("vai\n");  // all of them are waiting: they start together
        // The parent needs the same path to decrypt. It only unprotects, so it takes no part in
        // creating the key.
        ProtecaoSenha::defineCaminhoChave(keyPath);
        for (std::size_t p = 0; p < children.size(); ++p) {
            QProcess* child = children[p].get();
            QVERIFY2(child->waitForFinished(120000), "a child did not finish");
            QCOMPARE(child->exitCode(), 0);
            // The output ends with a line break; skipping empty parts drops the piece after it,
            // leaving one line per thread.
            const QStringList lines = QString::fromUtf8(child->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), kThreads);
            for (int t = 0; t < kThreads; ++t) {
                // An error line would fail the comparison below as well, but this check shows its
                // message.
                QVERIFY2(!lines.at(t).startsWith(QStringLiteral("ERRO")), qPrintable(lines.at(t)));
                QCOMPARE(ProtecaoSenha::desprotege(lines.at(t)),
                         QStringLiteral("senha %1 %2").arg(pids[p]).arg(t));
            }
        }
        QCOMPARE(QFileInfo(keyPath).size(), 32);
        QCOMPARE(strayFiles(keyPath), QStringList());
    }
}

void TestConfiguracao::hostileDocumentIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    // A valid document cut in half leaves elements open, so the parser meets the end of the data
    // too early.
    const QByteArray good = documento("<Agendamento><Intervalo>10</Intervalo></Agendamento>", QByteArray());
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not XML") << QByteArray("Tipo=Firebird\r\nHost=x\r\n");
    // E7 opens a three-byte sequence in UTF-8, and E3 cannot continue it, so these bytes are
    // invalid under the declared encoding.
    QTest::newRow("declared UTF-8, Latin-1 bytes")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Selecao><Nome>a\xE7\xE3o</Nome>"
                      "<Destino><Modulo>Sentinela.dll</Modulo></Destino></Selecao>\r\n");
    QTest::newRow("unknown encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?>\r\n<Selecao/>\r\n");
    // If the entity were resolved, the content of a local file would end up as the host.
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                      "<!DOCTYPE Selecao [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\r\n"
                      "<Selecao><Origem><Banco><Host>&xxe;</Host></Banco></Origem>"
                      "<Destino><Modulo>Sentinela.dll</Modulo></Destino></Selecao>\r\n");
    QTest::newRow("external DTD")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<!DOCTYPE Selecao SYSTEM \"http://127.0.0.1:1/x.dtd\">\r\n"
                      "<Selecao><Destino><Modulo>Sentinela.dll</Modulo></Destino></Selecao>\r\n");
    // Each entity holds ten of the one before: l1 stands for 10 copies of "lol", l2 for 100, and
    // l9 for a thousand million. The document is small, but expanding it would use up the memory.
    QByteArray laughs = "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Selecao [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;\">")
                      .arg(i)
                      .arg(i - 1)
                      .toLatin1();
    laughs += "]>\r\n<Selecao><Nome>&l9;</Nome><Destino><Modulo>Sentinela.dll</Modulo></Destino></Selecao>\r\n";
    QTest::newRow("billion laughs") << laughs;
    QTest::newRow("undeclared entity")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<Selecao><Nome>&xxe;</Nome>"
                      "<Destino><Modulo>Sentinela.dll</Modulo></Destino></Selecao>\r\n");
    // The module is the right one but the root element is not, and that is an error, unlike a
    // Selecao for another module.
    QTest::newRow("other root")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<Config><Destino><Modulo>Sentinela.dll</Modulo></Destino></Config>\r\n");
}

void TestConfiguracao::hostileDocumentIsRefused()
{
    QFETCH(QByteArray, content);
    writeAll(m_path, content);
    try {
        leConfiguracaoMonitor(m_path);
        // Reached only if no exception was thrown; a document that is merely ignored, giving no
        // value, fails here too.
        QFAIL("the document was accepted");
    } catch (const ConfiguracaoError& error) {
        QVERIFY(!error.message().isEmpty());
        qDebug() << error.message();
    }
    // Refusing must leave the file byte for byte as it was, so that its owner can still look at it
    // or repair it.
    QCOMPARE(readAll(m_path), content);
}

void TestConfiguracao::missingFolderIsNotCreated()
{
    const QString folder = m_dir->filePath(QStringLiteral("SemPasta/Configuracoes"));
    const QString path = folder + QStringLiteral("/ConfigSentinela.monitor");
    QVERIFY_THROWS_EXCEPTION(ConfiguracaoError, gravaConfiguracaoMonitor(path, exemplo()));
    QVERIFY(!QFileInfo::exists(folder));
    // A missing file is an error for the reader and not an empty result, which is kept for another
    // module's document.
    QVERIFY_THROWS_EXCEPTION(ConfiguracaoError, leConfiguracaoMonitor(path));
}

// When the password cannot be protected the write fails before the old file is touched, and
// no temporary file is left behind.
void TestConfiguracao::failedWriteKeepsOldFile()
{
    gravaConfiguracaoMonitor(m_path, exemplo());
    const QByteArray before = readAll(m_path);
    const QString blocker = m_dir->filePath(QStringLiteral("not-a-folder"));
    // An ordinary file stands where the key path needs a folder, so the key cannot be created.
    writeAll(blocker, "x");
    ProtecaoSenha::defineCaminhoChave(blocker + QStringLiteral("/Sentinela/senha.key"));
    ConfiguracaoMonitor changed = exemplo();
    // The new interval makes a write visible: had the file been replaced, it would no longer equal
    // the old bytes.
    changed.intervalo = 5;
    QVERIFY_THROWS_EXCEPTION(ConfiguracaoError, gravaConfiguracaoMonitor(m_path, changed));
    QCOMPARE(readAll(m_path), before);
    QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files), QStringList{"ConfigSentinela.monitor"});
}

void TestConfiguracao::schemaBinding()
{
    TXMLTSelecao selecao = NovaSelecao();
    QCOMPARE(selecao.element().namespaceURI(), QLatin1String(Schema::kTargetNamespace));
    QCOMPARE(selecao.XML(), QStringLiteral("<Selecao xmlns=\"http://www.ondara.com.br/schemas/Selecao\"/>"));
    // Reading an absent child gives an empty text and must not create it; the same XML is expected
    // before and after.
    QVERIFY(selecao.Nome().isEmpty());
    QCOMPARE(selecao.XML(), QStringLiteral("<Selecao xmlns=\"http://www.ondara.com.br/schemas/Selecao\"/>"));

    selecao.setNome(QStringLiteral("a"));
    selecao.setNome(QStringLiteral("b"));
    // Setting a value creates the missing parents on the way. They are added in the order first
    // touched, so Destino comes before Origem in the expected text.
    selecao.Destino().Ftp().setPorta(QStringLiteral("21"));
    selecao.Origem().Result().setMascara(QStringLiteral("m"));
    QCOMPARE(selecao.Nome(), QStringLiteral("b"));
    QCOMPARE(selecao.Destino().Ftp().Porta(), QStringLiteral("21"));
    QCOMPARE(selecao.Origem().Result().Mascara(), QStringLiteral("m"));
    QCOMPARE(selecao.XML(), QStringLiteral("<Selecao xmlns=\"http://www.ondara.com.br/schemas/Selecao\"><Nome>b</Nome>"
                                           "<Destino><Ftp><Porta>21</Porta></Ftp></Destino>"
                                           "<Origem><Result><Mascara>m</Mascara></Result></Origem></Selecao>"));
    const TXMLTSelecao reread = AbreSelecaoDeBytes(selecao.XML().toLatin1());
    QCOMPARE(reread.element().namespaceURI(), QLatin1String(Schema::kTargetNamespace));
    // The accessors are called on a copy, as reread itself is const.
    QCOMPARE(TXMLTSelecao(reread).Destino().Ftp().Porta(), QStringLiteral("21"));
    QCOMPARE(TXMLTSelecao(reread).Destino().element().namespaceURI(), QLatin1String(Schema::kTargetNamespace));
}

void TestConfiguracao::camposCollection()
{
    TXMLTSelecao selecao = NovaSelecao();
    TXMLTCampos campos = selecao.Campos();
    QCOMPARE(campos.Count(), 0);
    // Add appends and returns the new entry, which writes straight into the document.
    campos.Add().setNome(QStringLiteral("B"));
    campos.Insert(0).setNome(QStringLiteral("A"));
    // An index equal to the count is allowed and appends, so the order is now A, B, C.
    TXMLTCampo c = campos.Insert(2);
    c.setNome(QStringLiteral("C"));
    c.setSequencia(QStringLiteral("3"));
    QCOMPARE(campos.Count(), 3);
    QCOMPARE(campos.Campo(0).Nome(), QStringLiteral("A"));
    QCOMPARE(campos.Campo(1).Nome(), QStringLiteral("B"));
    QCOMPARE(campos.Campo(2).Sequencia(), QStringLiteral("3"));
    // Sequencia is stored as an attribute of the entry, while Nome is a child element.
    QCOMPARE(campos.Campo(2).element().attribute(QStringLiteral("Sequencia")), QStringLiteral("3"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, campos.Campo(3));

    campos.Delete(0);
    QCOMPARE(campos.Campo(0).Nome(), QStringLiteral("B"));
    // After the deletion the list is B, C. Remove returns the index the entry had, here 1 for C.
    QCOMPARE(campos.Remove(campos.Campo(1)), 1);
    QCOMPARE(campos.Count(), 1);
    // An entry from another document is not found, which gives -1 and no exception.
    QCOMPARE(campos.Remove(NovaSelecao().Campos().Add()), -1);
    campos.Clear();
    QCOMPARE(campos.Count(), 0);
    // Clearing removes the entries but keeps the empty Campos element itself.
    QVERIFY(selecao.XML().contains(QLatin1String("<Campos/>")));
}

int main(int argc, char** argv)
{
    // The child mode is handled before QTest sees the arguments, as it would try to read them as
    // its own options.
    if (argc == 4 && std::string(argv[1]) == "--protege-em-filho") {
        QCoreApplication app(argc, argv);
        return protectInChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestConfiguracao test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_configuracao.moc"
