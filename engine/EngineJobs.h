// How many threads the engine's long steps may use: a process-wide setting
// (the -j of a command line) that front ends set and read; the results never
// depend on it.
#pragma once

#include <functional>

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

}  // namespace twinscope
