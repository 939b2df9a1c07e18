#include "core/classificationwalk.h"

#include <memory>
#include <string>
#include <string_view>

#include "core/catalogueopening.h"
#include "core/codeplacement.h"
#include "core/databasecatalogue.h"
#include "engine/gxderror.h"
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

class Walk {
 public:
  Walk(POD& kapiteldb, POD& groupdb, POD& codedb,
       ClassificationTreeBuilder& builder, std::string* message, std::string* damaged_file)
      : kapitel_(&kapiteldb),
        group_(&groupdb),
        code_(&codedb),
        kapitel_index_(kapiteldb.Index(0)),
        group_index_(groupdb.Index(0)),
        code_index_(codedb.Index(0)),
        builder_(builder),
        message_(message),
        damaged_file_(damaged_file) {}

  int Run() {
    int code_read = Begin();
    if (code_read < 0) return 0;
    current_chapter_ = kapitel_.CodeView();
    current_group_ = group_.CodeView();
    chapter_item_ = Add(nullptr, kChapterEntry, kapitel_);
    parents_[CodePlacement::kGroup] = Add(chapter_item_, kGroupEntry, group_);
    long codes = 0;
    while (code_read > 0) {
      ++codes;
      if (!Lands(ICD10Code::kChapterField, current_chapter_, kKapitelDatabase, "chapter") ||
          !Lands(ICD10Code::kGroupField, current_group_, kGroupDatabase, "group")) {
        return 0;
      }
      PlaceCode();
      last_code_ = code_.CodeView();
      code_read = Step(code_index_, kCodeDatabase, code_key_, &code_compare_, *code_node_, code_);
      if (code_read < 0) return 0;
      if (code_read == 0) break;
      if (current_chapter_ != code_.StringView(ICD10Code::kChapterField)) {
        const int read = NextChapter();
        if (read < 0) return 0;
        if (read > 0) {
          chapter_item_ = Add(nullptr, kChapterEntry, kapitel_);
          current_chapter_ = kapitel_.CodeView();
        }
      }
      if (current_group_ != code_.StringView(ICD10Code::kGroupField)) {
        const int read = NextGroup();
        if (read < 0) return 0;
        if (read > 0) {
          parents_[CodePlacement::kGroup] = Add(chapter_item_, kGroupEntry, group_);
          current_group_ = group_.CodeView();
          placement_.StartGroup();
        }
      }
    }
    return CheckEnd(codes);
  }

  // The top level alone: Run's first steps, then every chapter of the
  // index, as Run hands them over when it finds the tree whole.
  int RunChapters() {
    const int code_read = Begin();
    if (code_read < 0) return 0;
    Add(nullptr, kChapterEntry, kapitel_);
    // An edition without codes shows its first chapter alone.
    if (code_read == 0) return 1;
    for (;;) {
      const int read = NextChapter();
      if (read <= 0) return read == 0 ? 1 : 0;
      Add(nullptr, kChapterEntry, kapitel_);
    }
  }

 private:
  // The walk's beginning: each index there and at its first key, the first
  // chapter, group and code read. The step of the codes (1: a first code, 0:
  // an empty edition), or -1 when the walk cannot go on (the reason noted).
  int Begin() {
    if (kapitel_index_ == nullptr) return Missing("Kapitel");
    if (group_index_ == nullptr) return Missing("Group");
    if (code_index_ == nullptr) return Missing("Codes");
    // An error left from before the walk must not be taken for one of its steps.
    for (gxBtree* index : {kapitel_index_, group_index_, code_index_}) {
      index->SetDatabaseError(gxErrNone);
    }
    // The node forms step on within the node read last instead of
    // descending from the root for every key.
    kapitel_node_.reset(new BtreeNode(kapitel_index_->KeySize(), kapitel_index_->NodeOrder()));
    group_node_.reset(new BtreeNode(group_index_->KeySize(), group_index_->NodeOrder()));
    code_node_.reset(new BtreeNode(code_index_->KeySize(), code_index_->NodeOrder()));
    if (Step(kapitel_index_, kKapitelDatabase, kapitel_key_, nullptr, *kapitel_node_, kapitel_) < 0 ||
        Step(group_index_, kGroupDatabase, group_key_, nullptr, *group_node_, group_) < 0) {
      return -1;
    }
    return Step(code_index_, kCodeDatabase, code_key_, nullptr, *code_node_, code_);
  }

  int NextChapter() {
    return Step(kapitel_index_, kKapitelDatabase, kapitel_key_, &kapitel_compare_, *kapitel_node_,
                kapitel_);
  }

  int NextGroup() {
    return Step(group_index_, kGroupDatabase, group_key_, &group_compare_, *group_node_, group_);
  }

  int Missing(const char* what) {
    *message_ = std::string("No Index for ") + what + ": 0";
    return -1;
  }

  void Damage(const char* file, const std::string& what) {
    *damaged_file_ = file;
    *message_ = what;
  }

