/*
 * Keeps the monitor's rows in memory and works out at each refresh which were added, changed or
 * removed, so that a grid need not be reloaded. atualiza() reads everything through leTudo() on
 * the first call, after a change of parameters and after a failure; otherwise leNovidades() asks
 * only for what may have changed. Both store rows through leLinhas() and guardaLinha() in
 * m_linhas, and the marks left there become a MudancasMonitor. AplicaMudancas() brings a client
 * dataset to the same state, so the results must be applied one by one and in order.
 */
#include "AtualizacaoMonitor.h"

#include "SqlLists.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace Sentinela {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::AtualizacaoMonitor)
};

constexpr int kLacunaSegundos = 60;   // a run number not seen is asked for this long
constexpr qint64 kMaiorLacuna = 10000;  // a jump of run numbers larger than this leaves no gaps
constexpr std::size_t kPorComando = 200;  // runs named in one statement

// Any difference here forces a whole read. A parameter that alters which rows or columns the
// commands return must be compared too, or rows read under the old value would stay on screen.
bool mesmosParametros(const TParConsulta& a, const TParConsulta& b)
{
    return a.TipoLog == b.TipoLog && a.Modulos == b.Modulos && a.Processos == b.Processos &&
           a.Configuracoes == b.Configuracoes && a.Minutos == b.Minutos && a.Ultimosreg == b.Ultimosreg &&
           a.Detalhado == b.Detalhado;
}

QString textoDe(const QVariant& valor)
{
    return valor.toString().trimmed();
}

// Half-open range: 3, 5 and 8 give "3, 5, 8". An empty range gives empty text, which would make
// "in ()" in a statement, so callers pass slices of at least one number.
QString listaDeNumeros(std::vector<qint64>::const_iterator de, std::vector<qint64>::const_iterator ate)
{
    QString lista;
    for (auto it = de; it != ate; ++it) {
        if (!lista.isEmpty())
            lista += QStringLiteral(", ");
        lista += QString::number(*it);
    }
    return lista;
}

}  // namespace

// What one refresh changed in the rows shown: per key, added ('n'), changed ('a') or gone ('r').
struct AtualizacaoMonitor::Leitura {
    std::map<Chave, char> marcas;
    qint64 linhasLidas = 0;
};

AtualizacaoMonitor::AtualizacaoMonitor(const QSqlDatabase& db, bool firebird) : m_sds(db), m_firebird(firebird) {}

AtualizacaoMonitor::~AtualizacaoMonitor() = default;

// Only prepares the command and records it in m_comandos; the caller binds the parameters and
// opens it. Closing first lets the one dataset serve every statement in turn.
void AtualizacaoMonitor::abre(const QString& comando)
{
    m_sds.close();
    m_sds.setCommandText(comando);
    m_comandos << comando;
}

// Builds the key in the form findKey() is given: one value per run, or run and sequence. A
// negative colSequencia selects the short form.
QList<QVariant> AtualizacaoMonitor::chaveDaLinha(const QList<QVariant>& valores, int colProcesso, int colSequencia)
{
    QList<QVariant> chave{valores.value(colProcesso)};
    if (colSequencia >= 0)
        chave << valores.value(colSequencia);
    return chave;
}

// In the summary form the sequence keeps its default, so each run has a single row.
AtualizacaoMonitor::Chave AtualizacaoMonitor::chaveDe(const QList<QVariant>& valores) const
{
    Chave chave;
    chave.processo = valores.value(m_colProcesso).toLongLong();
    if (m_completo)
        chave.sequencia = valores.value(m_colSequencia).toLongLong();
    return chave;
}

MudancasMonitor AtualizacaoMonitor::atualiza(const TParConsulta& par, const QDateTime& agora)
{
    // Widened before multiplying, so that a large number of minutes cannot overflow an int. 90
    // minutes put the start 5400 seconds before agora.
    const QDateTime inicio = agora.addSecs(-qint64(par.Minutos) * 60);
    MudancasMonitor mudancas;
    m_comandos.clear();
    try {
        if (!m_iniciado || !mesmosParametros(par, m_par)) {
            // Cleared first and set again only after leTudo() has finished, so a half-filled state
            // never counts as a base for differences.
            m_iniciado = false;
            leTudo(par, inicio, agora, mudancas);
            m_par = par;
            m_iniciado = true;
            return mudancas;
        }
        Leitura leitura;
        leNovidades(par, inicio, agora, agora, leitura);
        mudancas.formaCompleta = m_completo;
        mudancas.linhasLidas = leitura.linhasLidas;
        // A key marked 'n' or 'a' is still in m_linhas, so at() finds it; a key marked 'r' is not,
        // and only its key values can be reported.
        for (const auto& [chave, marca] : leitura.marcas) {
            if (marca == 'r') {
                QList<QVariant> removida{chave.processo};
                if (m_completo)
                    removida << chave.sequencia;
                mudancas.removidas << removida;
            } else {
                (marca == 'n' ? mudancas.novas : mudancas.alteradas) << m_linhas.at(chave);
            }
        }
        return mudancas;
    } catch (...) {
        m_sds.close();
        m_iniciado = false;  // what was read in part is not trusted: everything again next time
        throw;
    }
}

