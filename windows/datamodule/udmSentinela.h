#pragma once
// TdmSentinela: the data module of the live monitor and the search window.
//
// It owns the monitor's own connection (ConexaoDB), the SQL datasets sdsLog and sdsAux, the
// provider dspAux over sdsAux with its client cdsAux, and cdsLogFinal, the in-memory result
// of the monitor query (BuscaLogDia). It has no window and writes no statement: what it asks
// of the log, it asks of the readers' room (ConsultaMonitor.h, ConsultaLog.h) on its datasets.
// Its one visible act, the warning of a failed AbreBanco, goes through a handler its window
// sets.
//
// Threads: the data module lives on the windows' thread, and so do its datasets and ConexaoDB.
// The monitor's refresh can also run off that thread (IniciaAtualizacao): on a worker thread the
// data module owns, with the worker's own connection to the same database (a Qt connection
// belongs to the thread that opened it), built and closed there.

#include "AtualizacaoMonitor.h"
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
#include <optional>

class QThread;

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

    // The monitor's refresh: brings cdsLogFinal up to date with what changed since the last
    // one (AtualizacaoMonitor.h), rows added, changed and taken out in place, so that the grids
    // keep their rows; the whole window again when the parameters or the connection changed,
    // or cdsLogFinal was closed. Index "TOTIDX"; after a whole read on its first row. Errors
    // of the database reach the caller as Db::DbError; cdsLogFinal is then as before.
    void AtualizaLogDia(const TParConsulta& par);
    // The same refresh off the caller's thread: the worker reads what changed (on its own
    // connection, opened with ConexaoDB's settings, again after AbreBanco), and
    // AtualizacaoPronta tells the caller on its thread, which then applies it to cdsLogFinal
    // (AplicaAtualizacao) at the moment it chooses. One at a time: false, and nothing done,
    // while one is under way. The clock is read here, when it starts.
    bool IniciaAtualizacao(const TParConsulta& par);
    bool AtualizacaoEmAndamento() const noexcept { return FEmAndamento; }
    // Applies what the last refresh read to cdsLogFinal (as AtualizaLogDia does); nothing when
    // nothing arrived. Db::DbError when it cannot be applied; the next refresh then reads the
    // whole window.
    void AplicaAtualizacao();

    // The rows the database returned for the last AtualizaLogDia (or BuscaLogDia, or the
    // refresh last applied).
    qint64 LinhasLidas() const noexcept { return FLinhasLidas; }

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

signals:
    // The refresh started by IniciaAtualizacao is done: erro empty when it read what changed
    // (AplicaAtualizacao applies it), else the reason it failed.
    void AtualizacaoPronta(const QString& erro);

private:
    class Trabalho;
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
    QSqlDatabase FBanco;                               // the connection sdsLog and sdsAux are bound to
    std::unique_ptr<AtualizacaoMonitor> FAtualizacao;  // on FBanco
    qint64 FLinhasLidas = 0;
    // The refresh off the windows' thread.
    std::unique_ptr<QThread> FThread;
    QObject* FNoThread = nullptr;  // lives on FThread: the target of the worker's calls
    std::shared_ptr<Trabalho> FTrabalho;  // used on FThread only
    std::optional<MudancasMonitor> FChegou;
    bool FEmAndamento = false;
    bool FReiniciar = false;
    quint64 FGeracao = 0;  // counts AbreBanco: the worker opens its connection again
};

// The current data module of the process: set by its creator (the monitor window, the search
// entry point) and cleared when it is freed. Null when there is none.
TdmSentinela* dmSentinela() noexcept;
void setDmSentinela(TdmSentinela* dataModule) noexcept;

}  // namespace Sentinela
