#include "udmSentinela.h"

#include "Error.h"
#include "TesteConexao.h"
#include "Textos.h"

#include <QPointer>
#include <QThread>


namespace Sentinela {

namespace {

TdmSentinela* g_dmSentinela = nullptr;

void avisoPadrao(const QString& texto)
{
    qWarning("%s", qUtf8Printable(texto));
}

}  // namespace

TdmSentinela* dmSentinela() noexcept
{
    return g_dmSentinela;
}

void setDmSentinela(TdmSentinela* dataModule) noexcept
{
    g_dmSentinela = dataModule;
}

// The worker's side of the refresh: its own connection and reader, on the worker thread.
class TdmSentinela::Trabalho {
public:
    struct Conexao {
        QString tipo, host, dataBase, userName, passwd;
        quint64 geracao = 0;
        bool operator==(const Conexao&) const = default;
    };

    MudancasMonitor atualiza(const Conexao& conexao, const TParConsulta& par, const QDateTime& agora, bool reiniciar)
    {
        if (!m_leitor || !(conexao == m_conexao)) {
            encerra();
            auto bd = std::make_unique<TBD>();
            bd->setTipo(conexao.tipo);
            bd->setHost(conexao.host);
            bd->setDataBase(conexao.dataBase);
            bd->setUserName(conexao.userName);
            bd->setPasswd(conexao.passwd);
            if (!bd->Abrir())
                throw Db::DbError(bd->MensagemErro());
            m_bd = std::move(bd);
            m_conexao = conexao;
            m_leitor = std::make_unique<AtualizacaoMonitor>(m_bd->database(),
                                                            MaiusculasAscii(conexao.tipo) == QLatin1String("FIREBIRD"));
        }
        if (reiniciar)
            m_leitor->reinicia();
        return m_leitor->atualiza(par, agora);
    }
    // The reader goes before its connection.
    void encerra() noexcept
    {
        m_leitor.reset();
        m_bd.reset();
    }

private:
    Conexao m_conexao;
    std::unique_ptr<TBD> m_bd;
    std::unique_ptr<AtualizacaoMonitor> m_leitor;
};

TdmSentinela::TdmSentinela(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmSentinela"));
    DataModuleCreate();
}

TdmSentinela::~TdmSentinela()
{
    DataModuleDestroy();
}

void TdmSentinela::DataModuleCreate()
{
    FConexaoDB = std::make_unique<TBD>();
    FsdsLog = std::make_unique<Db::SqlDataSet>(QSqlDatabase());
    FsdsAux = std::make_unique<Db::SqlDataSet>(QSqlDatabase());
    FdspAux = new Db::DataSetProvider(QStringLiteral("dspAux"), this);
    FdspAux->setDataSet(FsdsAux.get());
    FdspAux->setAllowCommandText(true);
    FcdsAux = new Db::ClientDataSet(this);
    FcdsAux->setObjectName(QStringLiteral("cdsAux"));
    FcdsAux->setProviderName(QStringLiteral("dspAux"));
    FcdsLogFinal = new Db::ClientDataSet(this);
    FcdsLogFinal->setObjectName(QStringLiteral("cdsLogFinal"));
    FAviso = avisoPadrao;
    FRelogio = [] { return QDateTime::currentDateTime(); };
}

void TdmSentinela::DataModuleDestroy() noexcept
{
    // The worker ends first: a refresh under way finishes, its connection closes on its thread.
    if (FThread) {
        QMetaObject::invokeMethod(FNoThread, [trabalho = FTrabalho] { trabalho->encerra(); }, Qt::BlockingQueuedConnection);
        FThread->quit();
        FThread->wait();
        delete FNoThread;
        FNoThread = nullptr;
        FThread.reset();
        FTrabalho.reset();
    }
    // The datasets let go of their connection before the connection goes.
    FdspAux->setDataSet(nullptr);
    FcdsAux->close();
    FAtualizacao.reset();
    FsdsLog->close();
    FsdsAux->close();
    FsdsLog.reset();
    FBanco = QSqlDatabase();
    FsdsAux.reset();
    FConexaoDB.reset();
    if (g_dmSentinela == this)
        g_dmSentinela = nullptr;
}

void TdmSentinela::AtribuiConexao(const QSqlDatabase& db)
{
    FAtualizacao.reset();
    FBanco = db;
    FsdsLog = std::make_unique<Db::SqlDataSet>(db);
    FsdsAux = std::make_unique<Db::SqlDataSet>(db);
    FdspAux->setDataSet(FsdsAux.get());
    FLigadoAConexaoDB = false;
    FNomeConexaoLeitura = db.connectionName();
}

void TdmSentinela::AbreBanco() noexcept
{
    try {
        // Opening may replace ConexaoDB's connection object; datasets bound to the old one
        // let go of it first.
        if (FLigadoAConexaoDB) {
            FdspAux->setDataSet(nullptr);
            FAtualizacao.reset();
            FsdsLog.reset();
            FsdsAux.reset();
        }
        // Only a log is opened: an SQLite path that names no file is not opened (that would
        // create an empty one), and a database without the log's tables is let go of. Either
        // way the connection is left unconfigured, so that no dataset opens the database of
        // before again under the new settings.
        QString motivo;
        try {
            ExigeArquivoSQLite(FConexaoDB->Tipo(), FConexaoDB->DataBase());
        } catch (const std::exception& e) {
            motivo = errorMessage(e);
        }
        bool aberto = motivo.isEmpty() && FConexaoDB->Abrir();
        if (motivo.isEmpty() && !aberto)
            motivo = FConexaoDB->MensagemErro();
        if (aberto) {
            try {
                const QStringList faltam = TabelasDoLogQueFaltam(FConexaoDB->database());
                if (!faltam.isEmpty())
                    motivo = TextoTabelasQueFaltam(faltam);
            } catch (const std::exception& e) {
                motivo = errorMessage(e);
            }
            aberto = motivo.isEmpty();
        }
        if (!aberto && motivo.isEmpty())
            motivo = FConexaoDB->MensagemErro();
        if (!aberto && FConexaoDB->Conectado())
            FConexaoDB->Fechar();
        if (!aberto)
            FConexaoDB->setConexao(nullptr);
        ++FGeracao;
        if (aberto || FLigadoAConexaoDB || !FsdsLog) {
            AtribuiConexao(FConexaoDB->database());
            FLigadoAConexaoDB = true;
        }
        if (!aberto)
            FAviso(tr("Erro ao tentar realizar conexão com o Banco de Dados!") + QStringLiteral("\r\n") + motivo);
    } catch (const std::exception& e) {
        qWarning("AbreBanco: %s", qUtf8Printable(errorMessage(e)));
    } catch (...) {
        qWarning("AbreBanco: erro desconhecido");
    }
}

QStringList TdmSentinela::ModulosDoLog()
{
    return ValoresDoCampo(*FsdsAux, ComandoModulosDoLog(), QStringLiteral("MODULO"));
}

QStringList TdmSentinela::ProcessosDoLog(const QString& modulos)
{
    return ValoresDoCampo(*FsdsAux, ComandoProcessosDoLog(modulos), QStringLiteral("DESCRICAO"));
}

QStringList TdmSentinela::ConfiguracoesDoLog(const QString& modulos, const QString& processos)
{
    return ValoresDoCampo(*FsdsAux, ComandoConfiguracoesDoLog(modulos, processos), QStringLiteral("CONFIGURACAO"));
}

void TdmSentinela::BuscaLogDia(const TParConsulta& par)
{
    const bool firebird = MaiusculasAscii(FConexaoDB->Tipo()) == QLatin1String("FIREBIRD");
    PreencheLogDia(*FsdsLog, *FcdsLogFinal, par, firebird, FRelogio);
    FLinhasLidas = FcdsLogFinal->recordCount();
}

bool TdmSentinela::IniciaAtualizacao(const TParConsulta& par)
{
    if (FEmAndamento)
        return false;
    if (!FBanco.isOpen()) {
        // The datasets have lost their connection (AtribuiConexao): no refresh reads the log
        // until they have one again.
        FEmAndamento = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FEmAndamento = false;
                FReiniciar = true;
                emit AtualizacaoPronta(tr("O monitor não tem conexão com o banco de dados."));
            },
            Qt::QueuedConnection);
        return true;
    }
    if (!FThread) {
        FThread = std::make_unique<QThread>();
        FThread->setObjectName(QStringLiteral("monitor"));
        FNoThread = new QObject;
        FNoThread->moveToThread(FThread.get());
        FTrabalho = std::make_shared<Trabalho>();
        FThread->start();
    }
    Trabalho::Conexao conexao{FConexaoDB->Tipo(), FConexaoDB->Host(), FConexaoDB->DataBase(), FConexaoDB->UserName(),
                              FConexaoDB->Passwd(), FGeracao};
    const bool reiniciar = FReiniciar || !FcdsLogFinal->active() || FcdsLogFinal->indexName() != QLatin1String("TOTIDX");
    FReiniciar = false;
    FChegou.reset();
    FEmAndamento = true;
    QMetaObject::invokeMethod(
        FNoThread,
        [trabalho = FTrabalho, conexao = std::move(conexao), par, agora = FRelogio(), reiniciar, dm = QPointer<TdmSentinela>(this)] {
            std::optional<MudancasMonitor> mudancas;
            QString erro;
            try {
                mudancas = trabalho->atualiza(conexao, par, agora, reiniciar);
            } catch (const std::exception& e) {
                erro = errorMessage(e);
            } catch (...) {
                erro = TdmSentinela::tr("Erro desconhecido.");
            }
            if (erro.isEmpty() && !mudancas)
                erro = TdmSentinela::tr("Erro desconhecido.");
            // The data module waits for this thread before it goes: dm is alive here.
            QMetaObject::invokeMethod(
                dm.data(),
                [dm, mudancas = std::move(mudancas), erro]() mutable {
                    if (!dm)
                        return;
                    dm->FEmAndamento = false;
                    dm->FChegou = std::move(mudancas);
                    if (!erro.isEmpty())
                        dm->FReiniciar = true;
                    emit dm->AtualizacaoPronta(erro);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

void TdmSentinela::AplicaAtualizacao()
{
    if (!FChegou)
        return;
    MudancasMonitor mudancas = std::move(*FChegou);
    FChegou.reset();
    FLinhasLidas = mudancas.linhasLidas;
    if (!mudancas.completa && (!FcdsLogFinal->active() || FcdsLogFinal->indexName() != QLatin1String("TOTIDX"))) {
        FReiniciar = true;  // the rows it changes are gone (the dataset was closed meanwhile)
        return;
    }
    try {
        AplicaMudancas(*FcdsLogFinal, std::move(mudancas));
    } catch (...) {
        FReiniciar = true;
        throw;
    }
}

void TdmSentinela::AtualizaLogDia(const TParConsulta& par)
{
    const bool firebird = MaiusculasAscii(FConexaoDB->Tipo()) == QLatin1String("FIREBIRD");
    Db::ClientDataSet& cds = *FcdsLogFinal;
    if (!FAtualizacao)
        FAtualizacao = std::make_unique<AtualizacaoMonitor>(FBanco, firebird);
    if (!cds.active() || cds.indexName() != QLatin1String("TOTIDX"))
        FAtualizacao->reinicia();
    MudancasMonitor mudancas = FAtualizacao->atualiza(par, FRelogio());
    FLinhasLidas = mudancas.linhasLidas;
    try {
        AplicaMudancas(cds, std::move(mudancas));
    } catch (...) {
        FAtualizacao->reinicia();
        throw;
    }
}

}  // namespace Sentinela
