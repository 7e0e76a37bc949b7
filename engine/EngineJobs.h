// Threads for the engine's long steps. How many a run uses is a value that
// travels with it (an analysis request's jobs, a detector's Jobs); the
// results never depend on it.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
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

// Items cut into at most count contiguous shares of about equal size
// (size(item) each, the last share taking what is left), in order: the
// shares of a step whose threads each take one at a time.
template <typename T, typename Size>
std::vector<std::span<const T>> EqualShares(std::span<const T> items, int count, Size size) {
    long long total = 0;
    for (const T& item : items)
        total += size(item);
    const int shares = std::clamp(count, 1, std::max(1, static_cast<int>(items.size())));
    const long long perShare = (total + shares - 1) / shares;
    std::vector<std::span<const T>> out;
    std::size_t begin = 0;
    for (int s = 0; s < shares && begin < items.size(); ++s) {
        std::size_t end = begin;
        long long taken = 0;
        while (end < items.size() && (taken < perShare || s + 1 == shares)) {
            taken += size(items[end]);
            ++end;
        }
        out.push_back(items.subspan(begin, end - begin));
        begin = end;
    }
    return out;
}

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
