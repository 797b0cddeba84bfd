#include "CsvViewExport.h"

#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

namespace Sentinela::Csv {

QList<int> shownColumns(const QHeaderView& header)
{
    QList<int> columns;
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
        return QStringLiteral("Não há resultado para exportar.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, file.errorString());
    const QString reason = write(*view.model(), shownColumns(*view.horizontalHeader()), file, options, progress);
    if (!reason.isEmpty()) {
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString());
    return {};
}

}  // namespace Sentinela::Csv
