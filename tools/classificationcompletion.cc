#include "tools/classificationcompletion.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/codeplacement.h"
#include "core/codestem.h"
#include "tools/classificationmessages.h"

namespace {

class Completion {
 public:
  Completion(Classification* c, std::vector<std::string>* warnings, std::string* error)
      : c_(*c), warnings_(warnings), error_(error) {}

  bool Run() {
    return CompleteGroups() && CompleteChapters() && SortAll() && CheckWalkOrder() &&
           PlaceCodes() && CheckGroupRanges();
  }

 private:
  bool Fail(const std::string& file, int line, const SourceField& field, const std::string& what) {
    *error_ = FieldMessage(file, line, field, what);
    return false;
  }

  // Fills in what a group line left out, and checks that a group's codes all
  // lie in one chapter: the walk cannot split a group across chapters.
  bool CompleteGroups() {
    std::vector<int> count(c_.groups.size(), 0);
    for (const ClassificationCode& code : c_.codes) {
      ClassificationGroup& g = c_.groups[code.group];
      if (g.chapter < 0) g.chapter = code.chapter;
      if (g.chapter != code.chapter) {
        return Fail(c_.code_file, code.line, kCodeChapterField,
                    "code " + Quote(code.code) + " names chapter " +
                        Quote(c_.chapters[code.chapter].number) + " but its group " +
                        Quote(g.first) + " belongs to chapter " +
                        Quote(c_.chapters[g.chapter].number));
      }
      ++count[code.group];
    }
    for (size_t i = 0; i < c_.groups.size(); ++i) {
      ClassificationGroup& g = c_.groups[i];
      if (count[i] == 0) {
        return Fail(c_.group_file, g.line, kGroupFirstCodeField,
                    "no code names the group " + Quote(g.first) +
                        "; the tree would misplace the groups after it");
      }
      if (g.last.empty()) {
        g.last = LastThreeCharacterCode(static_cast<int>(i));
        last_from_codes_.insert(g.first);
      }
      g.code = g.first + "-" + g.last;
    }
    return true;
  }

  std::string LastThreeCharacterCode(int group) const {
    std::string last;
    for (const ClassificationCode& code : c_.codes) {
      if (code.group == group) last = std::max(last, code.code.substr(0, 3));
    }
    return last;
  }

  // A chapter's record code spans its groups, from the first code of the
  // first to the last code of the last.
  bool CompleteChapters() {
    std::vector<std::string> first(c_.chapters.size());
    std::vector<std::string> last(c_.chapters.size());
    for (const ClassificationGroup& g : c_.groups) {
      std::string& f = first[g.chapter];
      std::string& l = last[g.chapter];
      if (f.empty() || g.first < f) f = g.first;
      if (l.empty() || g.last > l) l = g.last;
    }
    for (size_t i = 0; i < c_.chapters.size(); ++i) {
      ClassificationChapter& chapter = c_.chapters[i];
      if (first[i].empty()) {
        return Fail(c_.chapter_file, chapter.line, kChapterNumberField,
                    "chapter " + Quote(chapter.number) +
                        " has no groups; the tree would misplace the chapters after it");
      }
      chapter.code = first[i] + "-" + last[i];
    }
    return true;
  }

  // Puts the three lists into index order and renumbers the references.
  bool SortAll() {
    std::vector<int> chapter_map = SortByCode(&c_.chapters);
    std::vector<int> group_map = SortByCode(&c_.groups);
    for (ClassificationGroup& g : c_.groups) g.chapter = chapter_map[g.chapter];
    for (ClassificationCode& code : c_.codes) {
      code.chapter = chapter_map[code.chapter];
      code.group = group_map[code.group];
    }
    SortByCode(&c_.codes);
    for (size_t i = 1; i < c_.codes.size(); ++i) {
      const ClassificationCode& a = c_.codes[i - 1];
      const ClassificationCode& b = c_.codes[i];
      if (a.code == b.code) {
        return Fail(c_.code_file, std::max(a.line, b.line), kCodeCodeField,
                    "code " + Quote(b.code) + " is defined already on line " +
                        std::to_string(std::min(a.line, b.line)));
      }
    }
    return true;
  }

