#include "core/classificationwalk.h"

#include <cstring>

#include "core/codestem.h"
#include "records/icd10code.h"
#include "records/icd10group.h"
#include "records/icd10kapitel.h"
#include "store/pod.h"

namespace {

const char kReadError[] = "Error reading the object";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

std::string OrEmpty(const char* s) { return s == nullptr ? std::string() : s; }

bool Differs(const char* code, const std::string& current) {
  return code != nullptr && current != code;
}

// The first record of an index, read into record; the record stays empty
// when the index is empty. False when the record cannot be read.
bool ReadFirst(gxBtree* index, ICD10NameKey& key, BtreeNode& node,
               ICD10Record& record) {
  if (!index->FindFirst(key, node, 0)) return true;
  if (record.ReadObject(key.object_address)) return true;
  record.clear();
  return false;
}

// Steps a chapter or group index on by one key and reads the record there.
// False (the record cleared) when there is no next key or it cannot be read.
bool ReadNext(gxBtree* index, ICD10NameKey& key, ICD10NameKey& compare,
              BtreeNode& node, ICD10Record& record) {
  if (!index->FindNext(key, compare, node, 0)) return false;
  if (record.ReadObject(key.object_address)) return true;
  record.clear();
  return false;
}

class Walk {
 public:
  Walk(POD& kapiteldb, POD& groupdb, POD& codedb,
       ClassificationTreeBuilder& builder, std::string* message)
      : kapitel_(&kapiteldb),
        group_(&groupdb),
        code_(&codedb),
        kapiteldb_(kapiteldb),
        groupdb_(groupdb),
        codedb_(codedb),
        builder_(builder),
        message_(message) {}

  int Run() {
    gxBtree* kapitel_index = kapiteldb_.Index(0);
    gxBtree* group_index = groupdb_.Index(0);
    gxBtree* code_index = codedb_.Index(0);
    if (kapitel_index == nullptr) return Missing("Kapitel");
    if (group_index == nullptr) return Missing("Group");
    if (code_index == nullptr) return Missing("Codes");
    // The node forms step on within the node read last instead of
    // descending from the root for every key.
    BtreeNode kapitel_node(kapitel_index->KeySize(), kapitel_index->NodeOrder());
    BtreeNode group_node(group_index->KeySize(), group_index->NodeOrder());
    BtreeNode code_node(code_index->KeySize(), code_index->NodeOrder());
    if (!ReadFirst(kapitel_index, kapitel_key_, kapitel_node, kapitel_) ||
        !ReadFirst(group_index, group_key_, group_node, group_) ||
        !ReadFirst(code_index, code_key_, code_node, code_)) {
      // The records read before the failure still hold their strings.
      kapitel_.clear();
      group_.clear();
      code_.clear();
      *message_ = kReadError;
      return 0;
    }
    current_chapter_ = OrEmpty(kapitel_.code);
    current_group_ = OrEmpty(group_.code);
    chapter_item_ = Add(nullptr, kChapterEntry, kapitel_);
    group_item_ = Add(chapter_item_, kGroupEntry, group_);
    group_.clear();
    kapitel_.clear();
    PlaceCode();
    for (;;) {
      code_.clear();
      if (!code_index->FindNext(code_key_, code_compare_, code_node, 0)) return 1;
      if (!code_.ReadObject(code_key_.object_address)) {
        code_.clear();
        *message_ = kReadError;
        return 0;
      }
      if (Differs(code_.chapter_code, current_chapter_) &&
          ReadNext(kapitel_index, kapitel_key_, kapitel_compare_, kapitel_node,
                   kapitel_)) {
        chapter_item_ = Add(nullptr, kChapterEntry, kapitel_);
        current_chapter_ = OrEmpty(kapitel_.code);
        kapitel_.clear();
      }
      if (Differs(code_.group_code, current_group_) &&
          ReadNext(group_index, group_key_, group_compare_, group_node, group_)) {
        group_item_ = Add(chapter_item_, kGroupEntry, group_);
        current_group_ = OrEmpty(group_.code);
        group_.clear();
        // A code of the new group never hangs under one of the group before.
        level3_ = level4_ = nullptr;
      }
      PlaceCode();
    }
  }

