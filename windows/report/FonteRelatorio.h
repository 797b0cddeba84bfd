#pragma once
// TFonteRelatorio: what the log report prints, as the report asks for it - the search result,
// and how much of each statement the log kept in several pieces the report leaves out. Whoever
// prints a result (the search window) hands the report one of these; the report knows nothing
// of where the result came from, nor of the window that shows it.
//
// Thread: the thread of the windows (the report's). The source owns what it hands out.

#include "ClientDataSet.h"

#include <QHash>

namespace Sentinela {

class TFonteRelatorio {
public:
    virtual ~TFonteRelatorio() = default;

    // The rows of the search as its copy made them (ConsultaLog's CopiaResultado): one per
    // occurrence, COMANDO last.
    virtual Db::ClientDataSet& Resultado() = 0;
    // For each occurrence of the result whose statement the log cut (key ChaveOcorrencia), how
    // many characters the pieces after the first hold. Asked only when statements print.
    // Throws Db::DbError.
    virtual QHash<quint64, qint64> RestantesSql() = 0;
};

}  // namespace Sentinela
