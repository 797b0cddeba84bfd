#include "udmSentinela.h"

#include "Error.h"
#include "TesteConexao.h"
#include "Textos.h"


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
    // The datasets let go of their connection before the connection goes.
    FdspAux->setDataSet(nullptr);
    FcdsAux->close();
    FsdsLog->close();
    FsdsAux->close();
    FsdsLog.reset();
    FsdsAux.reset();
    FConexaoDB.reset();
    if (g_dmSentinela == this)
        g_dmSentinela = nullptr;
}

void TdmSentinela::AtribuiConexao(const QSqlDatabase& db)
{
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
}

}  // namespace Sentinela
