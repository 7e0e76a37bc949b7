/*
 * Keeps a process-wide thread count in an atomic; 0 means unset and falls back to the core count.
 */
#include "engine/EngineJobs.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace twinscope {

namespace {

std::atomic<int> engineJobs{0};

}  // namespace

int HardwareJobs() {
    // hardware_concurrency() may return 0 when unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int EngineJobs() {
    const int jobs = engineJobs.load(std::memory_order_relaxed);
    return jobs > 0 ? jobs : HardwareJobs();
}

void SetEngineJobs(int jobs) {
    engineJobs.store(std::max(jobs, 0), std::memory_order_relaxed);
}

}  // namespace twinscope
