// The search window in the "DATASNAP" technology over the HTTP link: its lists and its search
// go to the loopback application server's provider dspAux and find the same rows as the same
// window on the direct connection.

#include "LogFixture.h"
#include "PesquisaLog.h"
#include "Provider.h"
#include "RemoteServerHttp.h"
#include "ServidorTeste.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;
using namespace Sentinela::DataSnap;
using namespace SearchTest;

namespace {

// The bytes of a stream as it travels: the array of their values.
QByteArray deFluxo(const QJsonValue& json)
{
    QByteArray bytes;
    for (const QJsonValue& value : json.toArray())
        bytes.append(char(value.toInt()));
    return bytes;
}

QStringList linhas(const Db::ClientDataSet& cds)
{
    QStringList rows;
    for (int row = 0; row < cds.recordCount(); ++row) {
        QStringList cells;
        for (int field = 0; field < cds.fieldCount(); ++field)
            cells << Db::displayText(cds.value(row, field));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

class TestPesquisaDatasnap : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    LogDb m_log;

    struct Resultado {
        QStringList modulos;
        QStringList linhas;
    };

    Resultado pesquisar(const QString& tecnologia, Db::RemoteServer* servidor)
    {
        auto dm = std::make_unique<TdmSentinela>();
        setDmSentinela(dm.get());
        Resultado r;
        {
            TfrmPesquisaLog w;
            w.SetMensageiro([](QMessageBox::Icon, const QString& t) { qWarning() << "mensagem:" << t; });
            w.sPbTecnologia = tecnologia;
            w.rPbRemoteServer = servidor;
            QSqlDatabase db = m_log.db();
            w.AtribuiConexao(&db);
            w.show();
            r.modulos = itens(w.cbbModulos);
            w.btnBusca->click();
            r.linhas = linhas(*w.cdsLog());
        }
        setDmSentinela(nullptr);
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(Test::openSqlite(m_dir.filePath(QStringLiteral("log.db")), QStringLiteral("pesquisa")).isOpen());
        m_log.connection = QStringLiteral("pesquisa");
        m_log.run(1, QStringLiteral("A.DLL"), QStringLiteral("Importação"), as(8, 0), QStringLiteral("C"), QStringLiteral("cfg1"));
        m_log.occurrence(1, 1, QStringLiteral("N"), QStringLiteral("Iniciando processamento"));
        m_log.occurrence(1, 2, QStringLiteral("S"), QStringLiteral("Executando SQL"), QStringLiteral("S"));
        m_log.sqlPiece(1, 2, 0, QStringLiteral("select 1 from dual"));
        m_log.occurrence(1, 3, QStringLiteral("E"), QStringLiteral("Falha ao gravar 'PK'"));
        m_log.run(2, QStringLiteral("CENTRAL.EXE"), QStringLiteral("Pedidos"), as(10, 0), QStringLiteral("E"), QStringLiteral("cfg2"));
        m_log.occurrence(2, 1, QStringLiteral("X"), QStringLiteral("XML Envio"), QStringLiteral("S"));
        m_log.xml(2, 1, QStringLiteral("<a>ç</a>"));
    }
    void cleanupTestCase() { Test::dropConnection(QStringLiteral("pesquisa")); }

    void mesmoResultado()
    {
        const Resultado direto = pesquisar(QStringLiteral("DIRETO"), nullptr);
        QVERIFY(direto.linhas.size() > 0);

        Test::ServidorTeste server;
        QVERIFY(server.iniciar());
        Db::SqlDataSet sdsAux(m_log.db());
        Db::DataSetProvider dspAux(QStringLiteral("dspAux"));
        dspAux.setDataSet(&sdsAux);
        QStringList provedores;
        server.metodo(QStringLiteral("TdmConexaoServer.AS_GetRecords"), "TIITJJ", [&](const QJsonArray& p) {
            provedores << p.at(0).toString();
            QList<Db::CommandParam> params;
            if (!p.at(4).isNull())
                params = paramsFromBytes(deFluxo(p.at(4)));
            const QByteArray packet = dataPacketToBytes(dspAux.fetch(p.at(3).toString(), params));
            return QJsonArray{0, QJsonValue::Null, QJsonValue::Null, QJsonObject{{"bytes", QString::fromLatin1(packet.toBase64())}}};
        });
        ConnectionSettings s;
        s.port = server.porta();
        TDBXConnection connection(s);
        TCustomRemoteServer remote(connection);

        const Resultado remoto = pesquisar(QStringLiteral("DATASNAP"), &remote);
        QVERIFY(!provedores.isEmpty());
        QCOMPARE(provedores.count(QStringLiteral("dspAux")), provedores.size());
        QCOMPARE(remoto.modulos, direto.modulos);
        QCOMPARE(remoto.linhas, direto.linhas);
    }
};

QTEST_MAIN(TestPesquisaDatasnap)
#include "test_pesquisa_datasnap.moc"
