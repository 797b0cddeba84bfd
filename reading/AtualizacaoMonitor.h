#pragma once
// AtualizacaoMonitor: the monitor's refresh by what is new. The first refresh, and every one
// after the parameters changed (form, filter lists, minutes, record limit, detail), reads the
// whole window as PreencheLogDia does; every other one reads only what changed since the one
// before, in the manner of the follower (LogFollower.h):
// - the runs above the highest number seen, and the runs of the window still running, by
//   number (the PROCESSO index), to see new runs and runs that closed;
// - complete form: the new occurrences of the runs that were running, as one OR of index
//   ranges on (PROCESSO, SEQUENCIA), and the closing row of each run that closed;
//   summary form: the row of each new run and of each run that closed;
// - the rows of runs that started before the window's start are dropped without a read.
// So the rows a refresh reads follow what was written since the last one, not the window's
// size nor the log's. A run number skipped because its run was not yet committed is asked for
// by number for a minute.
//
// What it hands back is the change to apply to the rows shown: rows to add, rows whose values
// changed (same key), keys of rows that left, or, after a whole read, every row. The key of a
// row is its PROCESSO (summary form) or its PROCESSO and SEQUENCIA (complete form; a closing
// row has the run's highest sequence plus one).
//
// Thread: one object works on one connection, from the thread that owns the connection (the
// monitor's worker). Errors of the database reach the caller as Db::DbError; the state is then
// as before the call and the next call reads everything again.

#include "ClientDataSet.h"
#include "ConsultaMonitor.h"
#include "DbAccess.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Sentinela {

struct MudancasMonitor {
    bool completa = false;               // every row anew: campos and novas (in the statement's order)
    bool formaCompleta = false;          // the rows are of the complete form
    QList<Db::FieldDef> campos;          // completa: the columns
    QList<QList<QVariant>> novas;        // rows to add, each a value per column
    QList<QList<QVariant>> alteradas;    // rows already shown, with their values now
    QList<QList<QVariant>> removidas;    // keys (PROCESSO[, SEQUENCIA]) of rows that left
    qint64 linhasLidas = 0;              // rows the database returned for this refresh

    bool vazia() const noexcept { return !completa && novas.isEmpty() && alteradas.isEmpty() && removidas.isEmpty(); }
};

class AtualizacaoMonitor {
public:
    AtualizacaoMonitor(const QSqlDatabase& db, bool firebird);
    ~AtualizacaoMonitor();
    AtualizacaoMonitor(const AtualizacaoMonitor&) = delete;
    AtualizacaoMonitor& operator=(const AtualizacaoMonitor&) = delete;

    // One refresh of the window ending at agora.
    MudancasMonitor atualiza(const TParConsulta& par, const QDateTime& agora);
    // The next refresh reads the whole window again.
    void reinicia() noexcept { m_iniciado = false; }
    // The statements the last refresh ran, in order (to check how the database answers them).
    const QStringList& comandos() const noexcept { return m_comandos; }

    // The key of a row of the given form, from its values (campos: the columns).
    static QList<QVariant> chaveDaLinha(const QList<QVariant>& valores, int colProcesso, int colSequencia);

private:
    struct Chave {
        qint64 processo = 0;
        qint64 sequencia = 0;
        // Newest first, as the monitor shows them.
        bool operator<(const Chave& outra) const noexcept
        {
            return processo != outra.processo ? processo > outra.processo : sequencia > outra.sequencia;
        }
    };
    struct Processo {
        QDateTime inicio;
        bool aberto = false;
        qint64 ultimaSequencia = 0;  // highest sequence of its occurrences read
    };
    struct Leitura;

    void leTudo(const TParConsulta& par, const QDateTime& inicio, const QDateTime& fim, MudancasMonitor& mudancas);
    void leNovidades(const TParConsulta& par, const QDateTime& inicio, const QDateTime& fim, const QDateTime& agora,
                     Leitura& leitura);
    void leLinhas(const QString& comando, const QDateTime& inicio, const QDateTime& fim, Leitura& leitura);
    void guardaLinha(QList<QVariant>&& valores, Leitura& leitura);
    void tiraLinha(const Chave& chave, Leitura& leitura);
    void tiraProcesso(qint64 processo, Leitura& leitura);
    Chave chaveDe(const QList<QVariant>& valores) const;

    void abre(const QString& comando);

    Db::SqlDataSet m_sds;
    QStringList m_comandos;
    bool m_firebird = false;
    bool m_iniciado = false;
    TParConsulta m_par;
    bool m_completo = false;
    QList<Db::FieldDef> m_campos;
    std::vector<bool> m_largura;  // fixed-width text columns, whose values lose their padding
    int m_colProcesso = -1;
    int m_colSequencia = -1;
    int m_colUltimo = -1;
    std::map<qint64, Processo> m_processos;         // the window's runs that pass the filter
    std::multimap<QDateTime, qint64> m_porInicio;   // the same by start, to drop them as the window moves
    qint64 m_maior = 0;                             // the highest run number seen
    std::map<qint64, QDateTime> m_lacunas;          // numbers below m_maior not seen yet, since when
    std::map<Chave, QList<QVariant>> m_linhas;      // the rows shown
};

// Applies a refresh's changes to the dataset the grids show: after a whole read its columns and
// rows anew (one reset of the views), index "TOTIDX" (descending PROCESSO, SEQUENCIA in the
// complete form) and on its first row; otherwise each row added, changed or taken out in place
// (the views told row by row), the cursor where it was. Thread: the dataset's.
void AplicaMudancas(Db::ClientDataSet& cds, MudancasMonitor&& mudancas);

}  // namespace Sentinela
