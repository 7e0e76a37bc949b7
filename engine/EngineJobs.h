// How many threads the engine's long steps may use: a process-wide setting
// (the -j of a command line) that front ends set and read; the results never
// depend on it.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace twinscope {

// The number of cores, at least 1.
int HardwareJobs();

// Threads the engine may use for one step: HardwareJobs() unless set.
int EngineJobs();
void SetEngineJobs(int jobs);  // below 1: back to HardwareJobs()

// Runs task(0) .. task(count - 1) on up to EngineJobs() threads, the
// engine's own rule for its long steps (errors included), for front ends
// whose outputs are long steps too.
void RunOnEngineJobs(int count, const std::function<void(int)>& task);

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

}  // namespace twinscope
