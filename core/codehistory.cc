/*
 * Follows a code through the kept editions of the classification and the transitions between them.
 * OpenFolder opens a folder on first use and keeps it in opened_; Entry and FindInEdition read
 * through it. Walk goes from year to year over the nearest transition and collects a Step for
 * each. History walks both ways, puts the steps in order of time and turns them into spans, steps
 * and gaps, which HistoryInBrief puts into German words. Map goes one way, from one year to
 * another, and tracks whether each code reached is still found automatically.
 */
#include "core/codehistory.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/codestem.h"

namespace {

// No line of the classification runs through more editions than there are
// years, nor holds more codes in one edition than this: a bound on what a
// walk over untrusted files does.
const int kMostSteps = kLastTransitionYear - kFirstTransitionYear;
const size_t kMostCodesInAYear = 2000;

typedef std::map<std::string, std::string> Titles;  // code -> title

// The prefix keeps the same code on the two sides apart: "A" becomes "oA" and "nA", which belong
// together only when links join them.
std::string NodeOf(bool newer, const std::string& code) { return (newer ? "n" : "o") + code; }

// The links of a step grouped by the codes they join: each group one change.
class Groups {
 public:
  // All joins come before any link is filed: a later link can merge two groups and change the
  // root, and links filed under the earlier root would be cut off from their group.
  explicit Groups(const std::vector<StepLink>& links) {
    for (const StepLink& l : links) Join(NodeOf(false, l.older), NodeOf(true, l.newer));
    for (const StepLink& l : links) groups_[Root(NodeOf(false, l.older))].push_back(l);
  }

  // The links of the group that holds the code on the side given.
  const std::vector<StepLink>* Of(bool newer, const std::string& code) {
    const std::string node = NodeOf(newer, code);
    if (parent_.count(node) == 0) return nullptr;
    return &groups_[Root(node)];
  }

  const std::map<std::string, std::vector<StepLink>>& All() const { return groups_; }

 private:
  // Expects a node that Join has entered: operator[] would add a missing one with an empty parent.
  // Of checks for this first.
  std::string Root(const std::string& node) {
    std::string root = node;
    while (parent_[root] != root) root = parent_[root];
    return root;
  }
  void Join(const std::string& a, const std::string& b) {
    if (parent_.count(a) == 0) parent_[a] = a;
    if (parent_.count(b) == 0) parent_[b] = b;
    parent_[Root(a)] = Root(b);
  }

  std::map<std::string, std::string> parent_;
  std::map<std::string, std::vector<StepLink>> groups_;  // by root
};

std::set<std::string> Side(const std::vector<StepLink>& links, bool newer) {
  std::set<std::string> codes;
  for (const StepLink& l : links) codes.insert(newer ? l.newer : l.older);
  return codes;
}

// Counts the distinct codes on each side of one group. A to B and A to C is a split; A to C and B
// to C is a merge; A to C, A to D and B to D is a regrouping. A side that is kUndefinedCode alone
// is tested first, since a single code against it would otherwise pass as replaced.
StepKind KindOf(const std::vector<StepLink>& links) {
  const std::set<std::string> older = Side(links, false), newer = Side(links, true);
  if (older.size() == 1 && *older.begin() == kUndefinedCode) return StepKind::kNew;
  if (newer.size() == 1 && *newer.begin() == kUndefinedCode) return StepKind::kDropped;
  if (older.size() == 1 && newer.size() == 1) {
    return *older.begin() == *newer.begin() ? StepKind::kTitleChanged : StepKind::kReplaced;
  }
  if (older.size() == 1) return StepKind::kSplit;
  return newer.size() == 1 ? StepKind::kMerged : StepKind::kRegrouped;
}

}  // namespace

// One step of a walk: the line's codes on both sides with their titles, and
// every link that touches them.
struct CodeHistory::Step {
  TransitionKey key;
  Titles older, newer;
  std::vector<StepLink> links;

  // The first link between two codes wins and a later one with other flags is dropped. Walk relies
  // on this for links it marks as not listed.
  void Add(const StepLink& link) {
    for (const StepLink& l : links) {
      if (l.older == link.older && l.newer == link.newer) return;
    }
    links.push_back(link);
  }
};

