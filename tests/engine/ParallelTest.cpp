#include "engine/internal/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/DupDetector.h"

namespace twinscope {
namespace {

TEST(ParallelFor, RunsEveryIndexOnceOnAnyNumberOfThreads) {
    for (const int jobs : {0, 1, 3, 64}) {
        for (const int count : {0, 1, 2, 1000}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            ParallelFor(count, jobs, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(runs[static_cast<std::size_t>(i)], 1) << jobs << " " << count << " " << i;
        }
    }
}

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
        LimitThreadStartsForTesting(limit);
        std::vector<std::atomic<int>> runs(500);
        ParallelFor(500, 8, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
        LimitThreadStartsForTesting(-1);
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i], 1) << limit << " " << i;
    }
    LimitThreadStartsForTesting(1);
    std::vector<std::jthread> workers;
    EXPECT_EQ(StartWorkers(workers, 4, [](const std::stop_token&) {}), 1);
    LimitThreadStartsForTesting(-1);
    EXPECT_EQ(workers.size(), 1u);
}

TEST(EngineJobs, TheCoresAreAtLeastOne) {
    EXPECT_GE(HardwareJobs(), 1);
    EXPECT_EQ(DupDetector(2, false, nullptr).Jobs, HardwareJobs());
}

}  // namespace
}  // namespace twinscope
