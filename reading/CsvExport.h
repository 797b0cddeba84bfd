#pragma once
// CSV export: the fields, the lines and a whole model, as every reader writes them (a grid as
// the user sees it: CsvViewExport.h; a search of the log: SearchExport.h). Each cell is written
// as it is displayed (date-times as dd/MM/yyyy HH:mm:ss). The file is RFC 4180 - fields
// separated by commas, quoted when they hold a separator, a quote or a line break, quotes
// doubled, lines ended by CR LF - in UTF-8 with a byte order mark, so that spreadsheet programs
// read the accents.
//
// A cell that a spreadsheet would take for a formula (it begins with =, +, -, @, a tab or a
// carriage return and is not a plain number) is written with a leading apostrophe: the log
// holds texts from outside (messages, error texts) that must open as text, not run.
//
// The functions touch a model only to read it: call them from the thread that owns it. No
// widget here: a terminal or a web reader writes CSV without the widget library.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QIODevice;

namespace Sentinela::Csv {

struct Options {
    QChar separator = QLatin1Char(',');  // ';' for spreadsheets set to Brazilian lists
    bool formulaGuard = true;
};

// One field, quoted where needed.
QString field(const QString& text, const Options& options = {});
// A whole line: the fields, separated, in UTF-8, ended by CR LF.
QByteArray record(const QStringList& fields, const Options& options = {});

// The same line appended to `out`, for writers of many lines: `line` is the caller's scratch
// text, kept between calls so that a line costs no allocation once the buffers have grown.
void appendRecord(QByteArray& out, QString& line, const QStringList& fields, const Options& options = {});
// The UTF-8 byte order mark that begins every file.
QByteArray byteOrderMark();

// Called every few hundred rows with the rows written and the total; returning false stops
// the export (which then reports "Exportação interrompida.").
using Progress = std::function<bool(int written, int total)>;

// Writes the byte order mark, a line of the columns' captions (the model's horizontal header
// texts) and a line per row of the model, in the model's order. Returns an empty text, or why
// it stopped.
QString write(const QAbstractItemModel& model, const QList<int>& columns, QIODevice& device,
              const Options& options = {}, const Progress& progress = {});

}  // namespace Sentinela::Csv