void AtualizacaoMonitor::leTudo(const TParConsulta& par, const QDateTime& inicio, const QDateTime& fim,
                                MudancasMonitor& mudancas)
{
    m_completo = par.TipoLog == QLatin1String("C");
    m_processos.clear();
    m_porInicio.clear();
    m_lacunas.clear();
    m_linhas.clear();
    m_campos.clear();
    m_par = par;

    Leitura leitura;
    // The highest number is taken before the rows are read. A run inserted meanwhile lies above it
    // and is found by the next refresh; taken afterwards, the number could cover a run that no
    // read had returned.
    abre(QStringLiteral("select max(PROCESSO) MAIOR from ITC_LOG_PROCESSO"));
    m_sds.open();
    m_maior = m_sds.eof() ? 0 : m_sds.fieldValue(QStringLiteral("MAIOR")).toLongLong();
    m_sds.close();
    ++leitura.linhasLidas;

    // The runs first: one that closes between both reads then shows its closing row twice,
    // never not at all.
    abre(ComandoParteDoMonitor(ParteMonitor::Processos, par, m_firebird, QStringLiteral("ILP.INICIO between :dataini and :datafim")));
    m_sds.setParamDateTime(QStringLiteral("dataini"), inicio);
    m_sds.setParamDateTime(QStringLiteral("datafim"), fim);
    m_sds.open();
    m_sds.readRows([&](const QVariant* valores, int quantos) {
        ++leitura.linhasLidas;
        // The columns are start, number, state and whether the run passes the filters. Only runs
        // with "S" are followed; each goes into both m_processos and m_porInicio, which must
        // always hold the same runs.
        if (quantos >= 4 && textoDe(valores[3]) == QLatin1String("S")) {
            const qint64 numero = valores[1].toLongLong();
            const QDateTime comeco = valores[0].toDateTime();
            m_processos[numero] = Processo{comeco, textoDe(valores[2]) == QLatin1String("A"), 0};
            m_porInicio.emplace(comeco, numero);
        }
        return true;
    });
    m_sds.close();

    abre(ComandoLogDia(par, m_firebird));
    m_sds.setParamDateTime(QStringLiteral("dataini"), inicio);
    m_sds.setParamDateTime(QStringLiteral("datafim"), fim);
    // The complete form's command carries the window twice, under a second pair of parameter
    // names.
    if (m_completo) {
        m_sds.setParamDateTime(QStringLiteral("dataini2"), inicio);
        m_sds.setParamDateTime(QStringLiteral("datafim2"), fim);
    }
    m_sds.open();
    // Closes the dataset on every way out, including the exception thrown below when a key column
    // is absent.
    struct Fecha {
        Db::SqlDataSet& sds;
        ~Fecha() { sds.close(); }
    } fecha{m_sds};
    m_campos = m_sds.fields();
    m_largura = m_sds.fixedWidthTextFields();
    m_colProcesso = -1;
    m_colSequencia = -1;
    m_colUltimo = -1;
    // Column positions are looked up by name at each whole read, since the two forms return
    // different columns. The later partial reads reuse these positions and must return their
    // columns in the same order.
    for (int c = 0; c < m_campos.size(); ++c) {
        const QString nome = m_campos.at(c).name.toUpper();
        if (nome == QLatin1String("PROCESSO"))
            m_colProcesso = c;
        else if (nome == QLatin1String("SEQUENCIA"))
            m_colSequencia = c;
        else if (nome == QLatin1String("ULTIMO_REGISTRO"))
            m_colUltimo = c;
    }
    if (m_colProcesso < 0 || (m_completo && (m_colSequencia < 0 || m_colUltimo < 0)))
        throw Db::DbError(Texto::tr("O comando do monitor não tem as colunas da chave das linhas."));
    mudancas.completa = true;
    mudancas.formaCompleta = m_completo;
    mudancas.campos = m_campos;
    const int limite = par.Ultimosreg;
    leLinhas(QString(), inicio, fim, leitura);  // the statement already open
    mudancas.linhasLidas = leitura.linhasLidas;
    mudancas.novas.reserve(qsizetype(m_linhas.size()));
    for (const auto& [chave, valores] : m_linhas)
        mudancas.novas << valores;
    // With a limit of 3 and rows of runs 90, 88 and 85 shown, runs 84 and below are dropped from
    // both maps. The last element is the lowest run because m_linhas is ordered from the highest
    // key down, while m_processos is walked upwards and the loop can stop at the first run not
    // below 85.
    if (limite > 0 && int(m_linhas.size()) >= limite && !m_linhas.empty()) {
        // Runs below the last row shown never come into view: they are not followed.
        const qint64 menor = m_linhas.rbegin()->first.processo;
        for (auto it = m_processos.begin(); it != m_processos.end() && it->first < menor;) {
            const auto faixa = m_porInicio.equal_range(it->second.inicio);
            for (auto p = faixa.first; p != faixa.second; ++p)
                if (p->second == it->first) {
                    m_porInicio.erase(p);
                    break;
                }
            it = m_processos.erase(it);
        }
    }
}