namespace {

// The code lies on the side that newer_side tells, link.code on the other. The two automatic flags
// are copied unswapped, whichever side the link was read from.
StepLink LinkOf(const std::string& code, const CodeLink& link, bool newer_side) {
  StepLink l;
  l.older = newer_side ? link.code : code;
  l.newer = newer_side ? code : link.code;
  l.automatic = link.automatic;
  l.automatic_back = link.automatic_back;
  return l;
}

}  // namespace

bool CodeMapping::Automatic() const {
  if (targets.empty() || !dead_ends.empty()) return false;
  for (const CodeTarget& t : targets) {
    if (!t.automatic) return false;
  }
  return true;
}

CodeHistory::CodeHistory(const std::string& dir, ManifestCheck check)
    : dir_(dir),
      check_(check),
      editions_(ListKeptEditions(dir)),
      transitions_(ListKeptTransitions(dir)) {}

CodeHistory::~CodeHistory() = default;

DatabaseOutcome CodeHistory::OpenFolder(const std::string& dir, OpeningPolicy policy,
                                        ClassificationDatabases** opened) {
  // The reference creates an empty slot, which is filled only after the databases of the folder
  // have opened, so a folder that failed is tried again at the next call. The key is the folder
  // alone: the policy counts only for the opening that fills the slot.
  std::unique_ptr<ClassificationDatabases>& slot = opened_[dir];
  if (slot == nullptr) {
    std::unique_ptr<ClassificationDatabases> databases(new ClassificationDatabases);
    databases->SetReaderWait(reader_wait_);
    const OpeningReport report = databases->Open(dir, policy, check_);
    if (report.check.damaged()) return report.check;
    for (const DatabaseOpening& db : report.databases) {
      if (!db.opened()) {
        return DatabaseOutcome::Damaged(db.data_file, db.data_file + ": " + db.message);
      }
    }
    slot = std::move(databases);
  }
  *opened = slot.get();
  return DatabaseOutcome::Done();
}

DatabaseOutcome CodeHistory::EditionDatabases(const std::string& dir,
                                              ClassificationDatabases** opened) {
  return OpenFolder(dir, OpeningPolicy::kQueryCodes, opened);
}

DatabaseOutcome CodeHistory::TransitionDatabases(const TransitionKey& key,
                                                 ClassificationDatabases** opened) {
  return OpenFolder(KeptTransitionDir(dir_, key), OpeningPolicy::kQueryTransition, opened);
}

bool CodeHistory::EditionDir(const EditionKey& key, std::string* dir) const {
  if (!key.known()) {
    *dir = dir_;
    return true;
  }
  for (const KeptEdition& e : editions_) {
    if (e.key == key) {
      *dir = e.dir;
      return true;
    }
  }
  return false;
}

bool CodeHistory::YearDir(int year, std::string* dir) const {
  bool found = false;
  for (const KeptEdition& e : editions_) {
    if (e.key.year == year) {
      *dir = e.dir;  // oldest first: the year's newest is the last
      found = true;
    }
  }
  return found;
}

bool CodeHistory::NextTransition(int year, bool back, TransitionKey* key) const {
  bool found = false;
  for (const KeptTransition& t : transitions_) {
    // The nearest edition: back, the latest older year; on, the earliest newer.
    if (back && t.key.to == year && (!found || t.key.from > key->from)) {
      *key = t.key;
      found = true;
    } else if (!back && t.key.from == year && (!found || t.key.to < key->to)) {
      *key = t.key;
      found = true;
    }
  }
  return found;
}

int CodeHistory::KnownYearBeyond(int year, bool back) const {
  int nearest = 0;
  // Here 0 means none so far, and it is also the answer when nothing lies beyond, so an edition of
  // year 0 changes nothing. With 2006 and 2008 known, back from 2010 gives 2008 in whatever order
  // they come.
  auto consider = [&](int y) {
    if ((back ? y < year : y > year) && (nearest == 0 || (back ? y > nearest : y < nearest))) {
      nearest = y;
    }
  };
  for (const KeptEdition& e : editions_) consider(e.key.year);
  for (const KeptTransition& t : transitions_) {
    consider(t.key.from);
    consider(t.key.to);
  }
  return nearest;
}

DatabaseOutcome CodeHistory::Entry(const TransitionKey& key, bool newer, const std::string& code,
                                   TransitionEntry* entry) {
  ClassificationDatabases* databases = nullptr;
  const DatabaseOutcome opened = TransitionDatabases(key, &databases);
  if (!opened) return opened;
  return databases->LookUpTransition(newer ? kNewerCodesDatabase : kOlderCodesDatabase, code,
                                     entry);
}

