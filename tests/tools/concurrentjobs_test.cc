// The import's concurrent jobs when memory runs out: every allocation from
// the N-th on fails, for each N in turn, as SQLite fails the N-th operation.
#include "tools/concurrentjobs.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Allocations that may still succeed; below 0 without a limit.
std::atomic<long> g_allocations_left{-1};

}  // namespace

void* operator new(std::size_t size) {
  if (g_allocations_left.load() >= 0 && g_allocations_left.fetch_sub(1) <= 0) {
    throw std::bad_alloc();
  }
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A thread that cannot be started for want of memory is no reason to end
// the program: the import says it ran out of memory, or runs the job on the
// caller's thread. Each job runs at most once, and all of them when no
// exception comes back.
TEST(ConcurrentJobsTest, RunningOutOfMemoryIsThrownOrSurvived) {
  const size_t kJobs = 4;
  bool finished = false;
  for (long allowed = 0; allowed < 200 && !finished; ++allowed) {
    SCOPED_TRACE(allowed);
    std::atomic<int> runs[kJobs] = {};
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < kJobs; ++i) jobs.push_back([&runs, i] { ++runs[i]; });
    g_allocations_left = allowed;
    try {
      RunConcurrently(jobs);
      finished = true;
    } catch (const std::bad_alloc&) {
    }
    g_allocations_left = -1;
    for (size_t i = 0; i < kJobs; ++i) {
      EXPECT_LE(runs[i].load(), 1) << "job " << i;
      if (finished) {
        EXPECT_EQ(runs[i].load(), 1) << "job " << i;
      }
    }
  }
  EXPECT_TRUE(finished);
}

}  // namespace