// An empty command means that leTudo() has already opened the dataset and only the rows are left
// to read. Otherwise the command is opened here with the window bound. Either way the dataset is
// closed at the end.
void AtualizacaoMonitor::leLinhas(const QString& comando, const QDateTime& inicio, const QDateTime& fim, Leitura& leitura)
{
    if (!comando.isEmpty()) {
        abre(comando);
        m_sds.setParamDateTime(QStringLiteral("dataini"), inicio);
        m_sds.setParamDateTime(QStringLiteral("datafim"), fim);
        m_sds.open();
    }
    struct Fecha {
        Db::SqlDataSet& sds;
        ~Fecha() { sds.close(); }
    } fecha{m_sds};
    const int colunas = int(m_campos.size());
    // Looked up once, so that reads without fixed-width text skip the test per column. Padding
    // must go before rows are compared or used as keys.
    const bool aparar = std::find(m_largura.cbegin(), m_largura.cend(), true) != m_largura.cend();
    // A whole read stops at the record limit, as PreencheLogDia does.
    const int limite = comando.isEmpty() ? m_par.Ultimosreg : 0;
    int copiados = 0;
    m_sds.readRows([&](const QVariant* valores, int quantos) {
        ++leitura.linhasLidas;
        QList<QVariant> linha;
        linha.reserve(colunas);
        for (int c = 0; c < colunas; ++c) {
            // A row shorter than the field list is filled with null values, so every stored row
            // has exactly one cell per field; AplicaMudancas() counts on that width.
            const QVariant valor = c < quantos ? valores[c] : QVariant();
            linha << (aparar && std::size_t(c) < m_largura.size() && m_largura[std::size_t(c)] ? Db::withoutPadding(valor)
                                                                                                 : valor);
        }
        guardaLinha(std::move(linha), leitura);
        ++copiados;
        // The row that reaches the limit is already stored when this stops the read. Partial reads
        // have no limit here; leNovidades() trims afterwards.
        return limite <= 0 || copiados < limite;
    });
}

void AtualizacaoMonitor::guardaLinha(QList<QVariant>&& valores, Leitura& leitura)
{
    const Chave chave = chaveDe(valores);
    // Rows with "N" move the run's mark, from which the next occurrences are asked: after
    // sequences 5 and 7 the next read wants those above 7. The maximum makes the order of arrival
    // irrelevant. Other rows do not move it, so a closing row cannot hide occurrences still to be
    // read.
    if (m_completo && textoDe(valores.value(m_colUltimo)) == QLatin1String("N")) {
        if (auto processo = m_processos.find(chave.processo); processo != m_processos.end())
            processo->second.ultimaSequencia = std::max(processo->second.ultimaSequencia, chave.sequencia);
    }
    auto [linha, nova] = m_linhas.try_emplace(chave);
    // A row read again with the same values leaves no mark, so overlapping reads do not show up as
    // changes.
    if (!nova && linha->second == valores)
        return;
    linha->second = std::move(valores);
    // An existing mark is kept: a row added and then changed within one refresh is still 'n', as
    // the receiver has never seen it.
    auto [marca, primeira] = leitura.marcas.try_emplace(chave, nova ? 'n' : 'a');
    if (!primeira && marca->second == 'r')
        marca->second = 'a';  // gone and back in one refresh: changed
}