DatabaseOutcome CodeHistory::FindInEdition(const std::string& dir, const std::string& code,
                                           std::string* stem, std::string* title) {
  ClassificationDatabases* databases = nullptr;
  DatabaseOutcome found = EditionDatabases(dir, &databases);
  std::string stored;
  // The first lookup turns the code as given into the stored spelling, and the second is asked
  // with that. Each step runs only if the one before succeeded, so found keeps the first failure
  // and stem is then left alone.
  if (found) found = databases->FindStoredCode(code, &stored);
  if (found) found = databases->LookUpCode(stored, &stored, title);
  if (found) *stem = CodeStem(stored.c_str());
  return found;
}

// The transition's own title comes first, then that of the year's newest kept edition. A missing
// edition or code still gives Done, and the title may then be empty; only damage is passed on.
DatabaseOutcome CodeHistory::Title(int year, const std::string& code,
                                   const TransitionEntry& entry, std::string* title) {
  *title = entry.title;
  std::string dir, stem;
  if (!title->empty() || !YearDir(year, &dir)) return DatabaseOutcome::Done();
  const DatabaseOutcome found = FindInEdition(dir, code, &stem, title);
  return found.damaged() ? found : DatabaseOutcome::Done();
}

// Adds the steps in the order walked, so those of a backward walk come newest first. The walk ends
// when no code is left, as after a code that was dropped, or when no transition continues from the
// year; in that case *gap is filled if a known year still lies beyond.
DatabaseOutcome CodeHistory::Walk(int year, const Titles& codes, bool back,
                                  std::vector<Step>* steps, HistoryItem* gap) {
  Titles current = codes;
  for (int round = 0; round < kMostSteps && !current.empty(); ++round) {
    Step step;
    if (!NextTransition(year, back, &step.key)) {
      const int beyond = KnownYearBeyond(year, back);
      if (beyond != 0) {
        gap->what = HistoryItem::kGap;
        gap->first_year = std::min(beyond, year);
        gap->last_year = std::max(beyond, year);
      }
      break;
    }
    const int far_year = back ? step.key.from : step.key.to;
    // Near is the side the walk comes from, far the one it reaches. Going back from 2010 to 2009,
    // near is the newer side, which is why Entry takes back as its newer flag.
    Titles& near = back ? step.newer : step.older;
    Titles& far = back ? step.older : step.newer;
    for (const auto& code : current) {
      near[code.first] = code.second;
      TransitionEntry entry, other;
      DatabaseOutcome found = Entry(step.key, back, code.first, &entry);
      if (found.damaged()) return found;
      if (entry.links.empty()) {
        // Not in the Umsteiger: the same code on the other side, if any.
        const DatabaseOutcome same = Entry(step.key, !back, code.first, &other);
        if (same.damaged()) return same;
        CodeLink link;
        link.code = same ? code.first : kUndefinedCode;
        entry.links.push_back(link);
        // Must be added before the loop below, which meets the same link again through
        // entry.links: Add keeps the first, so listed stays false.
        StepLink l = LinkOf(code.first, link, back);
        l.listed = false;
        step.Add(l);
      }
      for (const CodeLink& link : entry.links) {
        step.Add(LinkOf(code.first, link, back));
        if (link.code == kUndefinedCode || far.count(link.code) != 0) continue;
        // If A and B both go to C, a walk from A also adds the link from B here. B does not enter
        // near, so it shows in the step but gets no span of its own.
        TransitionEntry far_entry;
        found = Entry(step.key, !back, link.code, &far_entry);
        if (found.damaged()) return found;
        // The far code's other links tell the whole of a split or merge.
        for (const CodeLink& l : far_entry.links) step.Add(LinkOf(link.code, l, !back));
        found = Title(far_year, link.code, far_entry, &far[link.code]);
        if (!found) return found;
        if (far.size() > kMostCodesInAYear) break;
      }
    }
    // far refers into step, so it is copied before step is moved away.
    current = far;
    year = far_year;
    steps->push_back(std::move(step));
  }
  return DatabaseOutcome::Done();
}

