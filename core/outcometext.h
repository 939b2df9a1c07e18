// What went wrong with an edition's databases, in German words (ISO-8859-1),
// for the window's "Datafile" boxes: said from the outcome's cause and file,
// not from its message, which is English for the console and the tools.
#ifndef ORDOVIS_CORE_OUTCOMETEXT_H_
#define ORDOVIS_CORE_OUTCOMETEXT_H_

#include <string>

#include "core/classificationdatabases.h"

// The damage of a kDamaged outcome: which file, on a line of its own, what
// happened to it, and what mends it ("Die Datei DIR/data3.ndx\nwurde nach dem
// Import ver\xE4ndert oder stammt aus einem anderen Import.\n..."); "" for any
// other outcome.
std::string DamageText(const DatabaseOutcome& damage);

#endif  // ORDOVIS_CORE_OUTCOMETEXT_H_
