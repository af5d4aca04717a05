/*
 * Runs a list of jobs across the calling thread and helper threads that all pull the next job
 * index from one shared atomic counter. Each job's exception is stored in its own slot, and the
 * first, in job order, is rethrown after every thread has joined.
 */
#include "demo/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace velqara::demo {

std::size_t JobThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

void RunJobs(const std::vector<std::function<void()>>& jobs) {
  std::vector<std::exception_ptr> failures(jobs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic post-increment hands each index to exactly one thread.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      try {
        jobs[i]();
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  // Helpers exclude the calling thread: 3 jobs on 8 cores start 2 helpers, and no jobs start none.
  const std::size_t helpers = std::min(JobThreads(), jobs.size()) - (jobs.empty() ? 0 : 1);
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others share the work
    }
  }
  work();
  // Joining before rethrowing keeps the threads from outliving `failures`, `next` and `jobs`,
  // which they use by reference.
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velqara::demo