namespace {

// Whether the code goes through the step unchanged: one link to itself,
// none else, and the same title.
bool Unchanged(Groups& groups, const std::string& code, const Titles& older, const Titles& newer) {
  // The code's whole group must be the one link from A to A. With B to A beside it the group has
  // two links, and A counts as the result of a merge.
  const std::vector<StepLink>* links = groups.Of(false, code);
  if (links == nullptr || links->size() != 1 || (*links)[0].newer != code) return false;
  const auto a = older.find(code), b = newer.find(code);
  return a != older.end() && b != newer.end() && a->second == b->second;
}

bool ByOlderCode(const StepLink& a, const StepLink& b) {
  return a.older != b.older ? a.older < b.older : a.newer < b.newer;
}

}  // namespace

DatabaseOutcome CodeHistory::History(const std::string& code, const EditionKey& edition,
                                     CodeLine* line) {
  *line = CodeLine();
  std::string dir, title;
  if (!EditionDir(edition, &dir)) {
    return DatabaseOutcome::Damaged(dir_, dir_ + ": no edition " + EditionKeyName(edition) +
                                              " is kept");
  }
  ClassificationDatabases* databases = nullptr;
  DatabaseOutcome found = EditionDatabases(dir, &databases);
  if (!found) return found;
  const int year = databases->edition().key.year;
  if (year == 0) {
    return DatabaseOutcome::Damaged(dir, dir + ": the edition's year is not known, so no "
                                               "transition applies to it");
  }
  found = FindInEdition(dir, code, &line->code, &title);
  if (!found) return found;
  line->year = year;
  std::vector<Step> back, on;
  HistoryItem back_gap, on_gap;
  const Titles start = {{line->code, title}};
  if (!(found = Walk(year, start, true, &back, &back_gap))) return found;
  if (!(found = Walk(year, start, false, &on, &on_gap))) return found;
  // Once the backward steps are reversed and followed by the forward ones, each step begins in the
  // year where the one before it ended.
  std::reverse(back.begin(), back.end());
  std::vector<Step> steps = std::move(back);
  for (Step& s : on) steps.push_back(std::move(s));

  // There is one year more than there are steps, and steps[i - 1] leads into years[i]: steps 2008
  // to 2009 and 2009 to 2010 give 2008, 2009, 2010. Without steps only the line's own year
  // remains.
  std::vector<int> years = {steps.empty() ? year : steps[0].key.from};
  std::map<int, Titles> codes = {{year, start}};
  for (const Step& s : steps) {
    years.push_back(s.key.to);
    codes[s.key.from].insert(s.older.begin(), s.older.end());
    codes[s.key.to].insert(s.newer.begin(), s.newer.end());
  }
  std::vector<Groups> groups;
  for (const Step& s : steps) groups.emplace_back(s.links);

  if (back_gap.what == HistoryItem::kGap) line->items.push_back(back_gap);
  // For each year the steps that lead into it come first, then the spans that begin in it.
  // HistoryInBrief relies on this order when it searches before and after a span.
  for (size_t i = 0; i < years.size(); ++i) {
    if (i > 0) {
      const Step& s = steps[i - 1];
      const size_t first = line->items.size();
      for (const auto& group : groups[i - 1].All()) {
        const std::vector<StepLink>& links = group.second;
        // One code going to itself under the same title is no event. Under another title it passes
        // this test, and KindOf calls it kTitleChanged.
        if (links.size() == 1 && links[0].older == links[0].newer &&
            Unchanged(groups[i - 1], links[0].older, s.older, s.newer)) {
          continue;
        }
        HistoryItem step;
        step.what = HistoryItem::kStep;
        step.first_year = s.key.from;
        step.last_year = s.key.to;
        step.kind = KindOf(links);
        step.links = links;
        std::sort(step.links.begin(), step.links.end(), ByOlderCode);
        line->items.push_back(step);
      }
      // The groups come in the order of their roots, which depends on how the links were joined,
      // so the steps into this year are sorted by their lowest link. That is links[0], because the
      // links of each step were sorted above.
      std::sort(line->items.begin() + first, line->items.end(),
                [](const HistoryItem& a, const HistoryItem& b) {
                  return ByOlderCode(a.links[0], b.links[0]);
                });
    }
    for (const auto& c : codes[years[i]]) {
      if (i > 0 && Unchanged(groups[i - 1], c.first, steps[i - 1].older, steps[i - 1].newer)) {
        continue;
      }
      HistoryItem span;
      span.code = c.first;
      span.title = c.second;
      span.first_year = span.last_year = years[i];
      // Extends the span over the steps the code passes unchanged. With years 2007, 2008 and 2009,
      // unchanged in steps[0] and replaced in steps[1], the span is made at i = 0 and ends with
      // 2008; at i = 1 the test above skips the code.
      for (size_t j = i; j < steps.size() &&
                         Unchanged(groups[j], c.first, steps[j].older, steps[j].newer);
           ++j) {
        span.last_year = years[j + 1];
      }
      line->items.push_back(span);
    }
  }
  if (on_gap.what == HistoryItem::kGap) line->items.push_back(on_gap);
  return DatabaseOutcome::Done();
}

