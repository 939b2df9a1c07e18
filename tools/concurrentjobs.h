// Runs a few independent jobs of an import at once, each on a thread of its
// own: the pieces of the code file, the databases written and checked. The
// jobs share nothing they change; each reports into what it was given.
#ifndef ORDOVIS_TOOLS_CONCURRENTJOBS_H_
#define ORDOVIS_TOOLS_CONCURRENTJOBS_H_

#include <functional>
#include <vector>

// Runs every job and returns once all have ended. The first runs on the
// caller's thread; a job whose thread cannot be started (no thread, or no
// memory for one) runs there too, after it, and so do all while the fault
// hook is armed (engine/gxdfault.h), one after another in their order. An
// exception that ends a job (running out of memory) is thrown again here once
// all have ended, the first job's first; running out of memory before any
// job ran is thrown at once.
void RunConcurrently(const std::vector<std::function<void()>>& jobs);

#endif  // ORDOVIS_TOOLS_CONCURRENTJOBS_H_
