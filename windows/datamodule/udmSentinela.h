#pragma once
// TdmSentinela: the data module of the live monitor and the search window.
//
// It owns the monitor's own connection (ConexaoDB), the SQL datasets sdsLog and sdsAux, the
// provider dspAux over sdsAux with its client cdsAux, and cdsLogFinal, the in-memory result
// of the monitor query (BuscaLogDia). It has no window and writes no statement: what it asks
// of the log, it asks of the readers' room (ConsultaMonitor.h, ConsultaLog.h) on its datasets.
// Its one visible act, the warning of a failed AbreBanco, goes through a handler its window
// sets.

#include "ClientDataSet.h"
#include "ConsultaMonitor.h"
#include "DbAccess.h"
#include "ONDConexao.h"
#include "Provider.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace Sentinela {

class TdmSentinela : public QObject {
    Q_OBJECT
public:
    explicit TdmSentinela(QObject* owner = nullptr);  // DataModuleCreate
    ~TdmSentinela() override;                          // DataModuleDestroy

    TBD& ConexaoDB() noexcept { return *FConexaoDB; }
    const QString& DMS() const noexcept { return FDMS; }
    void setDMS(const QString& value) { FDMS = value; }

    Db::SqlDataSet& sdsLog() noexcept { return *FsdsLog; }
    Db::SqlDataSet& sdsAux() noexcept { return *FsdsAux; }
    Db::DataSetProvider& dspAux() noexcept { return *FdspAux; }
    Db::ClientDataSet& cdsAux() noexcept { return *FcdsAux; }
    Db::ClientDataSet& cdsLogFinal() noexcept { return *FcdsLogFinal; }

    // Opens ConexaoDB and binds the SQL datasets to it; on failure shows the warning
    // "Erro ao tentar realizar conexão com o Banco de Dados!" with the reason on the next line.
    // Never throws.
    void AbreBanco() noexcept;

    // Runs the monitor query and fills cdsLogFinal (index "TOTIDX", on its first row).
    // Errors of the database reach the caller as Db::DbError.
    void BuscaLogDia(const TParConsulta& par);

    // Binds sdsLog and sdsAux (and so cdsAux) to a connection: ConexaoDB's after AbreBanco,
    // or a host's connection for the search window.
    void AtribuiConexao(const QSqlDatabase& db);
    // The Qt name of the connection the datasets are bound to (empty when none), for a worker
    // that reads on a clone of it (QSqlDatabase::cloneDatabase) instead of on the window's thread.
    const QString& NomeConexaoLeitura() const noexcept { return FNomeConexaoLeitura; }

    // The monitor's filter lists, from ITC_LOG_PROCESSO, each value once and in order: the
    // modules; the processes of the modules given (of all when none); the configurations of
    // the modules and processes given. The lists given are bodies of IN lists as in
    // TParConsulta. Run on sdsAux; errors of the database, and a list that is not a list of
    // string literals, reach the caller as Db::DbError.
    QStringList ModulosDoLog();
    QStringList ProcessosDoLog(const QString& modulos);
    QStringList ConfiguracoesDoLog(const QString& modulos, const QString& processos);

    // The statement BuscaLogDia runs for these parameters (ConsultaMonitor.h). Throws
    // Db::DbError when a list is not a list of string literals.
    static QString ComandoLogDia(const TParConsulta& par, bool firebird) { return Sentinela::ComandoLogDia(par, firebird); }

    // Where the warning of AbreBanco goes; by default the log. A window that shows it (the
    // monitor, in a message box) sets its own.
    void setAviso(std::function<void(const QString&)> handler) { FAviso = std::move(handler); }
    // The local clock BuscaLogDia reads (replaceable for exact time windows).
    void setRelogio(std::function<QDateTime()> clock) { FRelogio = std::move(clock); }

private:
    void DataModuleCreate();
    void DataModuleDestroy() noexcept;

    std::unique_ptr<TBD> FConexaoDB;
    QString FDMS;
    std::unique_ptr<Db::SqlDataSet> FsdsLog;
    std::unique_ptr<Db::SqlDataSet> FsdsAux;
    Db::DataSetProvider* FdspAux = nullptr;
    Db::ClientDataSet* FcdsAux = nullptr;
    Db::ClientDataSet* FcdsLogFinal = nullptr;
    bool FLigadoAConexaoDB = false;
    QString FNomeConexaoLeitura;  // the datasets are bound to ConexaoDB's connection
    std::function<void(const QString&)> FAviso;
    std::function<QDateTime()> FRelogio;
};

// The current data module of the process: set by its creator (the monitor window, the search
// entry point) and cleared when it is freed. Null when there is none.
TdmSentinela* dmSentinela() noexcept;
void setDmSentinela(TdmSentinela* dataModule) noexcept;

}  // namespace Sentinela
