// How many threads the engine's long steps may use: a process-wide setting
// (the -j of a command line) that front ends set and read; the results never
// depend on it.
#pragma once

namespace twinscope {

// The number of cores, at least 1.
int HardwareJobs();

// Threads the engine may use for one step: HardwareJobs() unless set.
int EngineJobs();
void SetEngineJobs(int jobs);  // below 1: back to HardwareJobs()

}  // namespace twinscope
