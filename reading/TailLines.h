#pragma once
// The lines `sentinela tail` prints, one per occurrence or, in summary, one per run as it
// starts and as it ends. Texts from the log are made printable: a message cannot break the
// line or send commands to the terminal (control characters become blanks).
//
// Plain functions; any thread.

#include "LogFollower.h"

#include <QString>

namespace Sentinela::Follow {

// The words the readers show for the codes; a code outside them gives an empty text.
QString kindText(const QString& code);    // E Erro, N Normal, S SQL, X XML
QString statusText(const QString& code);  // A Andamento, C Concluído, E Erro

// The text with every control character (line breaks and escapes included) as a blank.
QString printable(const QString& text);

// "dd/MM/yyyy HH:mm:ss  MODULO  RUN  SEQUENCE  Kind    message"; red when color and the kind
// is E. run may be null (module unknown).
QString occurrenceLine(const RunInfo* run, const Occurrence& occurrence, bool color);
// The columns of fixed width first, the texts after them, so that the columns of every line
// (start or end, whatever the module) stand one under the other:
// "dd/MM/yyyy HH:mm:ss  início      RUN  (blank status and duration)  MODULO  description  configuration"
QString startLine(const RunInfo& run, bool color);
// "dd/MM/yyyy HH:mm:ss  fim         RUN  Status     duração H:MM:SS     MODULO  description  configuration";
// red when color and the status is E.
QString endLine(const RunInfo& run, bool color);

}  // namespace Sentinela::Follow
