/*
 * Runs one log search on a thread and a connection of its own, so the thread that asks is not held
 * up. The constructor copies the connection's parameters and builds the statement; Inicia starts
 * Corre, which connects, publishes a way to interrupt its connection, reads the rows into a packet
 * and announces the end. Cancela may come at any moment: it raises a flag that Corre checks
 * between steps and calls the published interrupt under FTrava. On Firebird that interrupt also
 * starts a helper thread with another connection, which runs until FTerminou is set.
 */
#include "PesquisaEmSegundoPlano.h"

#include "DbAccess.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <ibase.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <new>

namespace {

struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ConsultaLog)
};

// Takes the driver's native handle out of the variant, comparing the type name before the cast
// because the cast itself checks nothing. A handle of another driver gives T{}: asked for
// "sqlite3*", a variant holding "PGconn*" yields null, and Corre goes on to the next kind.
template <typename T>
T handleDe(const QVariant& v, std::initializer_list<QLatin1String> nomes)
{
    if (!v.isValid())
        return T{};
    for (const QLatin1String nome : nomes)
        if (QLatin1String(v.typeName()) == nome)
            return *static_cast<const T*>(v.constData());
    return T{};
}

}  // namespace

namespace Sentinela {

PesquisaEmSegundoPlano::PesquisaEmSegundoPlano(const QSqlDatabase& conexao, const TFiltroPesquisa& filtro,
                                               const QString& tipoConexao, QObject* parent)
    : QObject(parent), FFiltro(filtro), FTipo(TipoBancoDe(tipoConexao)),
      FComando(ComandoPesquisa(filtro, tipoConexao))
{
    // Only the parameters are kept, since Qt allows a connection to be used only in the thread
    // that created it; each thread here opens its own from them.
    FConexao.driver = conexao.driverName();
    FConexao.banco = conexao.databaseName();
    FConexao.host = conexao.hostName();
    FConexao.porta = conexao.port();
    FConexao.usuario = conexao.userName();
    FConexao.senha = conexao.password();
    FConexao.opcoes = conexao.connectOptions();
}

PesquisaEmSegundoPlano::~PesquisaEmSegundoPlano()
{
    // The search thread goes first: once it has finished, FTerminou is set and the helper's loop
    // can end. The helper must then be joined, as destroying a joinable std::thread terminates the
    // program.
    if (FThread) {
        Cancela();
        FThread->wait();
    }
    if (FCancelador.joinable())
        FCancelador.join();
}

void PesquisaEmSegundoPlano::CancelaNoMonitor() noexcept
{
    // The exchange lets one caller through, so repeated cancels never assign over a running helper
    // thread. Without a positive attachment number there is nothing to look for.
    if (FCanceladorIniciado.exchange(true) || FAnexoFirebird.load() <= 0)
        return;
    // Creating a std::thread can throw, and an exception leaving this noexcept function would end
    // the program.
    try {
        FCancelador = std::thread([this] {
            // The object's address in hexadecimal keeps the name unique among live searches, and
            // the prefix keeps it apart from the connection Corre registers.
            const QString nome = QStringLiteral("sentinela-cancela-%1").arg(quintptr(this), 0, 16);
            {
                // The inner block destroys the connection object and its queries before
                // removeDatabase, which needs them gone.
                QSqlDatabase db = QSqlDatabase::addDatabase(FConexao.driver, nome);
                db.setDatabaseName(FConexao.banco);
                db.setHostName(FConexao.host);
                db.setPort(FConexao.porta);
                db.setUserName(FConexao.usuario);
                db.setPassword(FConexao.senha);
                db.setConnectOptions(FConexao.opcoes);
                if (db.open()) {
                    // Again while the search runs: a statement deleted before it started
                    // would not be stopped.
                    while (!FTerminou.load()) {
                        QSqlQuery apaga(db);
                        apaga.prepare(QStringLiteral("delete from MON$STATEMENTS where MON$ATTACHMENT_ID = ? and "
                                                     "MON$STATE = 1"));
                        apaga.addBindValue(FAnexoFirebird.load());
                        apaga.exec();
                        // Firebird's monitoring tables keep one snapshot for a whole transaction,
                        // so a pass must not share the transaction of the pass before.
                        db.commit();
                        // About 250 ms between deletes, in steps of 50 ms so that the end of the
                        // search is noticed early.
                        for (int i = 0; i < 5 && !FTerminou.load(); ++i)
                            QThread::msleep(50);
                    }
                    db.close();
                }
            }
            QSqlDatabase::removeDatabase(nome);
        });
    } catch (...) {
        // No thread: the cancel of the client library alone.
    }
}

void PesquisaEmSegundoPlano::Inicia()
{
    if (FThread)
        return;
    FThread.reset(QThread::create([this] { Corre(); }));
    FThread->setObjectName(QStringLiteral("Sentinela pesquisa"));
    FThread->start();
}

void PesquisaEmSegundoPlano::Cancela() noexcept
{
    // The flag goes up before the lock is taken: if Corre has not published its interrupt yet, it
    // will find the flag set when it checks after publishing.
    FCancelada.store(true);
    // Held during the call too, because Corre withdraws the interrupt under this lock before
    // closing the connection; the native handle therefore stays valid while it is used.
    std::lock_guard<std::mutex> trava(FTrava);
    if (FInterrompe)
        FInterrompe();
}

void PesquisaEmSegundoPlano::Corre()
{
    const QString nome = QStringLiteral("sentinela-pesquisa-%1").arg(quintptr(this), 0, 16);
    PGcancel* cancelaPg = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(FConexao.driver, nome);
        db.setDatabaseName(FConexao.banco);
        db.setHostName(FConexao.host);
        db.setPort(FConexao.porta);
        db.setUserName(FConexao.usuario);
        db.setPassword(FConexao.senha);
        db.setConnectOptions(FConexao.opcoes);
        try {
            // A search cancelled by now skips the connection altogether and goes straight to the
            // clean-up below.
            if (!FCancelada.load() && !db.open()) {
                // libpq speaks English; the user reads Portuguese (the driver's words go to the trace).
                if (FTipo == TipoBanco::PostgreSQL) {
                    qWarning("Sentinela: pesquisa: %s", qUtf8Printable(db.lastError().text()));
                    throw Db::DbError(Texto::tr("Não foi possível conectar ao servidor PostgreSQL %1: ele não "
                                                "respondeu ou recusou a conexão. Verifique se o servidor está no "
                                                "ar e pesquise de novo.")
                                          .arg(FConexao.porta > 0 ? FConexao.host + QLatin1Char(':') +
                                                                        QString::number(FConexao.porta)
                                                                  : FConexao.host));
                }
                throw Db::DbError(Texto::tr("Não foi possível conectar ao banco de dados: %1")
                                      .arg(db.lastError().text()));
            }
            if (db.isOpen()) {
                PreparaConexao(db);
                // What stops this connection's statement, from any thread.
                const QVariant handle = db.driver()->handle();
                {
                    std::lock_guard<std::mutex> trava(FTrava);
                    if (sqlite3* lite = handleDe<sqlite3*>(handle, {QLatin1String("sqlite3*")})) {
                        FInterrompe = [lite] { sqlite3_interrupt(lite); };
                    } else if (PGconn* pg = handleDe<PGconn*>(handle, {QLatin1String("pg_conn*"), QLatin1String("PGconn*")})) {
                        // libpq's cancel object can be used from another thread while the
                        // connection is busy; it is separate from the connection and has to be
                        // freed on its own.
                        cancelaPg = PQgetCancel(pg);
                        if (cancelaPg)
                            FInterrompe = [cancelaPg] {
                                char erro[256];
                                PQcancel(cancelaPg, erro, int(sizeof erro));
                            };
                    } else if (const isc_db_handle fb =
                                   handleDe<isc_db_handle>(
                                   handle, {QLatin1String("isc_db_handle"), QLatin1String("uint"), QLatin1String("unsigned int")})) {
                        FInterrompe = [this, fb] {
                            ISC_STATUS_ARRAY status;
                            isc_db_handle alvo = fb;
                            fb_cancel_operation(status, &alvo, fb_cancel_raise);
                            // Firebird 3 does not take that cancel while it sorts (the whole
                            // search before its first row): the statement is also deleted from
                            // the server's monitoring table, which stops it there too.
                            CancelaNoMonitor();
                        };
                    }
                }
                if (FTipo == TipoBanco::Firebird) {
                    QSqlQuery qual(db);
                    // Asked on this very connection, because current_connection names whoever
                    // asks; the helper uses the number to find this search's statements.
                    if (qual.exec(QStringLiteral("select current_connection from rdb$database")) && qual.next())
                        FAnexoFirebird.store(qual.value(0).toLongLong());
                }
                if (!FCancelada.load()) {
                    Db::SqlDataSet consulta(db);
                    consulta.setCommandText(FComando);
                    AtribuiParametros(consulta, FFiltro, FTipo);
                    consulta.open();
                    Db::DataPacket pacote;
                    pacote.fields = consulta.fields();
                    const int colunas = int(pacote.fields.size());
                    // A search that finds nothing still delivers a packet with its fields and no
                    // cells.
                    if (colunas > 0 && !consulta.eof())
                        consulta.readRows([&](const QVariant* valores, int quantos) {
                            // Cells lie flat, row after row, so short rows are padded to keep the
                            // positions right: with 4 columns, column 1 of row 2 (both from 0) is
                            // cell 9.
                            for (int c = 0; c < colunas; ++c)
                                pacote.cells.append(c < quantos ? valores[c] : QVariant());
                            FLinhas.fetch_add(1, std::memory_order_relaxed);
                            return !FCancelada.load(std::memory_order_relaxed);
                        });
                    consulta.close();
                    // Rows read before a cancel are dropped, never handed over as a complete
                    // result.
                    if (!FCancelada.load())
                        FResultado = std::move(pacote);
                }
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory is told by a flag, without building a message; the half-filled
            // packet has already been freed by the unwinding.
            FResultado = {};
            FSemMemoria = true;
        } catch (const std::exception& erro) {
            FResultado = {};
            FErro = errorMessage(erro);
            // Tells a lost connection from a statement the server refused, which keeps its own
            // message. When opening failed, the connection is not open and the text thrown above
            // stays.
            if (FTipo == TipoBanco::PostgreSQL && db.isOpen()) {
                const PGconn* pg = handleDe<PGconn*>(db.driver()->handle(), {QLatin1String("pg_conn*"), QLatin1String("PGconn*")});
                if (pg && PQstatus(pg) == CONNECTION_BAD) {
                    qWarning("Sentinela: pesquisa: %s", qUtf8Printable(FErro));
                    FErro = Texto::tr("A conexão com o servidor PostgreSQL caiu durante a pesquisa. Verifique se o "
                                      "servidor está no ar e pesquise de novo.");
                }
            }
        }
        {
            std::lock_guard<std::mutex> trava(FTrava);
            FInterrompe = {};
            if (cancelaPg)
                PQfreeCancel(cancelaPg);
        }
        // Applies even if the search ended by itself just as the cancel came: a cancelled search
        // leaves neither rows nor error.
        if (FCancelada.load()) {
            // The server's answer to the cancel is no failure of the search.
            FErro.clear();
            FSemMemoria = false;
            FResultado = {};
        }
        // Cached statements belong to this connection, so they are released before it closes.
        Db::releaseCachedStatements(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    // Set after the result and error are final, so a thread that sees it true also sees them; it
    // is what ends the helper's loop as well.
    FTerminou.store(true);
    // Emitted from the search thread: with Qt's automatic connections, a receiver living in
    // another thread gets it through its event loop.
    emit Terminada();
}

}  // namespace Sentinela
