// Threads for the engine's long steps. How many a run uses is a value that
// travels with it (an analysis request's jobs, a detector's Jobs); the
// results never depend on it.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace twinscope {

// The number of cores, at least 1: the jobs of a run that asks for none.
int HardwareJobs();

// Runs task(0) .. task(count - 1) on up to jobs threads, the engine's own
// rule for its long steps (errors included), for callers whose steps are
// long too.
void RunOnJobs(int count, int jobs, const std::function<void(int)>& task);

// Starts up to count threads running work and returns how many started. A
// thread that cannot be started (too little address space or too many
// threads) ends the starting without an error: callers do the rest of the
// work with the threads they have, their own included, so that a run under
// a tight memory limit is slower, not aborted.
int StartWorkers(std::vector<std::jthread>& workers, int count,
                 const std::function<void(std::stop_token)>& work);

// For tests: from now on at most limit further threads start (below 0: no
// limit), as if the system refused the rest.
void LimitThreadStartsForTesting(int limit);
// How many more threads may start under that limit; below 0 for no limit.
// The pooled threads (WorkerPool.h) count as started for each step: a step
// lends no more of them.
int ThreadStartsLeft();

}  // namespace twinscope