void AtualizacaoMonitor::tiraLinha(const Chave& chave, Leitura& leitura)
{
    // A key that is not held leaves no mark, so a row that was never shown is not reported as
    // removed.
    if (m_linhas.erase(chave) == 0)
        return;
    auto [marca, primeira] = leitura.marcas.try_emplace(chave, 'r');
    if (primeira)
        return;
    if (marca->second == 'n')
        leitura.marcas.erase(marca);  // added and gone in one refresh: nothing
    else
        marca->second = 'r';
}

// Forgets a run in both maps and removes its rows. The index entry has to go too: the loop in
// leNovidades() that calls this ends only because the first entry disappears each time.
void AtualizacaoMonitor::tiraProcesso(qint64 numero, Leitura& leitura)
{
    const auto processo = m_processos.find(numero);
    if (processo != m_processos.end()) {
        // Several runs may share a start, so the entry is picked by number within that start.
        const auto faixa = m_porInicio.equal_range(processo->second.inicio);
        for (auto p = faixa.first; p != faixa.second; ++p)
            if (p->second == numero) {
                m_porInicio.erase(p);
                break;
            }
        m_processos.erase(processo);
    }
    std::vector<Chave> chaves;
    // Rows are ordered by descending sequence within a run, so the largest possible sequence lands
    // on the run's first row. The keys are copied out first, as removing rows during the walk
    // would invalidate the iterator.
    for (auto it = m_linhas.lower_bound(Chave{numero, std::numeric_limits<qint64>::max()});
         it != m_linhas.end() && it->first.processo == numero; ++it)
        chaves.push_back(it->first);
    for (const Chave& chave : chaves)
        tiraLinha(chave, leitura);
}

