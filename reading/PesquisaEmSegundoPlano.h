#pragma once
// PesquisaEmSegundoPlano: the search's statement (ConsultaLog) run on a thread and a connection
// of its own, so that the window that asked for it keeps answering. The rows read so far can be
// shown as they come; Cancela stops the statement on the server - SQLite's sqlite3_interrupt,
// PostgreSQL's PQcancel, Firebird's fb_cancel_operation with fb_cancel_raise and, since Firebird
// 3 does not take that while it sorts, the statement deleted from MON$STATEMENTS through a
// second connection - after which the search ends with no rows, and whatever the caller showed
// before stays.
//
// The connection is a copy of the caller's settings (driver, database, host, port, user,
// password, options), opened on the search's thread and removed when the search ends: the
// caller's own connection is never used off its thread.
//
// Threads: the constructor, Inicia, TomaResultado and the destructor on the caller's thread;
// Linhas, Cancela, Cancelada and Terminou on any thread. Terminada is emitted on the search's
// thread once the outcome is ready: connect it queued (the default across threads).
// Ownership: the object owns its thread and its connection; TomaResultado hands the rows over.

#include "ConsultaLog.h"
#include "Provider.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QThread;

namespace Sentinela {

class PesquisaEmSegundoPlano : public QObject {
    Q_OBJECT
public:
    // Builds the statement of the filter for the connection's kind; throws Db::DbError as
    // ComandoPesquisa does (a record count that is not a number), before any thread starts.
    PesquisaEmSegundoPlano(const QSqlDatabase& conexao, const TFiltroPesquisa& filtro, const QString& tipoConexao,
                           QObject* parent = nullptr);
    // Cancels a search still running and waits for its thread.
    ~PesquisaEmSegundoPlano() override;

    void Inicia();

    // Rows read so far.
    qint64 Linhas() const noexcept { return FLinhas.load(std::memory_order_relaxed); }
    // Stops the statement on the server; harmless to call again, or after the end.
    void Cancela() noexcept;
    bool Cancelada() const noexcept { return FCancelada.load(); }
    bool Terminou() const noexcept { return FTerminou.load(); }

    // After the end: the rows (a packet without fields when the search was cancelled or
    // failed), the reason of a failure in Portuguese (empty when none), and whether the
    // reason was a lack of memory.
    Db::DataPacket TomaResultado() { return std::move(FResultado); }
    const QString& Erro() const noexcept { return FErro; }
    bool SemMemoria() const noexcept { return FSemMemoria; }

signals:
    void Terminada();

private:
    void Corre();
    // Firebird: deletes the search's statement from MON$STATEMENTS through a connection of its
    // own, on a thread of its own (once).
    void CancelaNoMonitor() noexcept;

    struct Conexao {
        QString driver, banco, host, usuario, senha, opcoes;
        int porta = -1;
    } FConexao;
    TFiltroPesquisa FFiltro;
    TipoBanco FTipo;
    QString FComando;

    std::atomic<qint64> FLinhas{0};
    std::atomic<bool> FCancelada{false};
    std::atomic<bool> FTerminou{false};
    // What stops the statement of the open connection; set and cleared by the search's thread.
    std::mutex FTrava;
    std::function<void()> FInterrompe;

    Db::DataPacket FResultado;
    QString FErro;
    bool FSemMemoria = false;
    std::unique_ptr<QThread> FThread;
    std::atomic<qint64> FAnexoFirebird{0};  // the search's attachment (CURRENT_CONNECTION)
    std::atomic<bool> FCanceladorIniciado{false};
    std::thread FCancelador;
};

}  // namespace Sentinela
