#pragma once
// CSV export of a grid as the user sees it: the rows the view shows (a filtering proxy's rows
// only), the columns it shows in its order, each under its caption, each cell as it is
// displayed. The fields and the file's form are CsvExport.h's.
//
// The functions touch the view only to read it: call them from the thread that owns the view
// (the window's).

#include "CsvExport.h"

#include <QList>
#include <QString>

class QHeaderView;
class QTableView;

namespace Sentinela::Csv {

// The columns a view shows (hidden ones left out), in the order it shows them.
QList<int> shownColumns(const QHeaderView& header);

// The view's rows and columns as shown, to a file that is replaced only when complete.
// Returns an empty text, or the reason (Portuguese), for a message box.
QString exportView(const QTableView& view, const QString& path, const Options& options = {},
                   const Progress& progress = {});

}  // namespace Sentinela::Csv