  // Steps an index to its first key (compare null) or to the next one, and
  // reads the record there in place: its strings are not copied. 1 when
  // read; 0 at the end of the index (the record's views are then not looked
  // at: an index that had no first key leaves them empty); -1, with the
  // damage noted, when the step failed or the record cannot be read.
  int Step(gxBtree* index, ClassificationDatabase which, ICD10NameKey& key,
           ICD10NameKey* compare, BtreeNode& node, ICD10Record& record) {
    const int found = compare == nullptr ? index->FindFirst(key, node, 0)
                                         : index->FindNext(key, *compare, node, 0);
    if (!found) {
      const gxDatabaseError err = index->GetDatabaseError();
      if (err == gxErrNone) return 0;
      Damage(IndexFileName(which), std::string("the index cannot be read on") + After() + ": " +
                                       DatabaseFileErrorText(index->gxDatabasePtr(), err));
      return -1;
    }
    const size_t strings = which == kCodeDatabase ? ICD10Code::kFieldCount : 0;
    const gxDatabaseError err = record.ReadInPlace(key.object_address, strings);
    if (err == gxErrNone) return 1;
    Damage(DataFileName(which), std::string(kReadError) + After() + ": " +
                                    DatabaseFileErrorText(record.pod->OpenDataFile(), err));
    return -1;
  }

  // " after code X", or "" before the first code.
  std::string After() const {
    return last_code_.empty() ? std::string() : " after code " + last_code_;
  }

  // Whether the code read names the chapter (group) the walk has reached;
  // else the damage is noted: the index of the chapters (groups) and the
  // code records disagree, and a tree shown so would put codes under
  // another chapter (group). A record reached that has no code at all is
  // named as the damage in its data file, else the index is.
  bool Lands(ICD10Code::Field field, const std::string& current, ClassificationDatabase which,
             const char* what) {
    const std::string_view named = code_.StringView(field);
    if (current == named) return true;
    Damage(current.empty() ? DataFileName(which) : IndexFileName(which),
           "code " + std::string(code_.CodeView()) + " of " + DataFileName(kCodeDatabase) +
               " names " + what + " \"" + std::string(named) + "\", but the walk of the " +
               what + " index is at \"" + current + "\"");
    return false;
  }

  // After the last code: every code of the index was walked, and no
  // chapter or group is left over (each has codes).
  int CheckEnd(long codes) {
    if (codes != code_index_->NumKeys()) {
      Damage(IndexFileName(kCodeDatabase), "the index counts " +
                                               std::to_string(code_index_->NumKeys()) +
                                               " codes, the walk met " + std::to_string(codes));
      return 0;
    }
    if (codes == 0) return 1;  // an empty edition shows one empty chapter and group
    const int chapter = NextChapter();
    if (chapter != 0) {
      if (chapter > 0) Damage(IndexFileName(kKapitelDatabase), "chapters follow the last code's");
      return 0;
    }
    const int group = NextGroup();
    if (group != 0) {
      if (group > 0) Damage(IndexFileName(kGroupDatabase), "groups follow the last code's");
      return 0;
    }
    return 1;
  }

  // The builder takes zero-terminated strings: code and title go through
  // two strings that keep their room.
  void* Add(void* parent, unsigned kind, const ICD10Record& record) {
    item_code_.assign(record.CodeView());
    item_title_.assign(record.TitleView());
    return builder_.AddItem(parent, kind, item_code_.c_str(), item_title_.c_str());
  }

  // The code goes where the placement rule says (codeplacement.h).
  void PlaceCode() {
    const CodePlacement::Place place =
        placement_.PlaceCode(code_.StringView(ICD10Code::kLevelField), code_.CodeView());
    if (place.under == CodePlacement::kNoItem) return;
    unsigned kind = code_.node_flag == 'N' ? kNodeCodeEntry : kLeafCodeEntry;
    void* item = Add(parents_[place.under], kind, code_);
    if (place.becomes != CodePlacement::kNoItem) parents_[place.becomes] = item;
  }

  // The records read through; their own strings stay empty.
  ICD10Kapitel kapitel_;
  ICD10Group group_;
  ICD10Code code_;
  std::string item_code_, item_title_;
  ICD10KapitelKey kapitel_key_, kapitel_compare_;
  ICD10GroupKey group_key_, group_compare_;
  ICD10CodeKey code_key_, code_compare_;
  gxBtree* const kapitel_index_;
  gxBtree* const group_index_;
  gxBtree* const code_index_;
  std::unique_ptr<BtreeNode> kapitel_node_, group_node_, code_node_;  // made by Begin
  ClassificationTreeBuilder& builder_;
  std::string* const message_;
  std::string* const damaged_file_;
  std::string last_code_;  // the code read before the current one
  std::string current_chapter_, current_group_;
  void* chapter_item_ = nullptr;
  // The items of the current group and of the codes the placement last
  // named as the level-3 and level-4 code, by CodePlacement::Parent.
  void* parents_[CodePlacement::kNoItem] = {};
  CodePlacement placement_;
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
                       ClassificationTreeBuilder& builder, std::string* message,
                       std::string* damaged_file) {
  message->clear();
  damaged_file->clear();
  Walk walk(kapiteldb, groupdb, codedb, builder, message, damaged_file);
  return walk.Run();
}

int WalkChapters(POD& kapiteldb, POD& groupdb, POD& codedb, ClassificationTreeBuilder& builder,
                 std::string* message, std::string* damaged_file) {
  message->clear();
  damaged_file->clear();
  Walk walk(kapiteldb, groupdb, codedb, builder, message, damaged_file);
  return walk.RunChapters();
}