// Reads in a fixed order: leave the window, learn the runs' states, then read rows. The states
// come first so that occurrences written before a run was seen closed are still picked up by the
// later row read.
void AtualizacaoMonitor::leNovidades(const TParConsulta& par, const QDateTime& inicio, const QDateTime& fim,
                                     const QDateTime& agora, Leitura& leitura)
{
    // The runs that started before the window's start leave it, with their rows.
    while (!m_porInicio.empty() && m_porInicio.begin()->first < inicio)
        tiraProcesso(m_porInicio.begin()->second, leitura);
    // A gap seen exactly 60 seconds ago is still asked for; after that the number is taken as one
    // that will not appear.
    for (auto it = m_lacunas.begin(); it != m_lacunas.end();)
        it = it->second.secsTo(agora) > kLacunaSegundos ? m_lacunas.erase(it) : std::next(it);

    // New runs, the runs still running and the numbers not seen yet.
    std::vector<qint64> novos;
    std::vector<qint64> fechados;
    std::set<qint64> vistos;
    qint64 maior = m_maior;
    // Reads the states of the runs a condition selects. `acima` tells that the condition uses
    // :ultimo, and also that an unknown run found by it counts as new.
    const auto leProcessos = [&](const QString& condicao, bool acima) {
        abre(ComandoParteDoMonitor(ParteMonitor::Processos, par, m_firebird, condicao));
        m_sds.setParamDateTime(QStringLiteral("dataini"), inicio);
        m_sds.setParamDateTime(QStringLiteral("datafim"), fim);
        if (acima)
            m_sds.setParamInteger(QStringLiteral("ultimo"), m_maior);
        m_sds.open();
        struct Fecha {
            Db::SqlDataSet& sds;
            ~Fecha() { sds.close(); }
        } fecha{m_sds};
        m_sds.readRows([&](const QVariant* valores, int quantos) {
            ++leitura.linhasLidas;
            if (quantos < 4)
                return true;
            const qint64 numero = valores[1].toLongLong();
            // Noted before the filters are checked: a run that exists but is filtered out must not
            // be taken for a gap and asked for again.
            vistos.insert(numero);
            const bool lacuna = m_lacunas.erase(numero) > 0;
            maior = std::max(maior, numero);
            const bool aberto = textoDe(valores[2]) == QLatin1String("A");
            if (textoDe(valores[3]) != QLatin1String("S"))
                return true;
            const auto processo = m_processos.find(numero);
            if (processo == m_processos.end()) {
                // A run asked for by number is new only if it was a gap. It goes to `novos`, and
                // also to `fechados` when it had already ended before it was first seen.
                if (!acima && !lacuna)
                    return true;
                const QDateTime comeco = valores[0].toDateTime();
                m_processos[numero] = Processo{comeco, aberto, 0};
                m_porInicio.emplace(comeco, numero);
                novos.push_back(numero);
                if (!aberto)
                    fechados.push_back(numero);
            } else if (processo->second.aberto && !aberto) {
                fechados.push_back(numero);
            }
            return true;
        });
    };
    leProcessos(QStringLiteral("ILP.PROCESSO > :ultimo"), true);
    std::vector<qint64> porNumero;
    // Runs just found above m_maior are left out, since their state is fresh. Runs already closed
    // are not asked about again.
    for (const auto& [numero, processo] : m_processos)
        if (processo.aberto && std::find(novos.cbegin(), novos.cend(), numero) == novos.cend())
            porNumero.push_back(numero);
    for (const auto& [numero, desde] : m_lacunas)
        porNumero.push_back(numero);
    // Slices keep each statement's list short: 450 numbers make three statements, of 200, 200 and
    // 50.
    for (std::size_t i = 0; i < porNumero.size(); i += kPorComando) {
        const auto de = porNumero.cbegin() + std::ptrdiff_t(i);
        const auto ate = porNumero.cbegin() + std::ptrdiff_t(std::min(porNumero.size(), i + kPorComando));
        leProcessos(QStringLiteral("ILP.PROCESSO in (") + listaDeNumeros(de, ate) + QLatin1Char(')'), false);
    }
    // A number may become visible after a higher one. With m_maior at 100 and runs 101 and 104
    // seen, 102 and 103 are remembered and asked for by number from the next refresh on. The time
    // of a gap already known is kept, so its wait is not extended.
    if (maior - m_maior <= kMaiorLacuna)
        for (qint64 numero = m_maior + 1; numero < maior; ++numero)
            if (!vistos.count(numero))
                m_lacunas.emplace(numero, agora);
    // Moved only now, because the statement above and the gap loop both need the old value.
    m_maior = maior;

    if (m_completo) {
        // New occurrences of the runs that were running (and of the new ones), then the closing
        // rows of the runs that closed.
        std::vector<qint64> seguidos;
        // Runs that have just closed are included, or the occurrences written since the last
        // refresh would be lost. A run not read before has its mark at 0, so all its occurrences
        // above 0 come.
        for (const auto& [numero, processo] : m_processos)
            if (processo.aberto || std::find(fechados.cbegin(), fechados.cend(), numero) != fechados.cend())
                seguidos.push_back(numero);
        for (std::size_t i = 0; i < seguidos.size(); i += kPorComando) {
            const auto de = seguidos.cbegin() + std::ptrdiff_t(i);
            const auto ate = seguidos.cbegin() + std::ptrdiff_t(std::min(seguidos.size(), i + kPorComando));
            QString faixas;
            for (auto it = de; it != ate; ++it) {
                if (!faixas.isEmpty())
                    faixas += QStringLiteral(" or ");
                // Each run has its own lower bound, as in "(ILO.PROCESSO = 41 and ILO.SEQUENCIA >
                // 7) or (ILO.PROCESSO = 43 and ILO.SEQUENCIA > 0)".
                faixas += QStringLiteral("(ILO.PROCESSO = %1 and ILO.SEQUENCIA > %2)")
                              .arg(*it)
                              .arg(m_processos.at(*it).ultimaSequencia);
            }
            leLinhas(ComandoParteDoMonitor(ParteMonitor::Ocorrencias, par, m_firebird,
                                           QStringLiteral("ILP.PROCESSO in (") + listaDeNumeros(de, ate) +
                                               QStringLiteral(") and (") + faixas + QLatin1Char(')')),
                     inicio, fim, leitura);
        }
    }
    // The complete form needs the closing rows of closed runs only. In the summary form the run's
    // one row is read when it appears and again when it closes, and a run that did both at once is
    // listed a single time.
    std::vector<qint64> releitura = fechados;
    if (!m_completo)
        for (qint64 numero : novos)
            if (std::find(releitura.cbegin(), releitura.cend(), numero) == releitura.cend())
                releitura.push_back(numero);
    std::sort(releitura.begin(), releitura.end());
    for (std::size_t i = 0; i < releitura.size(); i += kPorComando) {
        const auto de = releitura.cbegin() + std::ptrdiff_t(i);
        const auto ate = releitura.cbegin() + std::ptrdiff_t(std::min(releitura.size(), i + kPorComando));
        leLinhas(ComandoParteDoMonitor(m_completo ? ParteMonitor::Encerramento : ParteMonitor::Resumo, par, m_firebird,
                                       QStringLiteral("ILP.PROCESSO in (") + listaDeNumeros(de, ate) + QLatin1Char(')')),
                 inicio, fim, leitura);
    }
    // From here on the run is neither asked about nor followed; its rows stay until the window or
    // the limit drops them.
    for (qint64 numero : fechados)
        if (auto processo = m_processos.find(numero); processo != m_processos.end())
            processo->second.aberto = false;

    // The record limit: the oldest rows beyond it go.
    if (par.Ultimosreg > 0) {
        while (int(m_linhas.size()) > par.Ultimosreg)
            tiraLinha(std::prev(m_linhas.end())->first, leitura);
    }
}

