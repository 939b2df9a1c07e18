#include "tools/concurrentjobs.h"

#include <exception>
#include <thread>

#include "engine/gxdfault.h"

void RunConcurrently(const std::vector<std::function<void()>>& jobs) {
  std::vector<std::exception_ptr> failures(jobs.size());
  const auto run = [&jobs, &failures](size_t i) {
    try {
      jobs[i]();
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(jobs.size());
  std::vector<size_t> unstarted;
  // Nothing may throw once a thread runs: a thread not joined ends the program.
  unstarted.reserve(jobs.size());
  // The armed fault hook counts the file operations in the order they come.
  const bool in_turn = gxdFaultArmed() != 0;
  for (size_t i = 1; i < jobs.size(); ++i) {
    if (in_turn) {
      unstarted.push_back(i);
      continue;
    }
    try {
      threads.emplace_back(run, i);
    } catch (...) {  // no thread to be had (std::system_error), or no memory for one
      unstarted.push_back(i);
    }
  }
  if (!jobs.empty()) run(0);
  for (size_t i : unstarted) run(i);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}
