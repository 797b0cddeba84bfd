#pragma once
// CSV export of a grid as the user sees it: the rows the view shows (a filtering proxy's
// rows only), the columns it shows in its order, each under its caption, each cell as it is
// displayed (date-times as dd/MM/yyyy HH:mm:ss). The file is RFC 4180 - fields separated by
// commas, quoted when they hold a separator, a quote or a line break, quotes doubled, lines
// ended by CR LF - in UTF-8 with a byte order mark, so that spreadsheet programs read the
// accents.
//
// A cell that a spreadsheet would take for a formula (it begins with =, +, -, @, a tab or a
// carriage return and is not a plain number) is written with a leading apostrophe: the log
// holds texts from outside (messages, error texts) that must open as text, not run.
//
// The functions touch the model and the view only to read them: call them from the thread
// that owns the view (the window's).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QHeaderView;
class QIODevice;
class QTableView;

namespace Sentinela::Csv {

struct Options {
    QChar separator = QLatin1Char(',');  // ';' for spreadsheets set to Brazilian lists
    bool formulaGuard = true;
};

// One field, quoted where needed.
QString field(const QString& text, const Options& options = {});
// A whole line: the fields, separated, in UTF-8, ended by CR LF.
QByteArray record(const QStringList& fields, const Options& options = {});
// The UTF-8 byte order mark that begins every file.
QByteArray byteOrderMark();

// The columns a view shows (hidden ones left out), in the order it shows them.
QList<int> shownColumns(const QHeaderView& header);

// Called every few hundred rows with the rows written and the total; returning false stops
// the export (which then reports "Exportação interrompida.").
using Progress = std::function<bool(int written, int total)>;

// Writes the byte order mark, a line of the columns' captions (the model's horizontal header
// texts) and a line per row of the model, in the model's order. Returns an empty text, or why
// it stopped.
QString write(const QAbstractItemModel& model, const QList<int>& columns, QIODevice& device,
              const Options& options = {}, const Progress& progress = {});

// The view's rows and columns as shown, to a file that is replaced only when complete.
// Returns an empty text, or the reason (Portuguese), for a message box.
QString exportView(const QTableView& view, const QString& path, const Options& options = {},
                   const Progress& progress = {});

}  // namespace Sentinela::Csv