// Works in either direction of time. The code, its title and the dead ends are filled on the way,
// the targets only at the end, so an outcome other than Done can leave a partly filled mapping
// without targets.
DatabaseOutcome CodeHistory::Map(const std::string& code, int from, int to,
                                 CodeMapping* mapping) {
  *mapping = CodeMapping();
  const bool back = to < from;
  // The code as the edition of `from` writes it: from its kept edition (or
  // the folder's own, where that is of the year), else from the first
  // transition's code list.
  std::string dir, stem;
  ClassificationDatabases* own = nullptr;
  DatabaseOutcome found = DatabaseOutcome::Nothing();
  if (YearDir(from, &dir)) {
    found = FindInEdition(dir, code, &stem, &mapping->title);
  } else if (EditionDatabases(dir_, &own) && own->edition().key.year == from) {
    found = FindInEdition(dir_, code, &stem, &mapping->title);
  } else {
    TransitionKey first;
    if (!NextTransition(from, back, &first)) {
      DatabaseOutcome none = DatabaseOutcome::Nothing();
      none.message = dir_ + ": neither an edition nor a transition of " + std::to_string(from) +
                     " is kept";
      return none;
    }
    const std::vector<std::string> candidates = StoredCodeCandidates(code);
    TransitionEntry entry;
    if (!candidates.empty()) found = Entry(first, back, candidates[0], &entry);
    if (found) {
      stem = entry.code;
      found = Title(from, stem, entry, &mapping->title);
    }
  }
  if (!found) return found;
  mapping->code = stem;
  std::map<std::string, bool> current = {{stem, true}};  // code -> automatic so far
  Titles titles;
  for (int year = from, round = 0; year != to && round < kMostSteps; ++round) {
    TransitionKey key;
    const bool kept = NextTransition(year, back, &key);
    const int next_year = back ? key.from : key.to;
    // NextTransition gives the nearest year, so if that one passes the year wanted, no other kept
    // transition from here can reach it: 2008 to 2011 cannot serve a mapping to 2010.
    if (!kept || (back ? next_year < to : next_year > to)) {
      DatabaseOutcome gap;
      gap.what = DatabaseOutcome::kIncomplete;
      gap.file = dir_;
      gap.message = dir_ + ": no transition is kept from " + std::to_string(year) + " toward " +
                    std::to_string(to) + ": import the transitions " +
                    std::to_string(std::min(year, to)) + " to " +
                    std::to_string(std::max(year, to));
      return gap;
    }
    std::map<std::string, bool> next;
    titles.clear();
    for (const auto& c : current) {
      TransitionEntry entry, far;
      found = Entry(key, back, c.first, &entry);
      if (found.damaged()) return found;
      if (entry.links.empty()) {
        // Not linked: the same code on the other side is a coder's choice.
        const DatabaseOutcome same = Entry(key, !back, c.first, &far);
        if (same.damaged()) return same;
        if (!same) {
          // The last member tells two kinds of dead end apart: false for a code that the other
          // side does not have, true for one linked to kUndefinedCode.
          mapping->dead_ends.push_back({c.first, key, false});
          continue;
        }
        CodeLink link;
        link.code = c.first;
        entry.links.push_back(link);
      }
      for (const CodeLink& link : entry.links) {
        if (link.code == kUndefinedCode) {
          mapping->dead_ends.push_back({c.first, key, true});
          continue;
        }
        // A chain is automatic only while each of its steps is, in the direction of travel; after
        // one step that is not, the rest cannot make it so again.
        const bool automatic = c.second && (back ? link.automatic_back : link.automatic);
        // Where several paths meet in one code, a single automatic one is enough: with A automatic
        // and B not, both going to C, C is automatic.
        next[link.code] = next[link.code] || automatic;
        if (titles.count(link.code) == 0) {
          found = Entry(key, !back, link.code, &far);
          if (found.damaged()) return found;
          found = Title(next_year, link.code, far, &titles[link.code]);
          if (!found) return found;
        }
      }
    }
    current = std::move(next);
    year = next_year;
  }
  // With equal years no round has run and titles is empty; the code is then its own automatic
  // target, under the title found above.
  if (from == to) titles[stem] = mapping->title;
  for (const auto& c : current) mapping->targets.push_back({c.first, titles[c.first], c.second});
  return DatabaseOutcome::Done();
}

