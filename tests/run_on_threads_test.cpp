// Jobs run on threads: every job runs, the first failure (by job) reaches the caller once
// all have ended, and a failure on either side never aborts.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "search/run_on_threads.h"

namespace {

struct Failing {
    unsigned jobCount;
    std::vector<unsigned> failingJobs;
    std::string expected;  // what() of the exception the caller gets, empty for none
};

TEST(RunOnThreads, EveryJobRunsAndTheFirstFailureReachesTheCaller) {
    const Failing cases[] = {
        {1, {}, ""},
        {2, {}, ""},
        {4, {}, ""},
        {1, {0}, "job 0"},
        {2, {0}, "job 0"},
        {2, {1}, "job 1"},
        {2, {0, 1}, "job 0"},
        {4, {3, 2}, "job 2"},
    };
    for (const Failing& c : cases) {
        std::vector<std::atomic<int>> runs(c.jobCount);
        std::vector<std::thread::id> ranOn(c.jobCount);
        std::string caught;
        try {
            runOnThreads(c.jobCount, [&](unsigned j) {
                ++runs[j];
                ranOn[j] = std::this_thread::get_id();
                for (unsigned f : c.failingJobs)
                    if (f == j) throw std::runtime_error("job " + std::to_string(j));
            });
        } catch (const std::runtime_error& failure) {
            caught = failure.what();
        }
        EXPECT_EQ(caught, c.expected) << c.jobCount << " jobs";
        for (unsigned j = 0; j < c.jobCount; ++j) EXPECT_EQ(runs[j].load(), 1) << "job " << j;
        EXPECT_EQ(ranOn[0], std::this_thread::get_id());
    }
}

TEST(RunOnThreads, MemoryRunningOutBesideOrOnTheCallerIsThrownToTheCaller) {
    for (int failingSide = 0; failingSide < 2; ++failingSide) {
        bool ownEnded = false, besideEnded = false;
        std::thread::id besideThread;
        EXPECT_THROW(runBeside(
                         [&] {
                             if (failingSide == 0) throw std::bad_alloc();
                             ownEnded = true;
                         },
                         [&] {
                             besideThread = std::this_thread::get_id();
                             if (failingSide == 1) throw std::bad_alloc();
                             besideEnded = true;
                         }),
                     std::bad_alloc);
        // The other side ran to its end before the exception reached the caller.
        EXPECT_EQ(ownEnded, failingSide == 1);
        EXPECT_EQ(besideEnded, failingSide == 0);
        EXPECT_NE(besideThread, std::this_thread::get_id());
    }
}

}  // namespace
