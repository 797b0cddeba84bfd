#include "SearchExport.h"

#include "ClientDataSet.h"
#include "DbAccess.h"
#include "PalavrasDoLog.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QDate>
#include <QIODevice>

#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::SearchExport)
};

}  // namespace

namespace Sentinela::Csv {

namespace {

// A value as the search window's grid shows it: its copy reads date-times as the wall clock
// they hold (ConsultaLog's LeDataHora) and trims texts; the grid shows date-times as
// dd/MM/yyyy HH:mm:ss.
// "yyyy-MM-ddTHH:mm:ss[.zzz]" (the text an SQLite log holds) as dd/MM/yyyy HH:mm:ss, digit by
// digit: the wall clock it holds, whatever the local zone says of it. False for any other text.
bool isoAsInTheGrid(QStringView text, QString& shown)
{
    if (text.size() < 19 || text.at(4) != u'-' || text.at(7) != u'-' || (text.at(10) != u'T' && text.at(10) != u' ') ||
        text.at(13) != u':' || text.at(16) != u':')
        return false;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!text.at(i).isDigit())
            return false;
    const auto number = [&](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i)
            value = value * 10 + (text.at(i).unicode() - u'0');
        return value;
    };
    if (!QDate::isValid(number(0, 4), number(5, 2), number(8, 2)) || number(11, 2) > 23 || number(14, 2) > 59 ||
        number(17, 2) > 59)
        return false;
    const QChar out[19] = {text.at(8),  text.at(9),  u'/',        text.at(5),  text.at(6),  u'/',        text.at(0),
                           text.at(1),  text.at(2),  text.at(3),  u' ',        text.at(11), text.at(12), u':',
                           text.at(14), text.at(15), u':',        text.at(17), text.at(18)};
    shown = QString(out, 19);
    return true;
}

QString shownAsInTheGrid(const QVariant& value, bool dateTime)
{
    if (dateTime) {
        QString shown;
        if (value.typeId() == QMetaType::QString && isoAsInTheGrid(*static_cast<const QString*>(value.constData()), shown))
            return shown;
        return Db::displayText(LeDataHora(value));
    }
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

QVariant variantOf(const Db::SqlDataSet::RawCell& cell)
{
    using Kind = Db::SqlDataSet::RawCell::Kind;
    switch (cell.kind) {
    case Kind::Integer:
        return QVariant(qlonglong(cell.integer));
    case Kind::Real:
        return QVariant(cell.real);
    case Kind::Text:
        return QVariant(QString::fromUtf8(cell.data, cell.size));
    case Kind::Blob:
        return QVariant(QByteArray(cell.data, cell.size));
    case Kind::Null:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

// One cell of the grid, from SQLite's bytes, as appendRecord would write the text the grid
// shows for it.
void appendRawCell(QByteArray& out, QString& scratch, const Db::SqlDataSet::RawCell& cell, bool dateTime,
                   const Options& options)
{
    using Kind = Db::SqlDataSet::RawCell::Kind;
    const auto slow = [&] {
        QByteArray line;
        appendRecord(line, scratch, {shownAsInTheGrid(variantOf(cell), dateTime)}, options);
        out.append(line.constData(), line.size() - 2);  // (without its CR LF)
    };
    if (cell.kind == Kind::Integer && !dateTime) {
        out += QByteArray::number(cell.integer);
        return;
    }
    if (cell.kind != Kind::Text) {
        if (cell.kind != Kind::Null)
            return slow();
        if (!dateTime)
            return;  // empty
        return slow();
    }
    const char* begin = cell.data;
    const char* end = cell.data + cell.size;
    if (dateTime) {
        // "yyyy-MM-ddTHH:mm:ss..." as dd/MM/yyyy HH:mm:ss.
        QString shown;
        const QString text = QString::fromLatin1(begin, std::min<qsizetype>(cell.size, 23));
        if (cell.size >= 19 && cell.size <= 23 && isoAsInTheGrid(text, shown)) {
            out += shown.toLatin1();
            return;
        }
        return slow();
    }
    while (begin < end && static_cast<unsigned char>(*begin) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 0x20)
        --end;
    if (begin == end)
        return;
    const char first = *begin;
    if (options.formulaGuard && (first == '=' || first == '@' || first == '+' || first == '-'))
        return slow();  // (the guard's rule, once: rare)
    const char separator = char(options.separator.unicode());
    bool quote = false;
    for (const char* p = begin; p < end && !quote; ++p)
        quote = *p == separator || *p == '"' || *p == '\n' || *p == '\r';
    if (!quote) {
        out.append(begin, end - begin);
        return;
    }
    out += '"';
    for (const char* p = begin; p < end; ++p) {
        if (*p == '"')
            out += '"';
        out += *p;
    }
    out += '"';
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
    query.setCommandText(ComandoPesquisa(pesquisa, Db::driverName(db), OrdemPesquisa::MaisNovoPrimeiro));
    if (pesquisa.DataIni.isValid())
        query.setParamDateTime(QStringLiteral("dataini"), pesquisa.DataIni);
    if (pesquisa.DataFim.isValid())
        query.setParamDateTime(QStringLiteral("datafim"), pesquisa.DataFim);
    query.open();

    // The grid's columns, in its order, under its captions.
    struct Column {
        int field;
        bool dateTime;
        bool word;  // a word the statement writes for a code (TIPO): shown in the language in use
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
        columns.push_back({index, dateTime, name == QLatin1String("TIPO")});
        captions << TituloColuna(coluna);
    }

    // The newest run first, as the grid shows them, straight from the statement: each line is
    // written as its row comes, so that the export holds no more than a buffer of lines.
    const auto check = [&](qint64 result) {
        if (result < 0)
            throw Db::DbError(Texto::tr("não foi possível gravar a exportação: %1").arg(device.errorString()));
    };
    QByteArray buffer = byteOrderMark() + record(captions, options.csv);
    QStringList cells;
    QString line;
    qsizetype rows = 0;
    const auto rowDone = [&] {
        buffer += "\r\n";
        ++rows;
        if (buffer.size() >= (1 << 20)) {
            check(device.write(buffer));
            buffer.clear();
        }
        return options.limit <= 0 || rows < options.limit;
    };
    // SQLite: the cells' bytes go out as they are, where the grid shows them as they are (texts
    // without their blanks at both ends, dates in their digits); any other cell, and every
    // other database, through the grid's own reading of the value.
    const bool asciiSeparator = options.csv.separator.unicode() < 0x80;
    const bool raw = asciiSeparator && query.readRawRows([&](const Db::SqlDataSet::RawCell* row, int) {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c > 0)
                buffer += char(options.csv.separator.unicode());
            appendRawCell(buffer, line, row[columns[c].field], columns[c].dateTime, options.csv);
        }
        return rowDone();
    });
    if (!raw)
        query.readRows([&](const QVariant* values, int) {
            cells.clear();
            for (const Column& column : columns)
                cells << shownAsInTheGrid(values[column.field], column.dateTime);
            appendRecord(buffer, line, cells, options.csv);
            ++rows;
            if (buffer.size() >= (1 << 20)) {
                check(device.write(buffer));
                buffer.clear();
            }
            return options.limit <= 0 || rows < options.limit;
        });
    query.close();
    check(device.write(buffer));
    return {rows, rows};
}

}  // namespace Sentinela::Csv
