#pragma once
// The indented text of an XML document of any size, made in one pass of a stream reader (no
// document tree): one node a line, two blanks a level; an element with no children is written
// "<a/>", one holding only text stays on one line, blank text between elements goes, comments,
// CDATA sections and processing instructions are kept. Names, attributes and text as the
// document has them (entities resolved, written back escaped).
//
// Threads: any thread, nothing shared; cancelado may be set by another thread.

#include <QString>

#include <atomic>

namespace Sentinela {

enum class Recuo { Feito, NaoAnalisa, Cancelado };

// On Feito, *saida holds the indented text; otherwise it is left empty.
Recuo RecuaXml(const QString& xml, QString* saida, const std::atomic<bool>& cancelado);

}  // namespace Sentinela
