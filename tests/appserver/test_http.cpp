// The framing of HTTP/1.1 answers as the bytes come from a socket: in one piece, a byte at a
// time, and cut at every place in two. Whatever the cuts, the answer is read the same: whole,
// incomplete, malformed or too large, at the same point.

#include "HttpResponseParser.h"

#include <QTest>

using Sentinela::DataSnap::HttpResponseParser;
using State = HttpResponseParser::State;
Q_DECLARE_METATYPE(HttpResponseParser::State)

namespace {

struct Lido {
    State state;
    int status;
    QByteArray body;
    QString failure;
};

// Feeds the pieces, then the server's close when asked.
Lido ler(const QList<QByteArray>& pieces, bool closes, qint64 maxBody)
{
    HttpResponseParser parser(maxBody);
    for (const QByteArray& piece : pieces)
        parser.feed(piece);
    if (closes)
        parser.finishAtClose();
    return {parser.state(), parser.status(), parser.body(), parser.failure()};
}

}  // namespace

class TestHttp : public QObject {
    Q_OBJECT

private slots:
    void cortes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closes");  // the server closes after the bytes
        QTest::addColumn<qint64>("maxBody");
        QTest::addColumn<State>("state");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        const qint64 big = 1 << 20;
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("Content-Length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde") << false << big
                                        << State::Complete << QByteArray("abcde") << "";
        QTest::newRow("bytes after the answer are not body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabHTTP/1.1 500 X\r\n\r\n") << true << big
            << State::Complete << QByteArray("ab") << "";
        QTest::newRow("Content-Length, cut off") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabcde") << true << big
                                                 << State::Incomplete << QByteArray("abcde") << "5 de 9 bytes";
        QTest::newRow("chunked") << chunked + "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n" << false << big << State::Complete
                                 << QByteArray("abcde") << "";
        QTest::newRow("chunked with trailers") << chunked + "3\r\nabc\r\n0\r\nA: 1\r\nB: 2\r\n\r\n" << false << big
                                                          << State::Complete << QByteArray("abc") << "";
        QTest::newRow("chunked, closed after a chunk") << chunked + "3\r\nabc\r\n" << true << big << State::Incomplete
                                                       << QByteArray("abc") << "antes do último bloco";
        QTest::newRow("chunked, closed inside a chunk") << chunked + "3\r\nab" << true << big << State::Incomplete
                                                        << QByteArray("ab") << "antes do último bloco";
        QTest::newRow("chunked, closed before the last blank line") << chunked + "3\r\nabc\r\n0\r\nA: 1\r\n" << true << big
                                                                    << State::Incomplete << QByteArray("abc") << "em blocos";
        QTest::newRow("chunk data followed by a CR alone") << chunked + "3\r\nabc\rX" << true << big << State::Malformed
                                                           << QByteArray("abc") << "maior que o tamanho anunciado";
        QTest::newRow("chunk size in hexadecimal, not decimal")
            << chunked + "10\r\n0123456789abcdef\r\n0\r\n\r\n" << false << big << State::Complete
            << QByteArray("0123456789abcdef") << "";
        QTest::newRow("a chunk size with a sign") << chunked + "+3\r\nabc\r\n0\r\n\r\n" << false << big << State::Malformed
                                                  << QByteArray() << "tamanho de bloco inválido";
        QTest::newRow("close-delimited") << QByteArray("HTTP/1.1 200 OK\r\n\r\nabcde") << true << big << State::Complete
                                         << QByteArray("abcde") << "";
        QTest::newRow("close-delimited, still open") << QByteArray("HTTP/1.1 200 OK\r\n\r\nabcde") << false << big << State::Reading
                                                     << QByteArray("abcde") << "";
        // Both framings at once may be an attempt to split the answer: it is refused.
        QTest::newRow("Content-Length and chunked") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                                  "3\r\nabc\r\n0\r\n\r\n")
                                                    << false << big << State::Malformed << QByteArray()
                                                    << "Content-Length e Transfer-Encoding";
        QTest::newRow("204 has no body") << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n") << false << big
                                         << State::Complete << QByteArray() << "";
        QTest::newRow("two interim answers") << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                                                           "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz")
                                             << false << big << State::Complete << QByteArray("z") << "";
        QTest::newRow("switching protocols") << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n") << false << big
                                             << State::Malformed << QByteArray() << "101";
        QTest::newRow("closed without a byte") << QByteArray() << true << big << State::Incomplete << QByteArray() << "sem resposta";
        QTest::newRow("HTTP/2 status line") << QByteArray("HTTP/2 200\r\n\r\n") << false << big << State::Malformed << QByteArray()
                                            << "HTTP/1.x";
        QTest::newRow("a field without a colon") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\nabcde") << false << big
                                                 << State::Malformed << QByteArray() << "linha de cabeçalho inválida";
        QTest::newRow("a length over 18 digits")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000000000\r\n\r\n") << false << big << State::Malformed
            << QByteArray() << "Content-Length inválido";
        QTest::newRow("the same length twice") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\n\r\nab") << false << big
                                               << State::Complete << QByteArray("ab") << "";
        // The limits: a body declared, announced or streamed beyond its limit, and endless heads.
        QTest::newRow("declared over the limit") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n") << false << qint64(10)
                                                 << State::TooLarge << QByteArray() << "anunciou 11 bytes";
        QTest::newRow("declared at the limit") << "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + QByteArray(10, 'x') << false
                                               << qint64(10) << State::Complete << QByteArray(10, 'x') << "";
        QTest::newRow("chunks adding up over the limit") << chunked + "6\r\nabcdef\r\n5\r\n" << false << qint64(10) << State::TooLarge
                                                         << QByteArray("abcdef") << "mais bytes do que cabem";
        QTest::newRow("streamed over the limit") << "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(11, 'x') << false << qint64(10)
                                                 << State::TooLarge << QByteArray() << "passou de 10 bytes";
        QTest::newRow("endless trailers") << chunked + "0\r\n" + QByteArray(70000, 't') << false << big << State::Malformed
                                          << QByteArray() << "campos finais";
        QTest::newRow("endless chunk extension") << chunked + "1;" + QByteArray(5000, 'e') << false << big << State::Malformed
                                                 << QByteArray() << "linha de tamanho de bloco longa demais";
        QByteArray fields = "HTTP/1.1 200 OK\r\n";
        while (fields.size() < 70000)
            fields += "X-Campo: valor\r\n";
        QTest::newRow("too many fields") << fields << false << big << State::Malformed << QByteArray() << "passa de 65536 bytes";
    }
    void cortes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closes);
        QFETCH(qint64, maxBody);
        QFETCH(State, state);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);

        // A refused body is whatever had come when it was refused: only a read one counts.
        const bool bodyRead = state == State::Complete || state == State::Incomplete || state == State::Reading;
        const Lido whole = ler({answer}, closes, maxBody);
        QCOMPARE(whole.state, state);
        QVERIFY2(whole.failure.contains(failure), qPrintable(whole.failure));
        if (bodyRead)
            QCOMPARE(whole.body, body);
        const auto same = [&](const Lido& other) {
            QCOMPARE(other.state, whole.state);
            QCOMPARE(other.status, whole.status);
            QCOMPARE(other.failure, whole.failure);
            if (bodyRead)
                QCOMPARE(other.body, whole.body);
        };

        QList<QByteArray> bytes;
        for (const char c : answer)
            bytes.append(QByteArray(1, c));
        same(ler(bytes, closes, maxBody));
        if (QTest::currentTestFailed() || answer.size() > 1000)
            return;  // the long rows check their limits whole and a byte at a time
        for (qsizetype cut = 1; cut < answer.size() && !QTest::currentTestFailed(); ++cut)
            same(ler({answer.left(cut), answer.mid(cut)}, closes, maxBody));
    }

    // Whether the connection can carry the next request after the answer.
    void conexaoReutilizavel_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("reusable");
        QTest::newRow("HTTP/1.1 with a length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx") << true;
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n") << true;
        QTest::newRow("Connection: close") << QByteArray("HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 1\r\n\r\nx")
                                           << false;
        QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx") << false;
        QTest::newRow("bytes after the answer") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nxy") << false;
        QTest::newRow("not whole") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nx") << false;
        QTest::newRow("ended by the close") << QByteArray("HTTP/1.1 200 OK\r\n\r\nx") << false;
    }
    void conexaoReutilizavel()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, reusable);
        HttpResponseParser parser(1024);
        if (parser.feed(answer) == State::Reading)
            parser.finishAtClose();
        QCOMPARE(parser.connectionReusable(), reusable);
    }

    // The fields of the final answer, repeated ones joined; those of interim answers dropped.
    void campos()
    {
        HttpResponseParser parser(1024);
        parser.feed("HTTP/1.1 100 Continue\r\nX-Interino: 1\r\n\r\n"
                    "HTTP/1.1 401 N\xc3\xa3o autorizado\r\nPragma: dssession=1\r\ncontent-type:  text/html \r\n"
                    "PRAGMA: no-cache\r\nX-Dobrado: a\r\n\tb\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(parser.state(), State::Complete);
        QCOMPARE(parser.status(), 401);
        QCOMPARE(parser.reason(), QByteArray("N\xc3\xa3o autorizado"));
        QCOMPARE(parser.header("pragma"), QByteArray("dssession=1, no-cache"));
        QCOMPARE(parser.header("Content-Type"), QByteArray("text/html"));
        QCOMPARE(parser.header("X-Dobrado"), QByteArray("a b"));
        QVERIFY(!parser.hasHeader("X-Interino"));
    }
};

QTEST_APPLESS_MAIN(TestHttp)
#include "test_http.moc"
