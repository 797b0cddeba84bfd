/*
 * Turns table cells into CSV text and streams a whole model to a device. Each row passes from
 * display text to a list of cells, then through record and appendRecord, which escape the cells
 * one by one and encode the line as UTF-8. The standalone field function applies the same escaping
 * through separate code, so a change to the rules must be made in both places. No state is kept
 * between calls; write holds its own row buffer.
 */
#include "CsvExport.h"

#include "ClientDataSet.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QIODevice>
#include <QStringEncoder>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::CsvExport)
};

}  // namespace

namespace Sentinela::Csv {

namespace {

bool plainNumber(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok && !text.contains(QLatin1Char(' '));
}

bool looksLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
        return true;
    // A sign alone is ambiguous: "-12" stays as it is, while "-A1" gets the apostrophe.
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return !plainNumber(text);
    return false;
}

}  // namespace

QString field(const QString& text, const Options& options)
{
    // The guard comes before the quoting so that the apostrophe lands inside the quotes: =A1,"x"
    // becomes "'=A1,""x""".
    QString value = options.formulaGuard && looksLikeFormula(text) ? QLatin1Char('\'') + text : text;
    const bool quote = value.contains(options.separator) || value.contains(QLatin1Char('"')) ||
                       value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    if (!quote)
        return value;
    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

namespace {

void appendField(QString& line, const QString& text, const Options& options)
{
    const bool guard = options.formulaGuard && looksLikeFormula(text);
    bool quote = false;
    for (const QChar c : text) {
        if (c == options.separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    if (!quote && !guard) {
        line += text;
        return;
    }
    if (quote)
        line += QLatin1Char('"');
    if (guard)
        line += QLatin1Char('\'');
    // Doubling needs no test of quote, since a text holding a quotation mark has already set it.
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    if (quote)
        line += QLatin1Char('"');
}

}  // namespace

void appendRecord(QByteArray& out, QString& line, const QStringList& fields, const Options& options)
{
    line.clear();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += options.separator;
        appendField(line, fields.at(i), options);
    }
    line += QLatin1String("\r\n");
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype start = out.size();
    // requiredSpace is an upper bound, so the array is grown to it first and cut back below to the
    // bytes really written.
    out.resize(start + utf8.requiredSpace(line.size()));
    char* end = utf8.appendToBuffer(out.data() + start, line);
    out.resize(end - out.constData());
}

QByteArray record(const QStringList& fields, const Options& options)
{
    QByteArray out;
    QString line;
    appendRecord(out, line, fields, options);
    return out;
}

QByteArray byteOrderMark()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

QString write(const QAbstractItemModel& model, const QList<int>& columns, QIODevice& device, const Options& options,
              const Progress& progress)
{
    const auto failed = [&] {
        return Texto::tr("Não foi possível gravar a exportação: %1").arg(device.errorString());
    };
    QStringList captions;
    for (const int column : columns)
        captions << Db::displayText(model.headerData(column, Qt::Horizontal, Qt::DisplayRole));
    if (device.write(byteOrderMark() + record(captions, options)) < 0)
        return failed();
    const int rows = model.rowCount();
    QByteArray buffer;
    QStringList cells;
    for (int row = 0; row < rows; ++row) {
        cells.clear();
        for (const int column : columns)
            cells << Db::displayText(model.index(row, column).data(Qt::DisplayRole));
        buffer += record(cells, options);
        // Rows are gathered into blocks of at least 64 KiB; the last row flushes whatever remains.
        // A model without rows leaves just the caption line.
        if (buffer.size() >= (1 << 16) || row + 1 == rows) {
            if (device.write(buffer) < 0)
                return failed();
            buffer.clear();
        }
        // With 1200 rows this reports 500, 1000 and 1200. The count may include rows still in the
        // buffer, which are dropped if the export stops here.
        if (progress && (row % 500 == 499 || row + 1 == rows) && !progress(row + 1, rows))
            return Texto::tr("Exportação interrompida.");
    }
    return {};
}

}  // namespace Sentinela::Csv
