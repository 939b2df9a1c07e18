/*
 * Translates between a transition entry and its stored record, turning each link's two flags into
 * bits of one marks byte and back.
 */
#include "core/transitionentryrecord.h"

const char kUndefinedCode[] = "UNDEF";

TransitionEntry EntryFromRecord(const ICD10TransitionCode& record) {
  TransitionEntry entry;
  // A null pointer in the record reads as an empty string.
  entry.code = record.code != nullptr ? record.code : "";
  entry.title = record.title != nullptr ? record.title : "";
  for (const ICD10TransitionCode::Link& stored : record.links) {
    CodeLink link;
    link.code = stored.code;
    link.automatic = (stored.marks & ICD10TransitionCode::kAutomatic) != 0;
    link.automatic_back = (stored.marks & ICD10TransitionCode::kAutomaticBack) != 0;
    entry.links.push_back(link);
  }
  return entry;
}

void LinksToRecord(const TransitionEntry& entry, ICD10TransitionCode* record) {
  // Links from an earlier use of the record would otherwise stay in front of the new ones.
  record->links.clear();
  for (const CodeLink& link : entry.links) {
    ICD10TransitionCode::Link stored;
    stored.code = link.code;
    const int forward = link.automatic ? ICD10TransitionCode::kAutomatic : 0;
    const int back = link.automatic_back ? ICD10TransitionCode::kAutomaticBack : 0;
    // A link with both flags set stores both bits, one with neither stores 0.
    stored.marks = static_cast<unsigned char>(forward | back);
    record->links.push_back(stored);
  }
}
