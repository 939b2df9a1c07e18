// gxdFault: the file layer's hook for disk-fault tests.
//
// Every file operation that reaches the operating system (opening, reading,
// writing, syncing, renaming, removing) passes here first.  Armed, the hook
// counts them (armed with n = 0 it only counts), and it makes one chosen operation fail the way a sick
// or full disk does, so that a test can fail the 1st, 2nd, ... N-th
// operation of a run in turn and see that every outcome is sound, as SQLite's
// fault tests do.  It can also kill or stop the process at that operation,
// to stand for a crash or a slow disk at that step.
//
// A test arms it with gxdFaultArm; a process is armed from its start by the
// environment variable ORDOVIS_FAULT="N[+][:ACTION[:KINDS]]", read at the
// first operation: the N-th operation (counted from 1) among KINDS, a comma
// list of open, read, write, sync, rename and remove (default: all), meets
// ACTION: eio (the default), enospc, short, kill or stop.  The hook strikes
// once; with "+" it strikes the N-th and every operation of those kinds after
// it, as a disk that stays full or broken does.
//
// The counters are process-wide and unguarded: while the hook is armed, a
// program works on its files from one thread (gxdFaultArmed), so that the
// N-th operation is the same in every run.  Never armed, the hook changes
// nothing and any thread may pass it.
#ifndef ORDOVIS_ENGINE_GXDFAULT_H_
#define ORDOVIS_ENGINE_GXDFAULT_H_

enum gxdFileOperation {
  gxdOpOpen,
  gxdOpRead,
  gxdOpWrite,  // also pushing buffered output out (flush, close)
  gxdOpSync,
  gxdOpRename,  // also giving a file another name (link)
  gxdOpRemove
};

enum gxdFaultAction {
  gxdFaultIOError,  // fails with EIO
  gxdFaultNoSpace,  // fails with ENOSPC
  gxdFaultShort,    // a transfer moves half of its bytes (a write then
                    // reports ENOSPC); other operations fail with EIO
  gxdFaultKill,     // the process is killed (SIGKILL) before the operation
  gxdFaultStop      // the process stops (SIGSTOP); once continued, the
                    // operation goes on normally
};

// What an operation must do after asking the hook.
enum gxdFaultVerdict {
  gxdGoOn,     // as usual
  gxdFail,     // fail without doing anything; errno is set
  gxdShorten   // transfer half of the bytes, then report failure; errno is
               // set (0 for a read, which then looks like the end of a file)
};

// How many operations the armed action meets.
enum gxdFaultSpan {
  gxdFaultOnce,       // the n-th alone
  gxdFaultFromThenOn  // the n-th and every one after it
};

// Counts from now: the n-th operation of the kinds in `kinds` (a bit set of
// 1 << gxdFileOperation; 0 for all) meets `action`, and with
// gxdFaultFromThenOn so does every later one of those kinds.  n = 0
// disarms, and the hook goes on counting.
void gxdFaultArm(long n, gxdFaultAction action, unsigned kinds = 0,
                 gxdFaultSpan span = gxdFaultOnce);

// Operations of the armed kinds counted since the last gxdFaultArm (or
// since the process started, armed by the environment).
long gxdFaultCount();

// 1 when the hook is armed (by gxdFaultArm, also with n = 0, or by the
// environment): work that could be done on several threads is then done on
// one, in order.
int gxdFaultArmed();

// 1 once the armed operation has been reached.
int gxdFaultStruck();

// Operations the hook failed (or shortened, killed, stopped at) since the
// last gxdFaultArm.
long gxdFaultStrikes();

// For the file layer: counts one operation of kind op and tells what to do.
gxdFaultVerdict gxdFaultCheck(gxdFileOperation op);

#endif  // ORDOVIS_ENGINE_GXDFAULT_H_
