#include "engine/gxdfault.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct FaultState {
  bool environment_read = false;
  long target = 0;  // 0: unarmed
  gxdFaultAction action = gxdFaultIOError;
  unsigned kinds = 0;
  gxdFaultSpan span = gxdFaultOnce;
  long count = 0;
  long strikes = 0;
};

FaultState& State() {
  static FaultState state;
  return state;
}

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
void ReadEnvironment() {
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
  gxdFaultArm(n, action, kinds, span);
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
  FaultState& s = State();
  s.environment_read = true;  // an explicit arming wins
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

gxdFaultVerdict gxdFaultCheck(gxdFileOperation op) {
  FaultState& s = State();
  if (!s.environment_read) {
    s.environment_read = true;
    ReadEnvironment();
  }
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
