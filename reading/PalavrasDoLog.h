#pragma once
// The words of the log: what the readers show for its codes (the kind of an occurrence, the
// status of a run, the direction of a payload), and the words the monitor's and the search's
// statements write into their results for those codes.
//
// The statements keep writing the Portuguese words (as the log's readers have always received
// them: the windows compare and filter the stored form), and a reader shows a word through
// palavraMostrada(), which gives it in the language in use (Idioma.h): the word itself under
// Portuguese, its English under the English translation.
//
// Plain functions; any thread.

#include <QString>

namespace Sentinela {

// The word of a code; an empty text for a code outside them.
QString palavraDoTipo(const QString& codigo);    // E Erro, N Normal, S SQL, X XML
QString palavraDoStatus(const QString& codigo);  // A Andamento, C Concluído, E Erro
QString palavraDaDirecao(const QString& codigo); // E Entrada, S Saída

// A word the statements write (Erro, Normal, SQL, XML, Andamento, Concluído, Entrada, Saída, and
// the closing line's "Processamento Concluído") in the language in use; any other text as it is.
QString palavraMostrada(const QString& palavra);

}  // namespace Sentinela