  // Sorts by record code; returns old index -> new index. The indexes are
  // sorted, and each item moved once: a code carries a dozen strings.
  template <typename T>
  static std::vector<int> SortByCode(std::vector<T>* items) {
    std::vector<int> order(items->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [items](int a, int b) {
      return (*items)[a].code < (*items)[b].code;
    });
    std::vector<T> sorted;
    sorted.reserve(items->size());
    std::vector<int> map(items->size());
    for (size_t i = 0; i < order.size(); ++i) {
      map[order[i]] = static_cast<int>(i);
      sorted.push_back(std::move((*items)[order[i]]));
    }
    items->swap(sorted);
    return map;
  }

  // Walking the codes in index order, each change of group (chapter) must
  // step to the next group (chapter) of its own index: the groups' codes
  // contiguous and in the groups' order. Every group has codes, so a step
  // that only ever goes forward meets each group in turn.
  bool CheckWalkOrder() {
    std::vector<bool> group_seen(c_.groups.size(), false);
    std::vector<bool> chapter_seen(c_.chapters.size(), false);
    const ClassificationCode* previous = nullptr;
    for (const ClassificationCode& code : c_.codes) {
      if (previous != nullptr && (!StepsForward(code, *previous, true, &group_seen) ||
                                  !StepsForward(code, *previous, false, &chapter_seen))) {
        return false;
      }
      group_seen[code.group] = true;
      chapter_seen[code.chapter] = true;
      previous = &code;
    }
    return true;
  }

  bool StepsForward(const ClassificationCode& code, const ClassificationCode& previous,
                    bool group, std::vector<bool>* seen) {
    int next = group ? code.group : code.chapter;
    int current = group ? previous.group : previous.chapter;
    if (next >= current) return true;
    const char* kind = group ? "group" : "chapter";
    const std::string& name = group ? c_.groups[next].code : c_.chapters[next].code;
    const std::string& other = group ? c_.groups[current].code : c_.chapters[current].code;
    std::string what =
        (*seen)[next]
            ? std::string("codes of ") + kind + " " + Quote(name) +
                  " are not contiguous in code order"
            : std::string(kind) + " " + Quote(name) + " sorts before " + kind + " " +
                  Quote(other) + " but its codes come after";
    return Fail(c_.code_file, code.line, group ? kCodeGroupField : kCodeChapterField,
                what + ": " + Quote(code.code) + " follows " + Quote(previous.code) + " of " +
                    kind + " " + Quote(other));
  }

  // Each code goes where the walk will put it; a level-4 (level-5) code
  // must go under its own level-3 (level-4) code, but for a level-4 code
  // whose level-3 code the edition lacks, which goes under its group.
  bool PlaceCodes() {
    std::set<std::string> level3_stems;
    for (const ClassificationCode& code : c_.codes) {
      if (code.level == "3") level3_stems.insert(CodeStem(code.code.c_str()));
    }
    CodePlacement placement;
    // By CodePlacement::Parent: the group (-1), then the last level-3 and
    // level-4 codes met, in this group or before.
    int parents[CodePlacement::kNoItem] = {-1, -1, -1};
    for (size_t i = 0; i < c_.codes.size(); ++i) {
      ClassificationCode& code = c_.codes[i];
      if (i == 0 || code.group != c_.codes[i - 1].group) placement.StartGroup();
      const CodePlacement::Place place = placement.PlaceCode(code.level, code.code);
      if (place.under == CodePlacement::kNoItem) {
        return Fail(c_.code_file, code.line, kCodeLevelField,
                    "code " + Quote(code.code) + " has the level " + Quote(code.level) +
                        ", which the tree does not show");
      }
      const CodePlacement::Parent own =
          code.level == "4" ? CodePlacement::kLevel3Code : CodePlacement::kLevel4Code;
      if (code.level != "3" && place.under != own) {
        if (code.level == "4" && CodeLevelFromCharacters(code.code) == 4 &&
            level3_stems.count(ParentCodeStem(code.code.c_str())) == 0) {
          warnings_->push_back(FieldMessage(
              c_.code_file, code.line, kCodeCodeField,
              "level-4 code " + Quote(code.code) + " has no level-3 code " +
                  Quote(ParentCodeStem(code.code.c_str())) +
                  " in the edition; it is shown directly under its group " +
                  Quote(c_.groups[code.group].code)));
        } else {
          return NotAfterParent(code, parents[own]);
        }
      }
      code.parent = parents[place.under];
      if (place.becomes != CodePlacement::kNoItem) parents[place.becomes] = static_cast<int>(i);
    }
    return true;
  }