namespace {

std::string Codes(const std::set<std::string>& codes) {
  std::string list;
  for (const std::string& c : codes) list += (list.empty() ? "" : ", ") + c;
  return list;
}

// Where the code came from, by the step into its span.
std::string CameFrom(const HistoryItem& step, const std::string& code) {
  const std::string from = std::to_string(step.first_year), to = std::to_string(step.last_year);
  // This is the whole newer side, the code itself included, so a split names all its parts: "bis
  // 2008: A, 2009 geteilt in B, C".
  std::set<std::string> others = Side(step.links, true);
  const std::string older = Codes(Side(step.links, false));
  switch (step.kind) {
    case StepKind::kNew:
      return "neu seit " + to;
    case StepKind::kTitleChanged:
      return to + " Titel ge\xE4ndert";
    case StepKind::kSplit:
      return "bis " + from + ": " + older + ", " + to + " geteilt in " + Codes(others);
    case StepKind::kMerged:
      return "bis " + from + ": " + older + ", " + to + " zusammengelegt zu " + code;
    case StepKind::kReplaced:
      return "bis " + from + ": " + older + ", " + to + " ersetzt durch " + code;
    default:
      return "bis " + from + ": " + older + ", " + to + " neu gegliedert in " + Codes(others);
  }
}

// Where the code goes, by the step out of its span.
std::string GoesTo(const HistoryItem& step, const std::string& code) {
  const std::string to = std::to_string(step.last_year);
  const std::string newer = Codes(Side(step.links, true));
  std::set<std::string> others = Side(step.links, false);
  // A merge names the codes joined with this one: for A, when A and B become C, the text is "2010
  // mit B zusammengelegt zu C".
  others.erase(code);
  switch (step.kind) {
    case StepKind::kDropped:
      return to + " gestrichen";
    case StepKind::kTitleChanged:
      return to + " Titel ge\xE4ndert";
    case StepKind::kSplit:
      return to + " geteilt in " + newer;
    case StepKind::kMerged:
      return to + " mit " + Codes(others) + " zusammengelegt zu " + newer;
    case StepKind::kReplaced:
      return to + " ersetzt durch " + newer;
    default:
      return to + " neu gegliedert in " + newer;
  }
}

bool Touches(const HistoryItem& step, bool newer, const std::string& code) {
  for (const StepLink& l : step.links) {
    if ((newer ? l.newer : l.older) == code) return true;
  }
  return false;
}

}  // namespace

std::string HistoryInBrief(const CodeLine& line) {
  const std::vector<HistoryItem>& items = line.items;
  // The size stands for no span found. A code can have several spans, for instance one for each
  // title, and the one holding the line's year is wanted.
  size_t span = items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    const HistoryItem& it = items[i];
    if (it.what == HistoryItem::kSpan && it.code == line.code && it.first_year <= line.year &&
        line.year <= it.last_year) {
      span = i;
    }
  }
  if (span == items.size()) return "";
  const HistoryItem& own = items[span];
  std::string before, after;
  // A step into the span ends in its first year and stands before it in the list; a step out of it
  // begins in its last year and stands after it. Touches passes over steps of other codes in the
  // same years.
  for (size_t i = span; i-- > 0;) {
    const HistoryItem& it = items[i];
    if (it.what == HistoryItem::kStep && it.last_year == own.first_year &&
        Touches(it, true, own.code)) {
      before = CameFrom(it, own.code);
      break;
    }
  }
  for (size_t i = span + 1; i < items.size(); ++i) {
    const HistoryItem& it = items[i];
    if (it.what == HistoryItem::kStep && it.first_year == own.last_year &&
        Touches(it, false, own.code)) {
      after = GoesTo(it, own.code);
      break;
    }
  }
  if (before.empty() && after.empty()) {
    if (own.first_year == own.last_year) return "";
    return "unver\xE4ndert " + std::to_string(own.first_year) + "-" + std::to_string(own.last_year);
  }
  if (!before.empty() && !after.empty()) return before + "; " + after;
  // Exactly one of the two is empty here, so joining them gives the other without a separator.
  return before + after;
}
