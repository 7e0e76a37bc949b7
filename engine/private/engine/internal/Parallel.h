// Work spread over threads inside the engine. Results never depend on the
// number of threads: each task writes only its own part, and callers combine
// the parts in a fixed order.
#pragma once

#include <functional>

#include "engine/EngineJobs.h"

namespace twinscope {

// Runs task(0) .. task(count - 1), on up to jobs threads including the
// caller's, each index once, and returns when all have run. When tasks
// throw, no further ones start, and once every thread has stopped the error
// of the lowest failing index is raised in the caller. Callers whose result
// must not depend on how far the other tasks got keep errors in their parts.
void ParallelFor(int count, int jobs, const std::function<void(int)>& task);

}  // namespace twinscope
