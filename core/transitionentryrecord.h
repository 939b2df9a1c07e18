// A transition's entry as its databases store it (records/icd10transitioncode.h):
// the links' marks as the record's bits. For the core's lookups and the
// importer's writer; the window sees only the history built from them.
#ifndef ORDOVIS_CORE_TRANSITIONENTRYRECORD_H_
#define ORDOVIS_CORE_TRANSITIONENTRYRECORD_H_

#include "core/transitionentry.h"
#include "records/icd10transitioncode.h"

// The entry a record read holds.
TransitionEntry EntryFromRecord(const ICD10TransitionCode& record);

// Puts the entry's links into the record; code and title stay as they are
// (the writer points them at its own strings).
void LinksToRecord(const TransitionEntry& entry, ICD10TransitionCode* record);

#endif  // ORDOVIS_CORE_TRANSITIONENTRYRECORD_H_
