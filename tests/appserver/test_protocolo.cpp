// The wire form against exchanges written from the platform's published REST protocol
// (tests/appserver/trocas/*.http, one form each, with the page it comes from): the client's
// proxy sends exactly each request and reads each answer, and the loopback test server answers
// each request exactly so.

#include "ClientDataSet.h"
#include "ServidorTeste.h"
#include "prxBrenta.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <map>

using namespace Sentinela::DataSnap;
using Sentinela::Db::ClientDataSet;
using Sentinela::Test::PedidoHttp;
using Sentinela::Test::RespostaHttp;
using Sentinela::Test::ServidorTeste;

namespace {

using Cabecalhos = QList<std::pair<QByteArray, QByteArray>>;

struct Troca {
    QString metodo;
    QByteArray tipos;
    QJsonArray entradas;
    std::optional<QString> erro;
    QByteArray verbo;
    QByteArray caminho;
    Cabecalhos cabecalhosPedido;
    QByteArray corpoPedido;
    int status = 0;
    QByteArray linhaStatus;
    Cabecalhos cabecalhosResposta;
    QByteArray corpoResposta;

    QByteArray pedidoHttp() const
    {
        QByteArray bytes = verbo + ' ' + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& [nome, valor] : cabecalhosPedido)
            bytes += nome + ": " + valor + "\r\n";
        if (!corpoPedido.isEmpty())
            bytes += "Content-Length: " + QByteArray::number(corpoPedido.size()) + "\r\n";
        return bytes + "\r\n" + corpoPedido;
    }
    QByteArray respostaHttp() const
    {
        QByteArray bytes = linhaStatus + "\r\n";
        for (const auto& [nome, valor] : cabecalhosResposta)
            bytes += nome + ": " + valor + "\r\n";
        bytes += "Content-Length: " + QByteArray::number(corpoResposta.size()) + "\r\n";
        return bytes + "\r\n" + corpoResposta;
    }
};

struct Arquivo {
    bool soServidor = false;
    bool soCliente = false;
    QList<Troca> trocas;
};

