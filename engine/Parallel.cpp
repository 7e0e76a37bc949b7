#include "engine/internal/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/WorkerPool.h"

namespace twinscope {

void ParallelFor(int count, int jobs, const std::function<void(int)>& task) {
    const int threads = std::min(std::max(jobs, 1), count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    std::atomic<int> next{0};
    std::mutex failure;
    int failedIndex = count;
    std::exception_ptr error;
    auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                task(i);
            } catch (...) {
                // No further tasks start; the lowest failing index wins, so
                // the error does not depend on the timing of the threads.
                next.store(count);
                const std::lock_guard lock(failure);
                if (i < failedIndex) {
                    failedIndex = i;
                    error = std::current_exception();
                }
            }
        }
    };
    {
        // Fewer helpers than asked for only make the caller's share larger.
        const PooledHelp helpers(
            threads - 1, [](void* w) { (*static_cast<decltype(work)*>(w))(); }, &work);
        work();
    }
    if (error)
        std::rethrow_exception(error);
}

void RunOnJobs(int count, int jobs, const std::function<void(int)>& task) {
    ParallelFor(count, jobs, task);
}

}  // namespace twinscope
