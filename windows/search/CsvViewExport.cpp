/*
 * Writes a table view to a CSV file: shownColumns turns the header's order into the model's column
 * numbers, and exportView hands them with the model to write, over a QSaveFile that reaches the
 * target path only through commit.
 */
#include "CsvViewExport.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::CsvViewExport)
};

}  // namespace

namespace Sentinela::Csv {

QList<int> shownColumns(const QHeaderView& header)
{
    QList<int> columns;
    // Walks visual positions but collects logical ones: with logical 2 dragged before 0 and 1, and
    // 1 hidden, the result is 2, 0.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical >= 0 && !header.isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

QString exportView(const QTableView& view, const QString& path, const Options& options, const Progress& progress)
{
    if (!view.model())
        return Texto::tr("Não há resultado para exportar.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Texto::tr("Não foi possível criar o arquivo %1: %2").arg(path, file.errorString());
    const QString reason = write(*view.model(), shownColumns(*view.horizontalHeader()), file, options, progress);
    if (!reason.isEmpty()) {
        // Drops what was written so far, so a partial export does not replace a file already at
        // the path.
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return Texto::tr("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString());
    return {};
}

}  // namespace Sentinela::Csv
