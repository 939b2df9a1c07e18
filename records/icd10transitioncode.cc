/*
 * Stores a record's code and title followed by a counted list of links. ObjectLength must count
 * exactly the bytes WriteFields appends, and ReadFields takes them back in the same order.
 */
#include "records/icd10transitioncode.h"

#include <string.h>

#include <new>

namespace {

// A link takes at least its code's length and its marks.
const size_t kLeastLinkLength = 4 + 1;

}  // namespace

ICD10TransitionCode::ICD10TransitionCode(POD* p, gxINT32 class_id) : ICD10Record(p, class_id) {}

FAU ICD10TransitionCode::ObjectLength() {
  // The 4 is the link count. Code "A00", a null title and one link "UNDEF" give 7 + 5 + 4 + (9 +
  // 1) = 26.
  FAU length = StringFileLength(code) + StringFileLength(title) + 4;
  for (const Link& link : links) length += StringFileLength(link.code.c_str()) + 1;
  return length;
}

void ICD10TransitionCode::clear() {
  ClearCodeAndTitle();
  links.clear();
}

gxDatabaseError ICD10TransitionCode::ReadFields(ObjectBytes& bytes) {
  links.clear();
  gxUINT32 stored;
  gxDatabaseError err = bytes.Take(&stored, sizeof(stored));
  if (err != gxErrNone) return err;
  const size_t count = static_cast<uint32_t>(stored);
  // Dividing avoids a product that could overflow: 12 bytes left allow 2 links, so a count of 3
  // fails before resize allocates.
  if (count > bytes.Left() / kLeastLinkLength) return gxErrFileCorrupt;
  links.resize(count);
  for (Link& link : links) {
    std::string_view code;
    if ((err = bytes.TakeString(&code)) != gxErrNone) return err;
    link.code.assign(code.data(), code.size());
    if ((err = bytes.Take(&link.marks, 1)) != gxErrNone) return err;
  }
  return gxErrNone;
}

void ICD10TransitionCode::WriteFields(std::string* object) {
  gxUINT32 count = static_cast<uint32_t>(links.size());
  object->append(reinterpret_cast<const char*>(&count), sizeof(count));
  for (const Link& link : links) {
    AppendString(link.code.c_str(), object);
    object->push_back(static_cast<char>(link.marks));
  }
}

std::unique_ptr<ICD10Record> ICD10TransitionCode::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10TransitionCode(pod, class_id()));
}
