/*
 * Stores and restores what a code adds to the base record's code and title. The base's Write
 * allocates the block from ObjectLength, then has WriteFields append the bytes. ReadFields must
 * take them back in that same order.
 */
#include "records/icd10code.h"

#include <new>

#include "engine/gxdbase.h"

ICD10Code::ICD10Code(POD* p)
    : ICD10Record(p, ClassICD10CodeID), level(nullptr), chapter_code(nullptr),
      group_code(nullptr), node_flag(0), extra_flag(0) {}

FAU ICD10Code::ObjectLength() {
  // The 2 counts the flag bytes. Code A00.0, title Darmfieber, level 4, chapter 01 and group A00
  // give 9 + 14 + 5 + 6 + 7 + 2 = 43.
  return StringFileLength(code) + StringFileLength(title) + StringFileLength(level) +
         StringFileLength(chapter_code) + StringFileLength(group_code) + 2;
}

void ICD10Code::clear() {
  ClearCodeAndTitle();
  delete[] level;
  level = nullptr;
  delete[] chapter_code;
  chapter_code = nullptr;
  delete[] group_code;
  group_code = nullptr;
}

gxDatabaseError ICD10Code::ReadFields(ObjectBytes& bytes) {
  gxDatabaseError err;
  if ((err = bytes.TakeString(&level)) != gxErrNone) return err;
  if ((err = bytes.TakeString(&chapter_code)) != gxErrNone) return err;
  if ((err = bytes.TakeString(&group_code)) != gxErrNone) return err;
  char flags[2];
  if ((err = bytes.Take(flags, sizeof(flags))) != gxErrNone) return err;
  node_flag = flags[0];
  extra_flag = flags[1];
  return gxErrNone;
}

void ICD10Code::WriteFields(std::string* object) {
  AppendString(level, object);
  AppendString(chapter_code, object);
  AppendString(group_code, object);
  object->push_back(node_flag);
  object->push_back(extra_flag);
}

std::unique_ptr<ICD10Record> ICD10Code::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10Code(pod));
}