  bool NotAfterParent(const ClassificationCode& code, int above) {
    const char* parent_level = code.level == "4" ? "3" : "4";
    std::string what = "level-" + code.level + " code " + Quote(code.code) +
                       " does not follow its level-" + parent_level + " code";
    if (above >= 0 &&
        CodeStem(c_.codes[above].code.c_str()) == ParentCodeStem(code.code.c_str())) {
      what = "level-" + code.level + " code " + Quote(code.code) + " of group " +
             Quote(c_.groups[code.group].code) + " has its level-" + parent_level + " code " +
             Quote(c_.codes[above].code) + " in group " +
             Quote(c_.groups[c_.codes[above].group].code);
    } else if (above >= 0) {
      what += " (the level-" + std::string(parent_level) + " code before it is " +
              Quote(c_.codes[above].code) + ")";
    }
    return Fail(c_.code_file, code.line, kCodeCodeField, what);
  }

  // A code lies in its group's range, and no group's range holds a code of
  // another chapter: the group would be shown apart from codes it names.
  // Where the group file gave no last code, the range is what the group's
  // codes span, so its own codes always lie in it.
  bool CheckGroupRanges() {
    const std::vector<ClassificationGroup>& groups = c_.groups;
    std::vector<std::string> low(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) low[i] = groups[i].first;
    for (const ClassificationCode& code : c_.codes) {
      const std::string stem = code.code.substr(0, 3);
      const ClassificationGroup& g = groups[code.group];
      if (last_from_codes_.count(g.first)) {
        low[code.group] = std::min(low[code.group], stem);
      } else if (stem < g.first || stem > g.last) {
        return Fail(c_.code_file, code.line, kCodeCodeField,
                    "code " + Quote(code.code) + " lies outside the range " + Quote(g.code) +
                        " of its group (" + FileLine(c_.group_file, g.line) + ")");
      }
    }
    // Groups by the low end of their range; with the greatest high end up
    // to each, a code's search for the ranges that hold it stops early.
    std::vector<int> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return low[a] < low[b]; });
    std::vector<std::string> highest(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      highest[k] = std::max(k > 0 ? highest[k - 1] : std::string(), groups[order[k]].last);
    }
    for (const ClassificationCode& code : c_.codes) {
      const std::string stem = code.code.substr(0, 3);
      size_t k = std::upper_bound(order.begin(), order.end(), stem,
                                  [&](const std::string& s, int i) { return s < low[i]; }) -
                 order.begin();
      while (k-- > 0 && highest[k] >= stem) {
        const ClassificationGroup& h = groups[order[k]];
        if (h.chapter == code.chapter || stem > h.last) continue;
        return Fail(c_.group_file, h.line, kGroupFirstCodeField,
                    "the range of group " + Quote(h.code) + " of chapter " +
                        Quote(c_.chapters[h.chapter].number) + " holds code " +
                        Quote(code.code) + " of chapter " +
                        Quote(c_.chapters[code.chapter].number) + " (" +
                        FileLine(c_.code_file, code.line) + ")");
      }
    }
    return true;
  }

  Classification& c_;
  std::vector<std::string>* warnings_;
  std::string* error_;
  std::set<std::string> last_from_codes_;  // groups the group file gave no last code
};

}  // namespace

bool CompleteClassification(Classification* c, std::vector<std::string>* warnings,
                            std::string* error) {
  Completion completion(c, warnings, error);
  return completion.Run();
}
