/*
 * Presents a log dataset to the grid: field names become column titles, the words of TIPO pass
 * through palavraMostrada, rows whose TIPO is Erro turn red, and cells are not editable. Other
 * requests go to FilterRowModel. The TIPO tests work on source positions, so data takes its proxy
 * index through mapToSource first.
 */
#include "ModeloGradeLog.h"

#include "ClientDataSet.h"
#include "PalavrasDoLog.h"
#include "PesquisaLog.h"

#include <QColor>

namespace Sentinela {

using Db::ClientDataSet;

QVariant TModeloGradeLog::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && sourceModel()) {
        const QString campo = sourceModel()->headerData(section, orientation, role).toString();
        // Names match without regard to case; a field absent from ColunasGrade keeps its own name
        // as title.
        for (const auto& coluna : TfrmPesquisaLog::ColunasGrade())
            if (campo.compare(QLatin1String(coluna.campo), Qt::CaseInsensitive) == 0)
                return TituloColuna({coluna.campo, coluna.titulo, coluna.visivel});
        return campo;
    }
    return FilterRowModel::headerData(section, orientation, role);
}

QVariant TModeloGradeLog::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ForegroundRole && index.isValid()) {
        const auto* cds = qobject_cast<const ClientDataSet*>(sourceModel());
        const int campoTipo = cds ? cds->fieldIndex(QStringLiteral("TIPO")) : -1;
        if (campoTipo >= 0) {
            const QModelIndex origem = mapToSource(index);
            // Compares the dataset's own word, not the one palavraMostrada gives, so the colour
            // does not depend on the wording shown.
            if (Db::displayText(cds->value(origem.row(), campoTipo)) == QLatin1String("Erro"))
                return QColor(Qt::red);
        }
        return {};
    }
    if (role == Qt::DisplayRole && index.isValid() && ehColunaDeTipo(mapToSource(index).column()))
        return palavraMostrada(FilterRowModel::data(index, role).toString());
    return FilterRowModel::data(index, role);
}

QString TModeloGradeLog::shownText(const QModelIndex& sourceIndex) const
{
    const QString texto = FilterRowModel::shownText(sourceIndex);
    // The index is already a source one, so its column is tested without mapToSource, unlike in
    // data.
    return ehColunaDeTipo(sourceIndex.column()) ? palavraMostrada(texto) : texto;
}

bool TModeloGradeLog::ehColunaDeTipo(int colunaOrigem) const
{
    const auto* cds = qobject_cast<const ClientDataSet*>(sourceModel());
    // The check for >= 0 keeps column -1, that of an invalid index, from matching a negative
    // fieldIndex.
    return cds && colunaOrigem >= 0 && colunaOrigem == cds->fieldIndex(QStringLiteral("TIPO"));
}

Qt::ItemFlags TModeloGradeLog::flags(const QModelIndex& index) const
{
    return FilterRowModel::flags(index) & ~Qt::ItemIsEditable;
}

}  // namespace Sentinela
