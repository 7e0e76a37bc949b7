/*
 * Checks the helpers that spread steps over threads by counting in atomics how often each step ran
 * and comparing the counts once the call has returned. Errors thrown inside a step are caught
 * around the call, and which of several arrives must not depend on timing. The limit set by
 * LimitThreadStartsForTesting stays in force after the call it was meant for, so a test that
 * lowers it puts -1 back before it ends.
 */
#include "engine/internal/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/DupDetector.h"
#include "engine/WorkerPool.h"

namespace twinscope {
namespace {

TEST(ParallelFor, RunsEveryIndexOnceOnAnyNumberOfThreads) {
    for (const int jobs : {0, 1, 3, 64}) {
        for (const int count : {0, 1, 2, 1000}) {
            // The counters start at zero, and being atomic they show an index run by two threads
            // as 2 instead of losing one increment. With a count of 0 the vector is empty and the
            // step must not be called at all.
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            ParallelFor(count, jobs, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(runs[static_cast<std::size_t>(i)], 1) << jobs << " " << count << " " << i;
        }
    }
}

// On eight jobs index 700 or 1999 may throw before index 5 does, yet the caller must still see
// "5", as a plain loop would give.
TEST(ParallelFor, RaisesTheErrorOfTheLowestFailingIndex) {
    for (const int jobs : {1, 8}) {
        try {
            ParallelFor(2000, jobs, [](int i) {
                if (i == 700 || i == 5 || i == 1999)
                    throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "no error with " << jobs << " jobs";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "5") << jobs;
        }
    }
}

// As under a tight address-space limit: no thread, or only some, can start.
TEST(ParallelFor, ThreadsThatCannotStartLeaveTheirShareToTheOthers) {
    for (const int limit : {0, 1, 2}) {
        // With a limit of 0 the calling thread has to run all 500 steps itself. The limit is
        // lifted before the checks because a failing ASSERT_EQ returns from the test at once and
        // would leave it set for later tests.
        LimitThreadStartsForTesting(limit);
        std::vector<std::atomic<int>> runs(500);
        ParallelFor(500, 8, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
        LimitThreadStartsForTesting(-1);
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i], 1) << limit << " " << i;
    }
    LimitThreadStartsForTesting(1);
    std::vector<std::jthread> workers;
    // Four workers are asked for and one may start: the result is the number that did start, and
    // the vector holds just that one.
    EXPECT_EQ(StartWorkers(workers, 4, [](const std::stop_token&) {}), 1);
    LimitThreadStartsForTesting(-1);
    EXPECT_EQ(workers.size(), 1u);
}

TEST(ParallelFor, StepsInsideStepsRunEveryIndexOnce) {
    // The pooled threads are all busy with the outer step: the inner ones
    // must not wait for them.
    constexpr int kOuter = 12;
    constexpr int kInner = 300;
    // Each pair of steps has its own slot: outer 11 and inner 299 give 11 * 300 + 299 = 3599, the
    // last of 3600. Three rounds leave 3 in every slot.
    std::vector<std::atomic<int>> runs(kOuter * kInner);
    for (int round = 0; round < 3; ++round) {
        ParallelFor(kOuter, 8, [&](int outer) {
            ParallelFor(kInner, 8, [&](int inner) {
                ++runs[static_cast<std::size_t>(outer * kInner + inner)];
            });
        });
    }
    for (std::size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i], 3) << i;
}

TEST(RunSideBySide, RunsBothAndRaisesTheErrorOfTheFirstBeforeTheSecond) {
    struct Case {
        bool firstFails;
        bool secondFails;
        const char* error;  // nullptr: none
        bool secondRuns;    // on one job, or when no thread takes it up
    };
    const Case cases[] = {
        {false, false, nullptr, true},
        {true, false, "first", false},
        {false, true, "second", true},
        {true, true, "first", false},
    };
    for (const int limit : {-1, 0}) {
        for (const int jobs : {1, 4}) {
            for (const Case& c : cases) {
                LimitThreadStartsForTesting(limit);
                std::atomic<int> ran{0};
                std::string error;
                try {
                    RunSideBySide(
                        jobs,
                        [&] {
                            ++ran;
                            if (c.firstFails)
                                throw std::runtime_error("first");
                        },
                        [&] {
                            ++ran;
                            if (c.secondFails)
                                throw std::runtime_error("second");
                        });
                } catch (const std::runtime_error& e) {
                    error = e.what();
                }
                LimitThreadStartsForTesting(-1);
                const std::string trace = std::to_string(limit) + " " + std::to_string(jobs) + " " +
                                          std::to_string(c.firstFails) +
                                          std::to_string(c.secondFails);
                // A null pointer cannot be turned into a std::string, so "no error" is compared as
                // the empty text that error starts with.
                EXPECT_EQ(error, c.error ? c.error : "") << trace;
                // Beside the first, the second may have begun before the error.
                if (c.secondRuns || jobs == 1 || limit == 0) {
                    EXPECT_EQ(ran, c.secondRuns ? 2 : 1) << trace;
                }
            }
        }
    }
}

TEST(EngineJobs, TheCoresAreAtLeastOne) {
    EXPECT_GE(HardwareJobs(), 1);
    EXPECT_EQ(DupDetector(2, false, nullptr).Jobs, HardwareJobs());
}

}  // namespace
}  // namespace twinscope
