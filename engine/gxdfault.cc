#include "engine/gxdfault.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct FaultState {
  bool counting = false;  // armed, also with n = 0 to count
  long target = 0;  // 0: unarmed
  gxdFaultAction action = gxdFaultIOError;
  unsigned kinds = 0;
  gxdFaultSpan span = gxdFaultOnce;
  long count = 0;
  long strikes = 0;
};

void ReadEnvironment(FaultState* state);

// The environment is read once, at the first use of the hook; the first use
// may come on any thread (the initialisation of a static is guarded).
FaultState& State() {
  static FaultState state = [] {
    FaultState s;
    ReadEnvironment(&s);
    return s;
  }();
  return state;
}

// Must keep the order of gxdFileOperation, since the index becomes the bit: "write" at 2 gives 4,
// which is 1 << gxdOpWrite.
const char* const kKindNames[] = {"open", "read", "write", "sync", "rename", "remove"};

// "read,write" -> the bits of those kinds; 0 when a name is unknown.
unsigned ParseKinds(const char* list) {
  unsigned kinds = 0;
  while (*list != 0) {
    size_t n = std::strcspn(list, ",");
    unsigned bit = 0;
    for (unsigned k = 0; k < sizeof(kKindNames) / sizeof(kKindNames[0]); ++k) {
      if (std::strlen(kKindNames[k]) == n && std::strncmp(list, kKindNames[k], n) == 0) bit = 1u << k;
    }
    if (bit == 0) return 0;
    kinds |= bit;
    list += n;
    if (*list == ',') ++list;
  }
  return kinds;
}

bool ParseAction(const char* name, size_t n, gxdFaultAction* action) {
  // In the order of gxdFaultAction, because the index is cast to it.
  const char* const kNames[] = {"eio", "enospc", "short", "kill", "stop"};
  for (int a = 0; a < 5; ++a) {
    if (std::strlen(kNames[a]) == n && std::strncmp(name, kNames[a], n) == 0) {
      *action = static_cast<gxdFaultAction>(a);
      return true;
    }
  }
  return false;
}

// ORDOVIS_FAULT="N[+][:ACTION[:KINDS]]"; anything malformed leaves the hook
// unarmed.
void ReadEnvironment(FaultState* state) {
  const char* setting = std::getenv("ORDOVIS_FAULT");
  if (setting == nullptr) return;
  char* end = nullptr;
  long n = std::strtol(setting, &end, 10);
  if (end == setting || n <= 0) return;
  gxdFaultSpan span = gxdFaultOnce;
  if (*end == '+') {
    span = gxdFaultFromThenOn;
    ++end;
  }
  gxdFaultAction action = gxdFaultIOError;
  unsigned kinds = 0;
  if (*end == ':') {
    const char* name = end + 1;
    size_t length = std::strcspn(name, ":");
    if (!ParseAction(name, length, &action)) return;
    if (name[length] == ':' && (kinds = ParseKinds(name + length + 1)) == 0) return;
  } else if (*end != 0) {
    return;
  }
  state->counting = true;
  state->target = n;
  state->action = action;
  state->kinds = kinds;
  state->span = span;
}

gxdFaultVerdict Strike(gxdFaultAction action) {
  switch (action) {
    case gxdFaultKill:
      raise(SIGKILL);
      return gxdGoOn;
    case gxdFaultStop:
      raise(SIGSTOP);
      return gxdGoOn;
    case gxdFaultNoSpace:
      errno = ENOSPC;
      return gxdFail;
    case gxdFaultShort:
      return gxdShorten;
    default:
      errno = EIO;
      return gxdFail;
  }
}

}  // namespace

void gxdFaultArm(long n, gxdFaultAction action, unsigned kinds, gxdFaultSpan span) {
  FaultState& s = State();  // an explicit arming wins over the environment
  s.counting = true;
  s.target = n > 0 ? n : 0;
  s.action = action;
  s.kinds = kinds;
  s.span = span;
  s.count = 0;
  s.strikes = 0;
}

long gxdFaultCount() { return State().count; }

int gxdFaultStruck() { return State().strikes > 0 ? 1 : 0; }

long gxdFaultStrikes() { return State().strikes; }

int gxdFaultArmed() { return State().counting ? 1 : 0; }

gxdFaultVerdict gxdFaultCheck(gxdFileOperation op) {
  FaultState& s = State();
  // Never armed, the hook writes nothing: files may then be worked on from
  // several threads at once.
  if (!s.counting) return gxdGoOn;
  if (s.kinds != 0 && (s.kinds & (1u << op)) == 0) return gxdGoOn;
  ++s.count;
  if (s.target == 0 || s.count < s.target) return gxdGoOn;
  if (s.count > s.target && s.span == gxdFaultOnce) return gxdGoOn;
  ++s.strikes;
  gxdFaultVerdict verdict = Strike(s.action);
  if (verdict != gxdShorten) return verdict;
  bool transfer = op == gxdOpRead || op == gxdOpWrite;
  errno = !transfer ? EIO : op == gxdOpWrite ? ENOSPC : 0;
  return transfer ? gxdShorten : gxdFail;
}
