// Work spread over threads inside the engine. Results never depend on the
// number of threads: each task writes only its own part, and callers combine
// the parts in a fixed order.
#pragma once

#include <functional>

namespace twinscope {

// The number of cores, at least 1.
int HardwareJobs();

// Threads the engine may use for one step: HardwareJobs() unless set. A
// process-wide setting (the -j of a command line), not part of any result.
int EngineJobs();
void SetEngineJobs(int jobs);  // below 1: back to HardwareJobs()

// Runs task(0) .. task(count - 1), on up to jobs threads including the
// caller's, each index once, and returns when all have run. When tasks
// throw, no further ones start, and once every thread has stopped the error
// of the lowest failing index is raised in the caller. Callers whose result
// must not depend on how far the other tasks got keep errors in their parts.
void ParallelFor(int count, int jobs, const std::function<void(int)>& task);

}  // namespace twinscope