QByteArray cabecalho(const Cabecalhos& cabecalhos, const QByteArray& nome)
{
    for (const auto& [n, valor] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

std::pair<QByteArray, QByteArray> separarCabecalho(const QByteArray& linha)
{
    const qsizetype colon = linha.indexOf(':');
    return {linha.left(colon).trimmed(), linha.mid(colon + 1).trimmed()};
}

QByteArray juntar(const QList<QByteArray>& linhas)
{
    QByteArray corpo = linhas.join('\n');
    while (corpo.endsWith('\n'))
        corpo.chop(1);
    return corpo;
}

// Reads an exchange file: comment lines, then for each exchange its metadata, the request (head,
// blank line, body) and the answer (head, blank line, body).
Arquivo lerArquivo(const QString& caminho)
{
    QFile file(caminho);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("sem o arquivo %s", qPrintable(caminho));
    Arquivo arquivo;
    enum class Parte { Comentario, Metadados, CabecaPedido, CorpoPedido, CabecaResposta, CorpoResposta };
    Parte parte = Parte::Comentario;
    QList<QByteArray> corpo;
    const auto fecharCorpo = [&] {
        if (arquivo.trocas.isEmpty())
            return;
        Troca& troca = arquivo.trocas.last();
        if (parte == Parte::CorpoPedido)
            troca.corpoPedido = juntar(corpo);
        else if (parte == Parte::CorpoResposta)
            troca.corpoResposta = juntar(corpo);
        corpo.clear();
    };
    for (QByteArray linha : file.readAll().split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        if (parte == Parte::Comentario && linha.startsWith('#')) {
            arquivo.soServidor = arquivo.soServidor || linha.contains("Só do servidor");
            arquivo.soCliente = arquivo.soCliente || linha.contains("Só do cliente");
            continue;
        }
        if (linha == "=== troca") {
            fecharCorpo();
            arquivo.trocas.append(Troca{});
            parte = Parte::Metadados;
            continue;
        }
        Troca& troca = arquivo.trocas.last();
        if (linha == "--- pedido") {
            parte = Parte::CabecaPedido;
            continue;
        }
        if (linha == "--- resposta") {
            fecharCorpo();
            parte = Parte::CabecaResposta;
            continue;
        }
        switch (parte) {
        case Parte::Comentario:
            break;
        case Parte::Metadados: {
            const auto [chave, valor] = separarCabecalho(linha);
            if (chave == "metodo")
                troca.metodo = QString::fromUtf8(valor);
            else if (chave == "tipos")
                troca.tipos = valor;
            else if (chave == "entradas")
                troca.entradas = QJsonDocument::fromJson(valor).array();
            else if (chave == "erro")
                troca.erro = QString::fromUtf8(valor);
            break;
        }
        case Parte::CabecaPedido:
            if (linha.isEmpty()) {
                parte = Parte::CorpoPedido;
            } else if (troca.verbo.isEmpty()) {
                const QList<QByteArray> partes = linha.split(' ');
                troca.verbo = partes.value(0);
                troca.caminho = partes.value(1);
            } else {
                troca.cabecalhosPedido.append(separarCabecalho(linha));
            }
            break;
        case Parte::CabecaResposta:
            if (linha.isEmpty()) {
                parte = Parte::CorpoResposta;
            } else if (troca.linhaStatus.isEmpty()) {
                troca.linhaStatus = linha;
                troca.status = linha.split(' ').value(1).toInt();
            } else {
                troca.cabecalhosResposta.append(separarCabecalho(linha));
            }
            break;
        case Parte::CorpoPedido:
        case Parte::CorpoResposta:
            corpo.append(linha);
            break;
        }
    }
    fecharCorpo();
    return arquivo;
}

QStringList arquivos()
{
    return QDir(QStringLiteral(SENTINELA_TROCAS_DIR)).entryList({QStringLiteral("*.http")}, QDir::Files, QDir::Name);
}

QJsonValue json(const QByteArray& bytes)
{
    return QJsonDocument::fromJson('[' + bytes + ']').array().at(0);
}

// What the client does for each exchange file, and what it must read back.
using Acao = std::function<void(TdmConexaoServerClient&)>;

std::map<QString, Acao> acoes()
{
    return {
        {QStringLiteral("01-valores-no-caminho.http"),
         [](TdmConexaoServerClient& proxy) {
             QString banco = QStringLiteral("Ondara São Paulo"), driver = QStringLiteral("Firebird"),
                     dataBase = QStringLiteral("C:\\dados\\ondara.fdb"), espelhado = QStringLiteral("S/N");
             QVERIFY(proxy.ConectaBanco(true, banco, driver, dataBase, espelhado));
             QCOMPARE(QStringList({banco, driver, dataBase, espelhado}),
                      QStringList({"ONDARA", "FIREBIRD", "C:\\dados\\ondara.fdb", "S/N"}));
         }},
        {QStringLiteral("02-texto-vazio.http"),
         [](TdmConexaoServerClient& proxy) {
             QString banco, driver = QStringLiteral("Firebird"), dataBase, espelhado = QStringLiteral("S");
             QVERIFY(!proxy.ConectaBanco(false, banco, driver, dataBase, espelhado));
             QCOMPARE(QStringList({banco, driver, dataBase, espelhado}), QStringList({"", "FIREBIRD", "", "S"}));
         }},
        {QStringLiteral("03-sem-entradas.http"), [](TdmConexaoServerClient& proxy) { QVERIFY(proxy.EmTransacao()); }},
        {QStringLiteral("04-valor-no-corpo.http"),
         [](TdmConexaoServerClient& proxy) {
             TDBXStreamValue owner(QByteArray("\x01\x02\x03\xff", 4));
             QCOMPARE(proxy.AS_GetParams(QStringLiteral("dspAux"), &owner), QVariant(7LL));
             QCOMPARE(owner.bytes(), QByteArray("\xff\x03\x02\x01", 4));
         }},
        {QStringLiteral("05-varios-no-corpo.http"),
         [](TdmConexaoServerClient& proxy) {
             qint32 recsOut = 0;
             TDBXStreamValue paramReader(QByteArray("[]"));
             TDBXStreamValue ownerData;
             const QVariant data = proxy.AS_GetRecords(QStringLiteral("dspAux"), -1, recsOut, 3,
                                                       QStringLiteral("select 1 from RDB$DATABASE"), &paramReader, &ownerData);
             QCOMPARE(recsOut, 1);
             QCOMPARE(paramReader.bytes(), QByteArray("[]"));
             QVERIFY(ownerData.isNull());
             QCOMPARE(data, QVariant(QByteArray(R"({"fields":[],"rows":[]})")));
         }},
        {QStringLiteral("06-resultado.http"),
         [](TdmConexaoServerClient& proxy) {
             QIODevice* stream = nullptr;
             QVERIFY(proxy.MostraMonitor(QStringLiteral("sessão 1"), stream));
             QVERIFY(stream);
             QCOMPARE(stream->readAll(), QByteArray("MZ\x00\xff", 4));
             delete stream;  // no instance ownership: the caller's
         }},
        {QStringLiteral("07-erro.http"),
         [](TdmConexaoServerClient& proxy) {
             try {
                 proxy.ExecutaDML(QStringLiteral("delete from PEDIDO where NUMERO = 'A-1'"), false);
                 QFAIL("no error");
             } catch (const ServerMethodError& error) {
                 QCOMPARE(error.message(), QStringLiteral("Tabela \"PEDIDO\" não existe"));
             }
         }},
        {QStringLiteral("08-sessao.http"),
         [](TdmConexaoServerClient& proxy) {
             QVERIFY(!proxy.EmTransacao());
             QVERIFY(proxy.EmTransacao());
         }},
        {QStringLiteral("12-sessao-encerrada.http"),
         [](TdmConexaoServerClient& proxy) {
             QVERIFY(!proxy.EmTransacao());
             QVERIFY(proxy.EmTransacao());  // refused for the session, sent once more
         }},
        {QStringLiteral("13-fluxo-bruto.http"),
         [](TdmConexaoServerClient& proxy) {
             QIODevice* stream = nullptr;
             QVERIFY(proxy.MostraMonitor(QStringLiteral("sessão 1"), stream));
             const std::unique_ptr<QIODevice> owned(stream);  // no instance ownership: the caller's
             QVERIFY(owned);
             QCOMPARE(owned->readAll(), QByteArray("MZ relat\xc3\xb3rio do monitor"));
         }},
        {QStringLiteral("09-objeto.http"),
         [](TdmConexaoServerClient& proxy) {
             QObject dataSet;
             dataSet.setObjectName(QStringLiteral("sdsPedido"));
             dataSet.setProperty("Tabela", QStringLiteral("PEDIDO"));
             QObject* object = &dataSet;
             QVERIFY(proxy.ExecutaDMLParam(object));
             const std::unique_ptr<QObject> back(object);  // no instance ownership: the caller's
             QVERIFY(back.get() != &dataSet);
             QCOMPARE(back->objectName(), QStringLiteral("sdsPedido"));
             QCOMPARE(back->property("Linhas"), QVariant(3LL));
         }},
        {QStringLiteral("10-conjunto-de-dados.http"),
         [](TdmConexaoServerClient& proxy) {
             ClientDataSet dataSet;
             dataSet.addFieldDef(QStringLiteral("PROCESSO"), QMetaType::LongLong);
             dataSet.addFieldDef(QStringLiteral("DESCRICAO"), QMetaType::QString, 255);
             dataSet.createDataSet();
             for (const auto& [processo, descricao] : {std::pair{57LL, "Importação"}, std::pair{58LL, "Exportação"}}) {
                 dataSet.append();
                 dataSet.setFieldValue(0, processo);
                 dataSet.setFieldValue(1, QString::fromUtf8(descricao));
                 dataSet.post();
             }
             proxy.sdsPadraoBeforeOpen(&dataSet);
         }},
    };
}

}  // namespace

class TestProtocolo : public QObject {
    Q_OBJECT

private slots:
    void todasAsTrocasTemAcao()
    {
        const auto known = acoes();
        QVERIFY(!arquivos().isEmpty());
        for (const QString& nome : arquivos()) {
            const Arquivo arquivo = lerArquivo(QDir(QStringLiteral(SENTINELA_TROCAS_DIR)).filePath(nome));
            QVERIFY2(!arquivo.trocas.isEmpty(), qPrintable(nome));
            QVERIFY2(arquivo.soServidor || known.count(nome), qPrintable(nome));
        }
    }

    void servidor_data()
    {
        QTest::addColumn<QString>("nome");
        for (const QString& nome : arquivos())
            if (!lerArquivo(QDir(QStringLiteral(SENTINELA_TROCAS_DIR)).filePath(nome)).soCliente)
                QTest::newRow(qPrintable(nome)) << nome;
    }
    // The loopback server answers each request of the exchanges exactly as written.
    void servidor()
    {
        QFETCH(QString, nome);
        const Arquivo arquivo = lerArquivo(QDir(QStringLiteral(SENTINELA_TROCAS_DIR)).filePath(nome));
        for (const Troca& troca : arquivo.trocas) {
            ServidorTeste server;
            const QByteArray pragma = cabecalho(troca.cabecalhosResposta, "Pragma");
            if (pragma.startsWith("dssession="))
                server.sessao(pragma.mid(10, pragma.indexOf(',') - 10));
            const QJsonValue esperado = json(troca.corpoResposta);
            QJsonArray recebido;
            server.metodo(troca.metodo, troca.tipos, [&](const QJsonArray& entradas) {
                recebido = entradas;
                if (troca.erro)
                    throw std::runtime_error(troca.erro->toStdString());
                return esperado.toObject().value(QLatin1String("result")).toArray();
            });
            const QByteArray resposta = server.responder(troca.pedidoHttp());
            QCOMPARE(server.pedidos().size(), 1);
            QCOMPARE(server.pedidos().last().classeMetodo, troca.metodo);
            QCOMPARE(recebido, troca.entradas);
            const qsizetype fim = resposta.indexOf("\r\n\r\n");
            QVERIFY(fim > 0);
            const QList<QByteArray> cabeca = resposta.left(fim).split('\n');
            QCOMPARE(cabeca.value(0).split(' ').value(1).toInt(), troca.status);
            Cabecalhos cabecalhos;
            for (qsizetype i = 1; i < cabeca.size(); ++i)
                cabecalhos.append(separarCabecalho(cabeca.at(i)));
            QCOMPARE(cabecalho(cabecalhos, "Pragma"), pragma);
            QCOMPARE(json(resposta.mid(fim + 4)), esperado);
        }
    }

    void cliente_data()
    {
        QTest::addColumn<QString>("nome");
        for (const QString& nome : arquivos())
            if (!lerArquivo(QDir(QStringLiteral(SENTINELA_TROCAS_DIR)).filePath(nome)).soServidor)
                QTest::newRow(qPrintable(nome)) << nome;
    }
    // The client sends each request of the exchanges exactly as written and reads each answer.
    void cliente()
    {
        QFETCH(QString, nome);
        const Arquivo arquivo = lerArquivo(QDir(QStringLiteral(SENTINELA_TROCAS_DIR)).filePath(nome));
        ServidorTeste server;
        QVERIFY(server.iniciar());
        qsizetype proxima = 0;
        server.bruto([&](const PedidoHttp&) {
            const Troca& troca = arquivo.trocas.at(qMin(proxima++, arquivo.trocas.size() - 1));
            RespostaHttp resposta = RespostaHttp::bruta(troca.respostaHttp());
            return resposta;
        });
        ConnectionSettings settings;
        settings.port = server.porta();
        settings.timeoutMs = 10000;
        TDBXConnection connection(settings);
        TdmConexaoServerClient proxy(&connection, false);
        acoes().at(nome)(proxy);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(server.pedidos().size(), arquivo.trocas.size());
        for (qsizetype i = 0; i < arquivo.trocas.size(); ++i) {
            const Troca& troca = arquivo.trocas.at(i);
            const PedidoHttp& pedido = server.pedidos().at(i);
            QCOMPARE(pedido.verb, troca.verbo);
            QCOMPARE(pedido.path, troca.caminho);
            for (const auto& [nomeCabecalho, valor] : troca.cabecalhosPedido)
                QCOMPARE(pedido.headers.value(nomeCabecalho.toLower()), valor);
            QCOMPARE(pedido.headers.value("pragma"), cabecalho(troca.cabecalhosPedido, "Pragma"));
            if (troca.corpoPedido.isEmpty())
                QCOMPARE(pedido.body, QByteArray());
            else
                QCOMPARE(json(pedido.body), json(troca.corpoPedido));
        }
    }
};

QTEST_GUILESS_MAIN(TestProtocolo)
#include "test_protocolo.moc"
