#include "core/hitcloseness.h"

#include <algorithm>

#include "core/wordmatcher.h"

namespace {

// The word runs of the text, in order, as views into it.
void Runs(std::string_view text, std::vector<std::string_view>* runs) {
  runs->clear();
  for (size_t i = 0; i < text.size();) {
    if (!WordRunAt(text, i)) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && WordRunAt(text, end)) ++end;
    runs->push_back(text.substr(i, end - i));
    i = end;
  }
}

// The search forms of the text's word runs, in order.
std::vector<std::string> RunForms(std::string_view text) {
  std::vector<std::string_view> runs;
  Runs(text, &runs);
  std::vector<std::string> forms;
  for (const std::string_view run : runs) forms.push_back(SearchForm(run));
  return forms;
}

// Whether the forms lie in runs one after the other, from its run `at` on.
bool RunsAt(const std::vector<std::string_view>& runs, size_t at,
            const std::vector<std::string>& forms) {
  if (at + forms.size() > runs.size()) return false;
  for (size_t i = 0; i < forms.size(); ++i) {
    if (!HasSearchForm(runs[at + i], forms[i])) return false;
  }
  return true;
}

bool BeginsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// What follows " - " when the rest is a cross-reference.
const char* const kCrossReferences[] = {"s.", "s.a.", "kodiere"};

bool IsCrossReference(std::string_view rest) {
  for (const char* reference : kCrossReferences) {
    const std::string_view r(reference);
    if (rest.substr(0, r.size()) == r && (rest.size() == r.size() || rest[r.size()] == ' ')) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view WithoutCrossReference(std::string_view index_text) {
  const std::string_view dash = " - ";
  for (size_t at = index_text.find(dash); at != std::string_view::npos;
       at = index_text.find(dash, at + 1)) {
    if (!IsCrossReference(index_text.substr(at + dash.size()))) continue;
    const size_t end = index_text.find_last_not_of(' ', at);
    return index_text.substr(0, end == std::string_view::npos ? 0 : end + 1);
  }
  return index_text;
}

HitCloseness::HitCloseness(const std::string& text_latin1) {
  for (const std::string_view word : SearchWords(text_latin1)) {
    words_.push_back({CodeForm(word), RunForms(word)});
    forms_.insert(forms_.end(), words_.back().forms.begin(), words_.back().forms.end());
  }
}

bool HitCloseness::IsWholeWord(const Word& word, std::string_view code,
                               const std::vector<std::string_view>& runs) {
  if (!word.code.empty() && BeginsWith(CodeForm(code), word.code)) return true;
  for (size_t at = 0; at < runs.size(); ++at) {
    if (RunsAt(runs, at, word.forms)) return true;
  }
  return word.forms.empty();
}

Closeness HitCloseness::Of(std::string_view code, std::string_view text,
                           HitSource source) const {
  if (words_.size() == 1 && !words_[0].code.empty() && CodeForm(code) == words_[0].code) {
    return kNamedCode;
  }
  Runs(source == kIndexTextHit ? WithoutCrossReference(text) : text, &runs_);
  if (!forms_.empty() && runs_.size() == forms_.size() && RunsAt(runs_, 0, forms_)) {
    return kSameText;
  }
  for (const Word& word : words_) {
    if (!IsWholeWord(word, code, runs_)) return kWordParts;
  }
  return RunsAt(runs_, 0, forms_) ? kWholeWordsFirst : kWholeWords;
}