 private:
  int Missing(const char* what) {
    *message_ = std::string("No Index for ") + what + ": 0";
    return 0;
  }

  void* Add(void* parent, unsigned kind, const ICD10Record& record) {
    return builder_.AddItem(parent, kind, record.code, record.title);
  }

  // A code goes under its parent code when that is in the current group,
  // else under the group itself: some editions list level-4 codes whose
  // level-3 code does not exist, and a level-5 code whose level-4 code is
  // missing goes under its level-3 code.
  void PlaceCode() {
    const char* level = code_.level;
    if (level == nullptr) return;
    unsigned kind = code_.node_flag == 'N' ? kNodeCodeEntry : kLeafCodeEntry;
    const char* code = code_.code != nullptr ? code_.code : "";
    size_t length = std::strlen(code);
    if (std::strcmp(level, "3") == 0) {
      level3_ = Add(group_item_, kind, code_);
      level3_stem_.assign(code, CodeStemLength(code, length));
    } else if (std::strcmp(level, "4") == 0) {
      bool under3 = IsStem(level3_, level3_stem_, code, ParentCodeStemLength(code, length));
      level4_ = Add(under3 ? level3_ : group_item_, kind, code_);
      level4_stem_.assign(code, CodeStemLength(code, length));
    } else if (std::strcmp(level, "5") == 0) {
      size_t parent = ParentCodeStemLength(code, length);
      void* above = group_item_;
      if (IsStem(level4_, level4_stem_, code, parent)) {
        above = level4_;
      } else if (IsStem(level3_, level3_stem_, code, ParentCodeStemLength(code, parent))) {
        above = level3_;
      }
      Add(above, kind, code_);
    }
  }

  // Whether the remembered item is there and its stem is code[0, length).
  static bool IsStem(void* item, const std::string& stem, const char* code, size_t length) {
    return item != nullptr && stem.size() == length &&
           std::memcmp(stem.data(), code, length) == 0;
  }

  ICD10Kapitel kapitel_;
  ICD10Group group_;
  ICD10Code code_;
  ICD10KapitelKey kapitel_key_, kapitel_compare_;
  ICD10GroupKey group_key_, group_compare_;
  ICD10CodeKey code_key_, code_compare_;
  POD& kapiteldb_;
  POD& groupdb_;
  POD& codedb_;
  ClassificationTreeBuilder& builder_;
  std::string* const message_;
  std::string current_chapter_, current_group_;
  void* chapter_item_ = nullptr;
  void* group_item_ = nullptr;
  // The last level-3 and level-4 codes of the current group, and their stems.
  void* level3_ = nullptr;
  void* level4_ = nullptr;
  std::string level3_stem_, level4_stem_;
};

}  // namespace

void SetEntryText(unsigned kind, const char* code, const char* title, std::string* text) {
  text->clear();
  if (code != nullptr) text->append(code);
  text->append(" - ");
  if (title != nullptr) text->append(title);
  if (kind < kGroupEntry) return;
  size_t e = text->size();
  while (e > 0 && IsSpace((*text)[e - 1])) --e;
  text->erase(e);
  size_t b = 0;
  while (b < text->size() && IsSpace((*text)[b])) ++b;
  text->erase(0, b);
}

std::string EntryText(unsigned kind, const char* code, const char* title) {
  std::string text;
  SetEntryText(kind, code, title, &text);
  return text;
}

int WalkClassification(POD& kapiteldb, POD& groupdb, POD& codedb,
                       ClassificationTreeBuilder& builder, std::string* message) {
  message->clear();
  Walk walk(kapiteldb, groupdb, codedb, builder, message);
  return walk.Run();
}
