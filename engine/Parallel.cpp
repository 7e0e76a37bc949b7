#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace twinscope {

namespace {

std::atomic<int> engineJobs{0};

}  // namespace

int HardwareJobs() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int EngineJobs() {
    const int jobs = engineJobs.load(std::memory_order_relaxed);
    return jobs > 0 ? jobs : HardwareJobs();
}

void SetEngineJobs(int jobs) {
    engineJobs.store(std::max(jobs, 0), std::memory_order_relaxed);
}

void ParallelFor(int count, int jobs, const std::function<void(int)>& task) {
    const int threads = std::min(std::max(jobs, 1), count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            task(i);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
}

}  // namespace twinscope
