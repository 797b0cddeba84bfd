#pragma once
// TModeloGradeLog: the search window's grid over its result cdsLog.
//
// It shows the dataset's fields with the captions of the window's grid columns (a field that
// has none shows its name), the kinds' words in the language of the texts (PalavrasDoLog.h),
// error rows in red text, and nothing editable; the filter row's conditions are FilterRowModel's,
// on the texts as shown.
// Thread: the thread of the windows. It does not own the dataset.

#include "FilterRowModel.h"

namespace Sentinela {

class TModeloGradeLog : public FilterRowModel {
    Q_OBJECT
public:
    using FilterRowModel::FilterRowModel;
    // The caption of a source column's field, or its field name.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    QString shownText(const QModelIndex& sourceIndex) const override;

private:
    bool ehColunaDeTipo(int colunaOrigem) const;
};

}  // namespace Sentinela
