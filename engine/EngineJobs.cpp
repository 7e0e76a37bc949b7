#include "engine/EngineJobs.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

namespace twinscope {

namespace {

std::atomic<int> threadStartsLeft{-1};  // below 0: no limit

// One thread start, or false when the system (or a test) refuses it.
bool TryStart(std::vector<std::jthread>& workers,
              const std::function<void(std::stop_token)>& work) {
    int left = threadStartsLeft.load();
    while (left >= 0) {
        if (left == 0)
            return false;
        if (threadStartsLeft.compare_exchange_weak(left, left - 1))
            break;
    }
    try {
        workers.emplace_back(work);
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

int HardwareJobs() {
    // Read once: the library asks the system each time, and the engine asks
    // for every file of a tree.
    static const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return cores;
}

int StartWorkers(std::vector<std::jthread>& workers, int count,
                 const std::function<void(std::stop_token)>& work) {
    int started = 0;
    try {
        workers.reserve(workers.size() + static_cast<std::size_t>(std::max(count, 0)));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    while (started < count && TryStart(workers, work))
        ++started;
    return started;
}

int ThreadStartsLeft() {
    return threadStartsLeft.load();
}

void LimitThreadStartsForTesting(int limit) {
    threadStartsLeft.store(limit < 0 ? -1 : limit);
}

}  // namespace twinscope
