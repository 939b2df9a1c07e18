// TransitionEntry: one code of an edition as a transition between two
// editions gives it: its title there and its links to the codes of the
// other edition, each with the publisher's marks. Codes are written as the
// publisher's transition files write them, without the marks of a stored
// code ("E11.9", not "E11.9-"); kUndefinedCode stands for no code: a link
// to it from an older code says the code was dropped, from a newer code
// that it is new. Texts are ISO-8859-1.
#ifndef ORDOVIS_CORE_TRANSITIONENTRY_H_
#define ORDOVIS_CORE_TRANSITIONENTRY_H_

#include <string>
#include <vector>

// "UNDEF", as the transition files write it.
extern const char kUndefinedCode[];

struct CodeLink {
  std::string code;             // of the other edition, or kUndefinedCode
  bool automatic = false;       // carried from the older to the newer edition automatically
  bool automatic_back = false;  // carried from the newer back to the older automatically

  bool operator==(const CodeLink& o) const {
    return code == o.code && automatic == o.automatic && automatic_back == o.automatic_back;
  }
};

struct TransitionEntry {
  std::string code;
  std::string title;            // "" where the transition came without its code lists
  // None for a code the transition does not list (one with subdivisions).
  std::vector<CodeLink> links;

  bool operator==(const TransitionEntry& o) const {
    return code == o.code && title == o.title && links == o.links;
  }
};

#endif  // ORDOVIS_CORE_TRANSITIONENTRY_H_
