#pragma once
// Independent pieces of drawing run side by side: every job writes only its
// own results, and whoever collects them does so in a fixed order after
// RunJobs returns, so the output does not depend on the threads.
#include <cstddef>
#include <functional>
#include <vector>

namespace velqara::demo {

// How many threads RunJobs uses at most: the machine's cores (at least 1).
std::size_t JobThreads();

// Runs every job once, on up to JobThreads() threads, the calling thread
// among them; the jobs are started in their order. Returns when all are
// done. When jobs throw, every job still runs and the exception of the
// first of them (in job order) is rethrown.
void RunJobs(const std::vector<std::function<void()>>& jobs);

}  // namespace velqara::demo
