// What a host reads as the last error when an export fails: the whole message of whatever was
// thrown, accents included, in Portuguese also where the standard library only names the failure.

#include "DbAccess.h"
#include "HostBoundary.h"
#include "ONDFuncoes.h"

#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>

using namespace Sentinela;

using Thrower = std::function<void()>;
Q_DECLARE_METATYPE(Thrower)

namespace {

QString lastError()
{
    return QString::fromUtf16(Boundary::lastError());
}

}  // namespace

class TestHostBoundary : public QObject {
    Q_OBJECT

private slots:
    void lastErrorIsTheMessageOfWhatWasThrown_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<QString>("expected");

        const QString db = QStringLiteral("Não foi possível gravar: a relação «ITC_LOG_OCORRÊNCIA» não existe");
        QTest::newRow("database error") << Thrower([db] { throw Db::DbError(db, Db::DbError::Kind::LinkLost); }) << db;
        const QString range = QStringLiteral("Número de ocorrência além de 2147483647: nada foi gravado");
        QTest::newRow("number range") << Thrower([range] { throw NumberRangeExhausted(range); }) << range;
        // The operating system's own words, which on a Portuguese Windows carry accents.
        const QString trace = QStringLiteral("Não há espaço disponível no dispositivo");
        QTest::newRow("trace file") << Thrower([trace] { throw TraceFileError(trace); }) << trace;
        const QString own = QStringLiteral("A aplicação Qt do programa hospedeiro não pode mostrar janelas");
        QTest::newRow("library error") << Thrower([own] { throw Error(own); }) << own;
        QTest::newRow("standard exception, UTF-8 text")
            << Thrower([] { throw std::out_of_range("Campo: posição fora da lista"); })
            << QStringLiteral("Campo: posição fora da lista");
        QTest::newRow("out of memory") << Thrower([] { throw std::bad_alloc(); })
                                       << QStringLiteral("Memória insuficiente para concluir a operação.");
        QTest::newRow("not an exception") << Thrower([] { throw 42; })
                                          << QStringLiteral("Erro desconhecido na biblioteca Sentinela");
    }
    void lastErrorIsTheMessageOfWhatWasThrown()
    {
        QFETCH(Thrower, thrower);
        QFETCH(QString, expected);
        const int32_t result = Boundary::guarded(int32_t(-1), [&]() -> int32_t {
            thrower();
            return 7;
        });
        QCOMPARE(result, -1);
        QCOMPARE(lastError(), expected);

        // The next call that works leaves no error behind.
        QCOMPARE(Boundary::guarded(int32_t(-1), [] { return int32_t(7); }), 7);
        QCOMPARE(lastError(), QString());
    }
};

QTEST_APPLESS_MAIN(TestHostBoundary)
#include "test_hostboundary.moc"
