#include "SearchExport.h"

#include "ClientDataSet.h"
#include "DbAccess.h"
#include "Textos.h"

#include <QIODevice>
#include <QTemporaryFile>

#include <vector>

namespace Sentinela::Csv {

namespace {

// A value as the search window's grid shows it: its copy reads date-times as the wall clock
// they hold (ConsultaLog's LeDataHora) and trims texts; the grid shows date-times as
// dd/MM/yyyy HH:mm:ss.
QString shownAsInTheGrid(const QVariant& value, bool dateTime)
{
    if (dateTime)
        return Db::displayText(LeDataHora(value));
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
        return RetiraBrancos(value.toString());
    case QMetaType::QByteArray:
        return RetiraBrancos(QString::fromUtf8(value.toByteArray()));
    default:
        return Db::displayText(value);
    }
}

}  // namespace

SearchWritten writeSearch(const QSqlDatabase& db, const TFiltroPesquisa& filtro, const SearchOptions& options,
                          QIODevice& device)
{
    TFiltroPesquisa pesquisa = filtro;
    if (options.limit > 0)
        pesquisa.QtdRegistros = QString::number(options.limit);  // "Exibir os últimos N registros"

    // The statement and its parameters, as the search window's "Pesquisar" builds them (the
    // record limit in the statement, for the connection's kind of database).
    Db::SqlDataSet query(db);
    query.setCommandText(ComandoPesquisa(pesquisa, Db::driverName(db)));
    if (pesquisa.DataIni.isValid())
        query.setParamDateTime(QStringLiteral("dataini"), pesquisa.DataIni);
    if (pesquisa.DataFim.isValid())
        query.setParamDateTime(QStringLiteral("datafim"), pesquisa.DataFim);
    query.open();

    // The grid's columns, in its order, under its captions.
    struct Column {
        int field;
        bool dateTime;
    };
    std::vector<Column> columns;
    QStringList captions;
    const QList<Db::FieldDef> fields = query.fields();
    for (const ColunaResultado& coluna : ColunasResultado()) {
        if (!coluna.visivel && !options.allColumns)
            continue;
        const QString name = QString::fromUtf8(coluna.campo);
        int index = -1;
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                index = int(i);
        if (index < 0)
            continue;
        const bool dateTime = fields.at(index).type == QMetaType::QDateTime || name == QLatin1String("EXECUCAO") ||
                              name == QLatin1String("INICIO") || name == QLatin1String("FIM");
        columns.push_back({index, dateTime});
        captions << QString::fromUtf8(coluna.titulo);
    }

    // The statement gives the oldest run first; the grid shows the newest first. The lines go
    // to a scratch file as they come, and out again from the last one.
    QTemporaryFile scratch;
    if (!scratch.open())
        throw Db::DbError(QStringLiteral("não foi possível criar um arquivo temporário: %1").arg(scratch.errorString()));
    std::vector<qint64> starts;
    QStringList cells;
    QByteArray buffer;
    qint64 written = 0;
    query.readRows([&](const QVariant* values, int) {
        cells.clear();
        for (const Column& column : columns)
            cells << shownAsInTheGrid(values[column.field], column.dateTime);
        starts.push_back(written + buffer.size());
        buffer += record(cells, options.csv);
        if (buffer.size() >= (1 << 20)) {
            if (scratch.write(buffer) != buffer.size())
                throw Db::DbError(QStringLiteral("não foi possível gravar o arquivo temporário: %1").arg(scratch.errorString()));
            written += buffer.size();
            buffer.clear();
        }
        return true;
    });
    query.close();
    if (!buffer.isEmpty() && scratch.write(buffer) != buffer.size())
        throw Db::DbError(QStringLiteral("não foi possível gravar o arquivo temporário: %1").arg(scratch.errorString()));
    written += buffer.size();
    buffer.clear();
    scratch.flush();
    const uchar* lines = written > 0 ? scratch.map(0, written) : nullptr;
    if (written > 0 && !lines)
        throw Db::DbError(QStringLiteral("não foi possível ler o arquivo temporário: %1").arg(scratch.errorString()));

    const auto check = [&](qint64 result) {
        if (result < 0)
            throw Db::DbError(QStringLiteral("não foi possível gravar a exportação: %1").arg(device.errorString()));
    };
    check(device.write(byteOrderMark() + record(captions, options.csv)));
    const qsizetype rows = qsizetype(starts.size());
    const qsizetype shown = options.limit > 0 ? std::min<qsizetype>(rows, options.limit) : rows;
    for (qsizetype i = 0; i < shown; ++i) {
        const qsizetype row = rows - 1 - i;
        const qint64 begin = starts[std::size_t(row)];
        const qint64 end = row + 1 < rows ? starts[std::size_t(row + 1)] : written;
        buffer.append(reinterpret_cast<const char*>(lines + begin), end - begin);
        if (buffer.size() >= (1 << 20)) {
            check(device.write(buffer));
            buffer.clear();
        }
    }
    check(device.write(buffer));
    return {rows, shown};
}

}  // namespace Sentinela::Csv
