#include "core/hitcloseness.h"

#include <algorithm>

#include "core/codestem.h"
#include "core/wordmatcher.h"

namespace {

// The word run of text that begins at or after *at, as a view into it
// (empty after the last); *at then passes it.
std::string_view NextRun(std::string_view text, size_t* at) {
  size_t begin = *at;
  while (begin < text.size() && !WordRunAt(text, begin)) ++begin;
  size_t end = begin;
  while (end < text.size() && WordRunAt(text, end)) ++end;
  *at = end;
  return text.substr(begin, end - begin);
}

// The search forms of the text's word runs, in order.
std::vector<std::string> RunForms(std::string_view text) {
  std::vector<std::string> forms;
  size_t at = 0;
  for (std::string_view run = NextRun(text, &at); !run.empty(); run = NextRun(text, &at)) {
    forms.push_back(SearchForm(run));
  }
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

Closeness HitCloseness::Of(std::string_view code, std::string_view text,
                           HitSource source) const {
  const std::string code_form = CodeForm(code);
  if (words_.size() == 1 && !words_[0].code.empty() && code_form == words_[0].code) {
    return kNamedCode;
  }
  // Which words are whole in the text so far; one the code begins with is
  // from the start.
  size_t unfound = 0;
  whole_.assign(words_.size(), 0);
  for (size_t w = 0; w < words_.size(); ++w) {
    const Word& word = words_[w];
    whole_[w] = word.forms.empty() || (!word.code.empty() && BeginsWith(code_form, word.code));
    unfound += !whole_[w];
  }
  // The text's runs one by one, until every word is whole and the text has
  // more runs than the words: it is not the text itself then, and how it
  // begins is known. A hit mostly has its words near its beginning.
  const std::string_view searched = source == kIndexTextHit ? WithoutCrossReference(text) : text;
  runs_.clear();
  size_t at = 0;
  for (std::string_view run = NextRun(searched, &at); !run.empty(); run = NextRun(searched, &at)) {
    runs_.push_back(run);
    for (size_t w = 0; unfound > 0 && w < words_.size(); ++w) {
      const std::vector<std::string>& forms = words_[w].forms;
      if (whole_[w] || forms.size() > runs_.size() ||
          !RunsAt(runs_, runs_.size() - forms.size(), forms)) {
        continue;
      }
      whole_[w] = 1;
      --unfound;
    }
    if (unfound == 0 && runs_.size() > forms_.size()) break;
  }
  if (!forms_.empty() && runs_.size() == forms_.size() && RunsAt(runs_, 0, forms_)) {
    return kSameText;
  }
  if (unfound > 0) return kWordParts;
  return RunsAt(runs_, 0, forms_) ? kWholeWordsFirst : kWholeWords;
}