// Rebuilds the dataset from a whole read, or edits it row by row from a partial one. A partial
// result makes sense only on a dataset that holds the previous state.
void AplicaMudancas(Db::ClientDataSet& cds, MudancasMonitor&& mudancas)
{
    if (mudancas.completa) {
        Db::ClientDataSet::UpdateGuard umaVez(cds);  // the grids are told once, at the end
        cds.close();
        cds.clearFieldDefs();
        // The index is switched off while fields and rows are replaced, and built again once all
        // rows are in.
        cds.setIndexName(QString());
        cds.addFieldDefs(mudancas.campos);
        cds.clearIndexDefs();
        cds.createDataSet();
        cds.emptyDataSet();
        QList<QVariant> celulas;
        // The rows are laid end to end in one flat list: 3 rows of 5 fields make 15 cells, with
        // row 2 starting at cell 10. A row of another width would shift all that follow it.
        celulas.reserve(mudancas.novas.size() * cds.fieldCount());
        for (QList<QVariant>& linha : mudancas.novas)
            for (QVariant& valor : linha)
                celulas.append(std::move(valor));
        cds.setRows(std::move(celulas), false);
        // The index fields are those of chaveDaLinha(), in the same order, so the keys of later
        // partial results can be looked up.
        cds.addIndexDef(QStringLiteral("TOTIDX"),
                        mudancas.formaCompleta ? QStringLiteral("PROCESSO;SEQUENCIA") : QStringLiteral("PROCESSO"), true);
        cds.setIndexName(QStringLiteral("TOTIDX"));
        cds.first();
        return;
    }
    if (mudancas.vazia())
        return;
    const int colProcesso = cds.fieldIndex(QStringLiteral("PROCESSO"));
    const int colSequencia = mudancas.formaCompleta ? cds.fieldIndex(QStringLiteral("SEQUENCIA")) : -1;
    const int cursor = cds.recNo();
    // The cursor's key is taken before any edit, since removals and insertions shift the
    // positions. The two values are passed as a small row of their own, hence columns 0 and 1.
    const QList<QVariant> chaveAtual =
        cursor >= 0 ? AtualizacaoMonitor::chaveDaLinha({cds.value(cursor, colProcesso),
                                                        colSequencia >= 0 ? cds.value(cursor, colSequencia) : QVariant()},
                                                       0, colSequencia >= 0 ? 1 : -1)
                    : QList<QVariant>();
    for (const QList<QVariant>& chave : std::as_const(mudancas.removidas))
        if (const int posicao = cds.findKey(chave); posicao >= 0)
            cds.removeRow(posicao);
    // A changed row that the dataset does not hold is added instead, so the new rows are handled
    // after this loop.
    for (const QList<QVariant>& linha : std::as_const(mudancas.alteradas)) {
        const int posicao = cds.findKey(AtualizacaoMonitor::chaveDaLinha(linha, colProcesso, colSequencia));
        if (posicao >= 0)
            cds.setRowValues(posicao, linha);
        else
            mudancas.novas << linha;
    }
    const int colunas = cds.fieldCount();
    // The cells are moved out, so the rows in `mudancas` are used up afterwards.
    for (QList<QVariant>& linha : mudancas.novas) {
        cds.insert();
        for (int c = 0; c < colunas && c < linha.size(); ++c)
            cds.setFieldValue(c, std::move(linha[c]));
        cds.post();
    }
    // The cursor back on the row it was on, when that row is still there.
    if (!chaveAtual.isEmpty()) {
        const int posicao = cds.findKey(chaveAtual);
        // When the row is gone the cursor keeps its position, or takes the last row if fewer
        // remain: from position 7 with 5 rows left it goes to 4.
        cds.setRecNo(posicao >= 0 ? posicao : std::min(cursor, cds.recordCount() - 1));
    }
}

}  // namespace Sentinela
