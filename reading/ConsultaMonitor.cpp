/*
 * Builds the monitor's statements by adding filter conditions to constant SELECT texts, and runs
 * them on datasets given by the caller. Each constant ends inside its where clause, which is what
 * lets filters, the detail condition and a piece's extra condition follow as further " and ..."
 * terms. The builders keep no state and touch no database. PreencheLogDia takes its statement from
 * ComandoLogDia, binds the time window, opens the reader, and only then rebuilds the in-memory
 * dataset, so that order decides what survives a failure.
 */
#include "ConsultaMonitor.h"

#include <algorithm>
#include <vector>

namespace Sentinela {

namespace {

// The result is one run of conditions, each starting with " and ", so it fits only after a where
// clause that already has a condition and whose run table has the alias ILP. An empty list adds
// nothing: with only Processos given, the result is the single DESCRICAO condition, and with all
// three lists empty it is an empty text, which means every run.
QString filtroDoPar(const TParConsulta& par)
{
    QString filtro;
    if (!par.Modulos.isEmpty())
        filtro += QStringLiteral(" and ILP.MODULO in (") + ListaLiteraisVerificada(par.Modulos) + QStringLiteral(") ");
    if (!par.Processos.isEmpty())
        filtro += QStringLiteral(" and ILP.DESCRICAO in (") + ListaLiteraisVerificada(par.Processos) + QStringLiteral(") ");
    if (!par.Configuracoes.isEmpty())
        filtro += QStringLiteral(" and ILP.CONFIGURACAO in (") + ListaLiteraisVerificada(par.Configuracoes) +
                  QStringLiteral(") ");
    return filtro;
}

// The CASE has no else, so a STATUS other than A, C or E comes back as null. The text holds
// accented letters and has to be read with fromUtf8.
const char* const kResumo =
    "select ILP.INICIO,\n"
    "       ILP.FIM,\n"
    "       ILP.MODULO,\n"
    "       ILP.DESCRICAO,\n"
    "       ILP.CONFIGURACAO,\n"
    "       ILP.PROCESSO,\n"
    "       case\n"
    "         when ILP.STATUS = 'A' then 'Andamento'\n"
    "         when ILP.STATUS = 'C' then 'Concluído'\n"
    "         when ILP.STATUS = 'E' then 'Erro'\n"
    "       end STATUS\n"
    "  from ITC_LOG_PROCESSO ILP\n"
    " where ILP.INICIO between :dataini and :datafim\n";

// The inner join gives no row for a run that has no occurrences. Column order and count must stay
// in step with kEncerramento, because the two are joined by a union that matches columns by
// position.
const char* const kOcorrencias =
    "select ILO.EXECUCAO,\n"
    "       ILP.MODULO,\n"
    "       'N' ULTIMO_REGISTRO,\n"
    "       ILP.CONFIGURACAO,\n"
    "       ILP.DESCRICAO DESCRICAO_PROCESSO,\n"
    "       ILO.DESCRICAO DESCRICAO_OCORRENCIA,\n"
    "       case\n"
    "         when ILO.TIPO = 'E' then 'Erro'\n"
    "         when ILO.TIPO = 'N' then 'Normal'\n"
    "         when ILO.TIPO = 'S' then 'SQL'\n"
    "         when ILO.TIPO = 'X' then 'XML'\n"
    "       end TIPO,\n"
    "       case\n"
    "         when ILO.ENTRADA_SAIDA = 'S' then 'Saída'\n"
    "         when ILO.ENTRADA_SAIDA = 'E' then 'Entrada'\n"
    "       end ENTRADA_SAIDA,\n"
    "       ILO.DETALHADO,\n"
    "       ILO.PROCESSO,\n"
    "       ILO.SEQUENCIA\n"
    "  from ITC_LOG_PROCESSO ILP\n"
    "  inner join ITC_LOG_OCORRENCIA ILO on (ILP.PROCESSO = ILO.PROCESSO)\n"
    " where ILP.INICIO between :dataini and :datafim\n";

// Adds one made-up closing row for each run whose STATUS is known and not 'A'. Its SEQUENCIA is
// one above the run's last: with occurrences up to 7 it gets 8, so in descending order it stands
// before them. For a run without occurrences both subqueries give null. The window's ends have
// names of their own here, so the whole union has four parameters to bind.
const char* const kEncerramento =
    "union\n"
    "select (Select max(execucao)\n"
    "          from ITC_LOG_OCORRENCIA\n"
    "         where PROCESSO = ILP.PROCESSO) EXECUCAO,\n"
    "       ILP.MODULO,\n"
    "       'S' ULTIMO_REGISTRO,\n"
    "       ILP.CONFIGURACAO,\n"
    "       ILP.DESCRICAO DESCRICAO_PROCESSO,\n"
    "       'Processamento Concluído' DESCRICAO_OCORRENCIA,\n"
    "       'Normal' TIPO,\n"
    "       'Saída' ENTRADA_SAIDA,\n"
    "       'N' DETALHADO,\n"
    "       ILP.PROCESSO,\n"
    "       (Select max(SEQUENCIA) + 1 SEQUENCIA\n"
    "          from ITC_LOG_OCORRENCIA\n"
    "         where PROCESSO = ILP.PROCESSO) SEQUENCIA\n"
    "  from ITC_LOG_PROCESSO ILP\n"
    " where ILP.INICIO between :dataini2 and :datafim2\n"
    "   and ILP.STATUS <> 'A'\n";

// Firebird: every column a cast to the log tables' types, so both branches agree.
const char* const kOcorrenciasFirebird =
    "select cast(ILO.EXECUCAO as TIMESTAMP) as EXECUCAO,\n"
    "       cast(ILP.MODULO as varchar(50)) as MODULO,\n"
    "       cast('N' as CHAR(1)) as ULTIMO_REGISTRO,\n"
    "       cast(ILP.CONFIGURACAO as varchar(250)) as CONFIGURACAO,\n"
    "       cast(ILP.DESCRICAO as varchar(400)) as DESCRICAO_PROCESSO,\n"
    "       cast(ILO.DESCRICAO as varchar(1000)) as DESCRICAO_OCORRENCIA,\n"
    "       case\n"
    "         when ILO.TIPO = 'E' then cast('Erro' as varchar(8))\n"
    "         when ILO.TIPO = 'N' then cast('Normal' as varchar(8))\n"
    "         when ILO.TIPO = 'S' then cast('SQL' as varchar(8))\n"
    "         when ILO.TIPO = 'X' then cast('XML' as varchar(8))\n"
    "       end as TIPO,\n"
    "       case\n"
    "         when ILO.ENTRADA_SAIDA = 'S' then cast('Saída' as varchar(8))\n"
    "         when ILO.ENTRADA_SAIDA = 'E' then cast('Entrada' as varchar(8))\n"
    "       end as ENTRADA_SAIDA,\n"
    "       cast(ILO.DETALHADO as CHAR(1)) as DETALHADO,\n"
    "       cast(ILO.PROCESSO as numeric(10,0)) as PROCESSO,\n"
    "       cast(ILO.SEQUENCIA as INTEGER) as SEQUENCIA\n"
    "  from ITC_LOG_PROCESSO ILP\n"
    "  inner join ITC_LOG_OCORRENCIA ILO on (ILP.PROCESSO = ILO.PROCESSO)\n"
    " where ILP.INICIO between :dataini and :datafim\n";

// Must keep the casts and the column order of kOcorrenciasFirebird. PROCESSO is the 10th column
// and SEQUENCIA the 11th, and ComandoLogDia sorts by those positions: a column added before them
// changes the order of the rows.
const char* const kEncerramentoFirebird =
    "union\n"
    "select cast((Select max(execucao)\n"
    "               from ITC_LOG_OCORRENCIA\n"
    "              where PROCESSO = ILP.PROCESSO) as TIMESTAMP) as EXECUCAO,\n"
    "       cast(ILP.MODULO as varchar(50)) as MODULO,\n"
    "       cast('S' as CHAR(1)) as ULTIMO_REGISTRO,\n"
    "       cast(ILP.CONFIGURACAO as varchar(250)) as CONFIGURACAO,\n"
    "       cast(ILP.DESCRICAO as varchar(400)) as DESCRICAO_PROCESSO,\n"
    "       cast('Processamento Concluído' as varchar(1000)) as DESCRICAO_OCORRENCIA,\n"
    "       cast('Normal' as varchar(8)) as TIPO,\n"
    "       cast('Saída' as varchar(8)) as ENTRADA_SAIDA,\n"
    "       cast('N' as CHAR(1)) as DETALHADO,\n"
    "       cast(ILP.PROCESSO as numeric(10,0)) as PROCESSO,\n"
    "       cast((Select max(SEQUENCIA) + 1 SEQUENCIA\n"
    "               from ITC_LOG_OCORRENCIA\n"
    "              where PROCESSO = ILP.PROCESSO) as INTEGER) as SEQUENCIA\n"
    "  from ITC_LOG_PROCESSO ILP\n"
    " where ILP.INICIO between :dataini2 and :datafim2\n"
    "   and ILP.STATUS <> 'A'\n";

}  // namespace

// The filter lists are checked first, so a bad list throws before any text is put together. The
// summary form returns early and uses neither firebird nor Detalhado.
QString ComandoLogDia(const TParConsulta& par, bool firebird)
{
    const QString filtro = filtroDoPar(par);
    if (par.TipoLog != QLatin1String("C"))
        return QString::fromUtf8(kResumo) + filtro + QStringLiteral("Order by ILP.PROCESSO desc");

    // Goes into the occurrence half only: the closing half has no ILO table to test, and its rows
    // carry the constant 'N', so they appear with or without the detailed occurrences.
    const QString detalhe = par.Detalhado ? QString() : QStringLiteral(" and ILO.DETALHADO = 'N' ");
    QString comando = QString::fromUtf8(firebird ? kOcorrenciasFirebird : kOcorrencias);
    comando += filtro;
    comando += detalhe;
    comando += QLatin1Char('\n');
    comando += QString::fromUtf8(firebird ? kEncerramentoFirebird : kEncerramento);
    // Each half of the union has its own where clause, so the filter is repeated; without it here,
    // closing rows of runs outside the filter would appear.
    comando += filtro;
    comando += firebird ? QStringLiteral("Order by 10 desc, 11 desc")
                        : QStringLiteral("Order by PROCESSO desc, SEQUENCIA desc");
    return comando;
}


// The condition is joined as it comes, without brackets, so one with an "or" at its outer level
// must bring its own. It may name ILO only for Ocorrencias, the one piece that joins that table.
QString ComandoParteDoMonitor(ParteMonitor parte, const TParConsulta& par, bool firebird, const QString& condicao)
{
    const QString filtro = filtroDoPar(par);
    QString comando;
    switch (parte) {
    case ParteMonitor::Processos:
        // Every run asked for, with whether it belongs in the window: a run the window leaves
        // out is still seen, so that its number is not taken for one not yet committed.
        comando = QStringLiteral("select ILP.INICIO, ILP.PROCESSO, ILP.STATUS,\n"
                                 "       case when ILP.INICIO between :dataini and :datafim ") +
                  filtro + QStringLiteral(" then 'S' else 'N' end DENTRO\n  from ITC_LOG_PROCESSO ILP\n where ") +
                  condicao + QLatin1Char('\n');
        // Returns here because the condition is already this statement's whole where clause; the
        // shared ending below would add it a second time.
        return comando;
    case ParteMonitor::Resumo:
        comando = QString::fromUtf8(kResumo) + filtro;
        break;
    case ParteMonitor::Ocorrencias:
        comando = QString::fromUtf8(firebird ? kOcorrenciasFirebird : kOcorrencias) + filtro;
        if (!par.Detalhado)
            comando += QStringLiteral(" and ILO.DETALHADO = 'N' ");
        break;
    case ParteMonitor::Encerramento:
        // The closing half stands alone here, so its leading "union" line, six characters, is cut
        // off. Its parameters are then renamed, so that the caller binds the same two names for
        // every piece.
        comando = QString::fromUtf8(firebird ? kEncerramentoFirebird : kEncerramento).mid(int(qstrlen("union\n"))) + filtro;
        comando.replace(QStringLiteral(":dataini2"), QStringLiteral(":dataini"));
        comando.replace(QStringLiteral(":datafim2"), QStringLiteral(":datafim"));
        break;
    }
    comando += QStringLiteral(" and ") + condicao + QLatin1Char('\n');
    return comando;
}

QString ComandoModulosDoLog()
{
    return QStringLiteral("Select distinct MODULO   from ITC_LOG_PROCESSO ") + QStringLiteral(" order by MODULO ");
}

// An empty list leaves out the where clause altogether, since "in ()" is not valid SQL.
QString ComandoProcessosDoLog(const QString& modulos)
{
    QString comando = QStringLiteral("Select distinct DESCRICAO   from ITC_LOG_PROCESSO ");
    if (!modulos.isEmpty())
        comando += QStringLiteral(" where MODULO in (") + ListaLiteraisVerificada(modulos) + QStringLiteral(")");
    comando += QStringLiteral(" order by DESCRICAO ");
    return comando;
}

QString ComandoConfiguracoesDoLog(const QString& modulos, const QString& processos)
{
    // The conditions are gathered before they are joined because either may be missing: the first
    // one present takes " where " and the next " and ". With only processes given, the DESCRICAO
    // condition is the one that follows " where ".
    QStringList condicoes;
    if (!modulos.isEmpty())
        condicoes << QStringLiteral(" MODULO in (") + ListaLiteraisVerificada(modulos) + QStringLiteral(")");
    if (!processos.isEmpty())
        condicoes << QStringLiteral("DESCRICAO in (") + ListaLiteraisVerificada(processos) + QStringLiteral(")");
    QString comando = QStringLiteral("Select distinct CONFIGURACAO   from ITC_LOG_PROCESSO ");
    for (int i = 0; i < condicoes.size(); ++i)
        comando += (i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + condicoes.at(i);
    comando += QStringLiteral(" order by 1 ");
    return comando;
}

// Keeps the rows' order and any repeated values; the list statements above bring each value once
// through their "distinct". The dataset is closed first, so whatever result it held is lost.
QStringList ValoresDoCampo(Db::SqlDataSet& sds, const QString& comando, const QString& campo)
{
    sds.close();
    sds.setCommandText(comando);
    sds.open();
    QStringList valores;
    while (!sds.eof()) {
        valores << sds.fieldAsText(campo);
        sds.next();
    }
    sds.close();
    return valores;
}

void PreencheLogDia(Db::SqlDataSet& sds, Db::ClientDataSet& cds, const TParConsulta& par, bool firebird,
                    const std::function<QDateTime()>& relogio)
{
    const bool completo = par.TipoLog == QLatin1String("C");
    // Built before either dataset is touched, so a malformed filter list throws with both still as
    // they were.
    const QString comando = ComandoLogDia(par, firebird);

    // With Minutos at 30 and the clock at 14:00:00, the window starts at 13:30:00. The minutes are
    // widened to 64 bits before the multiplication, as a 32-bit product would overflow above
    // 35,791,394 minutes.
    const QDateTime inicio = relogio().addSecs(-qint64(par.Minutos) * 60);
    const QDateTime fim = relogio();

    sds.close();
    sds.setCommandText(comando);
    sds.setParamDateTime(QStringLiteral("dataini"), inicio);
    sds.setParamDateTime(QStringLiteral("datafim"), fim);
    // Only the complete form's closing half names these two parameters; the summary statement does
    // not have them.
    if (completo) {
        sds.setParamDateTime(QStringLiteral("dataini2"), inicio);
        sds.setParamDateTime(QStringLiteral("datafim2"), fim);
    }
    sds.open();  // a failure here leaves the previous result in cds

    // Closes sds on every way out from here on, an exception while copying included. It is
    // declared before the update guard, so it is destroyed after it: the guard on cds is released
    // first, then the reader is closed.
    struct Fecha {
        Db::SqlDataSet& sds;
        ~Fecha() { sds.close(); }
    } fecha{sds};

    Db::ClientDataSet::UpdateGuard umaVez(cds);  // the grids are told once, at the end
    // From here the previous result is gone. The field definitions are rebuilt from the reader
    // because the two forms differ: seven columns in the summary, eleven in the complete form. The
    // index name is cleared as well, since the old index may use SEQUENCIA, which the summary
    // lacks.
    cds.close();
    cds.clearFieldDefs();
    cds.setIndexName(QString());
    cds.addFieldDefs(sds.fields());
    cds.clearIndexDefs();
    cds.createDataSet();
    cds.emptyDataSet();

    const int colunas = cds.fieldCount();
    // Fixed-width columns (the closing mark and the detail flag cast as CHAR(1), the status
    // words of a CASE on Firebird) come back blank-padded; the rows keep their values as
    // written, so that they show and compare as the words they are.
    const std::vector<bool> largura = sds.fixedWidthTextFields();
    // Worked out once for the whole result: when no column has a fixed width, the copy skips the
    // per-column test.
    const bool aparar = std::find(largura.cbegin(), largura.cend(), true) != largura.cend();
    int copiados = 0;
    {
        // Rows arrive with the highest run numbers first, so stopping early keeps the newest runs.
        // With a limit of 2, the second row makes copiados 2 and the result false. A limit of 0 or
        // less copies everything. In the complete form the limit counts occurrence and closing
        // rows, not runs, so the last run kept may be cut short.
        sds.readRows([&](const QVariant* valores, int quantos) {
            if (par.Ultimosreg > 0 && copiados >= par.Ultimosreg)
                return false;
            cds.insert();
            for (int c = 0; c < colunas && c < quantos; ++c) {
                if (aparar && largura[std::size_t(c)])
                    cds.setFieldValue(c, Db::withoutPadding(valores[c]));
                else
                    cds.setFieldValue(c, valores[c]);
            }
            cds.post();
            ++copiados;
            return par.Ultimosreg <= 0 || copiados < par.Ultimosreg;
        });
    }

    // The index is set up after the copy, so the rows go in without one. The summary has one row
    // for each run and PROCESSO is enough as its key; the complete form has many and needs
    // SEQUENCIA too. The move to the first row comes last because the inserts leave the cursor
    // elsewhere and the index decides which row is first.
    cds.clearIndexDefs();
    cds.addIndexDef(QStringLiteral("TOTIDX"), completo ? QStringLiteral("PROCESSO;SEQUENCIA") : QStringLiteral("PROCESSO"),
                    true);
    cds.setIndexName(QStringLiteral("TOTIDX"));
    cds.first();
}

}  // namespace Sentinela
