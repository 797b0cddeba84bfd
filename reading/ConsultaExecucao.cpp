/*
 * Reads runs, occurrences, statement texts and payloads of the ITC_LOG tables into plain values.
 * No state survives a call: a function opens its own dataset on the caller's connection, binds its
 * parameters, walks forward and closes it. Row limits are not part of the SQL; the loops stop
 * fetching at the count, and a row still waiting there tells that more follow. The functions
 * returning runs share one column list and one row converter, while a page of occurrences is
 * completed by two further queries over the same sequence range.
 */
#include "ConsultaExecucao.h"

#include "DbAccess.h"

#include <QHash>

namespace Sentinela::Consulta {

using Db::SqlDataSet;

namespace {

// These names must cover what execucaoDaLinha reads. The text ends without a blank, so a clause
// appended to it starts with one.
const char kColunasExecucao[] =
    "select PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, INICIO, FIM, STATUS from ITC_LOG_PROCESSO";

// Texts of fixed-width columns come back blank-padded on some servers (Firebird CHAR).
QString codigo(const SqlDataSet& sds, const QString& campo)
{
    return sds.fieldAsText(campo).trimmed();
}

// A null column gives an invalid QDateTime, so a run whose FIM is null comes back with an invalid
// end.
QDateTime dataHora(const SqlDataSet& sds, const QString& campo)
{
    return sds.isNull(campo) ? QDateTime() : sds.fieldAsDateTime(campo);
}

// Needs the dataset on a row; it neither moves nor closes it.
Follow::RunInfo execucaoDaLinha(const SqlDataSet& sds)
{
    Follow::RunInfo run;
    run.run = sds.fieldAsInt64(QStringLiteral("PROCESSO"));
    run.module = sds.fieldAsText(QStringLiteral("MODULO"));
    run.configuration = sds.fieldAsText(QStringLiteral("CONFIGURACAO"));
    run.description = sds.fieldAsText(QStringLiteral("DESCRICAO"));
    run.start = dataHora(sds, QStringLiteral("INICIO"));
    run.end = dataHora(sds, QStringLiteral("FIM"));
    run.status = codigo(sds, QStringLiteral("STATUS"));
    return run;
}

// Reads the runs of an open statement, at most `quantas` (none: every one).
QList<Follow::RunInfo> execucoes(SqlDataSet& sds, int quantas, bool* haMais)
{
    QList<Follow::RunInfo> runs;
    // The size is tested before a row is taken, so stopping at the limit leaves the dataset on the
    // first unread row. With 5 rows, a limit of 5 ends at eof and reports no more; a limit of 4
    // stops on the fifth row and reports more.
    while (!sds.eof() && (quantas <= 0 || runs.size() < quantas)) {
        runs << execucaoDaLinha(sds);
        sds.next();
    }
    // Asked before close(), while the dataset still has its position.
    if (haMais)
        *haMais = !sds.eof();
    sds.close();
    return runs;
}

}  // namespace

std::optional<Follow::RunInfo> LeExecucao(const QSqlDatabase& db, qint64 processo)
{
    SqlDataSet sds(db);
    sds.setCommandText(QLatin1String(kColunasExecucao) + QStringLiteral(" where PROCESSO = :processo"));
    sds.setParamInteger(QStringLiteral("processo"), processo);
    sds.open();
    const QList<Follow::RunInfo> runs = execucoes(sds, 1, nullptr);
    if (runs.isEmpty())
        return std::nullopt;
    return runs.first();
}

QList<OcorrenciaDaExecucao> LeOcorrencias(const QSqlDatabase& db, qint64 processo, qint64 depois, int quantas,
                                          bool* haMais)
{
    // With 0 the loop would take no row yet could report more, and a caller paging by the last
    // sequence would never advance.
    quantas = std::max(1, quantas);
    QList<OcorrenciaDaExecucao> lidas;
    {
        // The block ends this dataset before the next ones open on the same connection.
        SqlDataSet sds(db);
        sds.setCommandText(QStringLiteral("select PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, DETALHADO "
                                          "from ITC_LOG_OCORRENCIA where PROCESSO = :processo and SEQUENCIA > :depois "
                                          "order by SEQUENCIA"));
        sds.setParamInteger(QStringLiteral("processo"), processo);
        sds.setParamInteger(QStringLiteral("depois"), depois);
        sds.open();
        while (!sds.eof() && lidas.size() < quantas) {
            OcorrenciaDaExecucao item;
            Follow::Occurrence& o = item.ocorrencia;
            o.run = processo;
            o.sequence = sds.fieldAsInt64(QStringLiteral("SEQUENCIA"));
            o.time = dataHora(sds, QStringLiteral("EXECUCAO"));
            o.message = sds.fieldAsText(QStringLiteral("DESCRICAO"));
            o.kind = codigo(sds, QStringLiteral("TIPO"));
            o.direction = codigo(sds, QStringLiteral("ENTRADA_SAIDA"));
            o.detail = codigo(sds, QStringLiteral("DETALHADO"));
            lidas << item;
            sds.next();
        }
        if (haMais)
            *haMais = !sds.eof();
        sds.close();
    }
    // Without this, last() below would be called on an empty list.
    if (lidas.isEmpty())
        return lidas;

    // What lies beside the occurrences of the page: the number of statement pieces, and the
    // payloads, by sequence (without reading the texts).
    const qint64 ultima = lidas.last().ocorrencia.sequence;
    // Maps a sequence to its index in lidas. The indexes hold because lidas neither grows nor is
    // reordered from here on.
    QHash<qint64, qsizetype> posicao;
    for (qsizetype i = 0; i < lidas.size(); ++i)
        posicao.insert(lidas.at(i).ocorrencia.sequence, i);
    // Both statements must name these three parameters. The range is the page's own: with depois
    // 10 and rows 11, 12 and 15 read, it covers 11 to 15, and the next page starts from depois 15.
    const auto daPagina = [&](SqlDataSet& sds, const QString& comando) {
        sds.setCommandText(comando);
        sds.setParamInteger(QStringLiteral("processo"), processo);
        sds.setParamInteger(QStringLiteral("depois"), depois);
        sds.setParamInteger(QStringLiteral("ultima"), ultima);
        sds.open();
    };
    {
        SqlDataSet sds(db);
        daPagina(sds, QStringLiteral("select SEQUENCIA, count(*) PECAS from ITC_LOG_SQL where PROCESSO = :processo and "
                                     "SEQUENCIA > :depois and SEQUENCIA <= :ultima group by SEQUENCIA"));
        for (; !sds.eof(); sds.next()) {
            // Sequences without pieces have no group here and keep the default 0; a group whose
            // sequence is not on the page is skipped.
            const auto it = posicao.constFind(sds.fieldAsInt64(QStringLiteral("SEQUENCIA")));
            if (it != posicao.cend())
                lidas[it.value()].pecasSql = sds.fieldAsInteger(QStringLiteral("PECAS"));
        }
        sds.close();
    }
    {
        SqlDataSet sds(db);
        daPagina(sds, QStringLiteral("select SEQUENCIA from ITC_LOG_XML where PROCESSO = :processo and "
                                     "SEQUENCIA > :depois and SEQUENCIA <= :ultima"));
        for (; !sds.eof(); sds.next()) {
            const auto it = posicao.constFind(sds.fieldAsInt64(QStringLiteral("SEQUENCIA")));
            if (it != posicao.cend())
                lidas[it.value()].temXml = true;
        }
        sds.close();
    }
    return lidas;
}

std::optional<QString> TextoSql(const QSqlDatabase& db, qint64 processo, qint64 sequencia)
{
    SqlDataSet sds(db);
    sds.setCommandText(QStringLiteral("select SQL, CONTADOR from ITC_LOG_SQL where PROCESSO = :processo and "
                                      "SEQUENCIA = :sequencia order by CONTADOR"));
    sds.setParamInteger(QStringLiteral("processo"), processo);
    sds.setParamInteger(QStringLiteral("sequencia"), sequencia);
    sds.open();
    // No row at all gives nullopt, whereas rows holding empty text give an empty string.
    if (sds.eof()) {
        sds.close();
        return std::nullopt;
    }
    QString texto;
    // Joined with no separator and no trimming, since a cut may fall beside a blank or inside a
    // word: "select A " and "from B" give "select A from B".
    for (; !sds.eof(); sds.next())
        texto += sds.fieldAsText(QStringLiteral("SQL"));
    sds.close();
    return texto;
}

std::optional<QString> TextoXml(const QSqlDatabase& db, qint64 processo, qint64 sequencia)
{
    SqlDataSet sds(db);
    sds.setCommandText(QStringLiteral("select XML from ITC_LOG_XML where PROCESSO = :processo and SEQUENCIA = :sequencia"));
    sds.setParamInteger(QStringLiteral("processo"), processo);
    sds.setParamInteger(QStringLiteral("sequencia"), sequencia);
    sds.open();
    if (sds.eof()) {
        sds.close();
        return std::nullopt;
    }
    const QVariant valor = sds.fieldValue(QStringLiteral("XML"));
    sds.close();
    // The value may arrive as bytes or as text, so its type is checked at run time. A row with a
    // null XML gives an empty string, not nullopt.
    if (valor.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(valor.toByteArray());
    return valor.toString();
}

QList<Follow::RunInfo> ExecucoesDoPeriodo(const QSqlDatabase& db, const QDateTime& inicio, const QDateTime& fim,
                                          int quantas, bool* haMais)
{
    SqlDataSet sds(db);
    sds.setCommandText(QLatin1String(kColunasExecucao) +
                       QStringLiteral(" where INICIO between :inicio and :fim order by PROCESSO"));
    sds.setParamDateTime(QStringLiteral("inicio"), inicio);
    sds.setParamDateTime(QStringLiteral("fim"), fim);
    sds.open();
    // Here a limit of 0 or less reads every run of the period.
    return execucoes(sds, quantas, haMais);
}

QList<Follow::RunInfo> UltimasExecucoes(const QSqlDatabase& db, const QString& configuracao, const QString& modulo,
                                        int quantas)
{
    SqlDataSet sds(db);
    // The module condition and its parameter hang on the same test and must change together, so
    // that no parameter is bound that the text lacks.
    sds.setCommandText(QLatin1String(kColunasExecucao) + QStringLiteral(" where CONFIGURACAO = :configuracao") +
                       (modulo.isEmpty() ? QString() : QStringLiteral(" and MODULO = :modulo")) +
                       QStringLiteral(" and FIM is not null order by PROCESSO desc"));
    sds.setParamText(QStringLiteral("configuracao"), configuracao);
    if (!modulo.isEmpty())
        sds.setParamText(QStringLiteral("modulo"), modulo);
    sds.open();
    // Raised to 1 because execucoes takes 0 as no limit, which would walk the whole history of the
    // configuration.
    return execucoes(sds, std::max(1, quantas), nullptr);
}

QList<qint64> ExecucoesEmAndamento(const QSqlDatabase& db, qint64 ate, int quantas)
{
    SqlDataSet sds(db);
    sds.setCommandText(QStringLiteral("select PROCESSO from ITC_LOG_PROCESSO where FIM is null and PROCESSO <= :ate"));
    sds.setParamInteger(QStringLiteral("ate"), ate);
    sds.open();
    QList<qint64> numeros;
    // Unlike in execucoes, a limit of 0 or less gives an empty list.
    for (; !sds.eof() && numeros.size() < quantas; sds.next())
        numeros << sds.fieldAsInt64(QStringLiteral("PROCESSO"));
    sds.close();
    return numeros;
}

QList<QDateTime> ErrosDoPeriodo(const QSqlDatabase& db, const QDateTime& inicio, const QDateTime& fim, int quantas,
                                bool* haMais)
{
    SqlDataSet sds(db);
    // There is no order by, so the times come as the database returns them, not necessarily
    // ascending.
    sds.setCommandText(QStringLiteral("select EXECUCAO from ITC_LOG_OCORRENCIA where EXECUCAO between :inicio and :fim "
                                      "and TIPO = 'E'"));
    sds.setParamDateTime(QStringLiteral("inicio"), inicio);
    sds.setParamDateTime(QStringLiteral("fim"), fim);
    sds.open();
    QList<QDateTime> horas;
    for (; !sds.eof() && horas.size() < quantas; sds.next())
        horas << dataHora(sds, QStringLiteral("EXECUCAO"));
    // With a limit of 0 nothing is read, and this still tells whether the period has an error.
    if (haMais)
        *haMais = !sds.eof();
    sds.close();
    return horas;
}

}  // namespace Sentinela::Consulta
