// Parts run on threads: every part runs, the first failure (by part) reaches the caller once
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
    unsigned partCount;
    std::vector<unsigned> failingParts;
    std::string expected;  // what() of the exception the caller gets, empty for none
};

TEST(RunOnThreads, EveryPartRunsAndTheFirstFailureReachesTheCaller) {
    const Failing cases[] = {
        {1, {}, ""},
        {2, {}, ""},
        {4, {}, ""},
        {1, {0}, "part 0"},
        {2, {0}, "part 0"},
        {2, {1}, "part 1"},
        {2, {0, 1}, "part 0"},
        {4, {3, 2}, "part 2"},
    };
    for (const Failing& c : cases) {
        std::vector<std::atomic<int>> runs(c.partCount);
        std::vector<std::thread::id> ranOn(c.partCount);
        std::string caught;
        try {
            runOnThreads(c.partCount, [&](unsigned p) {
                ++runs[p];
                ranOn[p] = std::this_thread::get_id();
                for (unsigned f : c.failingParts)
                    if (f == p) throw std::runtime_error("part " + std::to_string(p));
            });
        } catch (const std::runtime_error& failure) {
            caught = failure.what();
        }
        EXPECT_EQ(caught, c.expected) << c.partCount << " parts";
        for (unsigned p = 0; p < c.partCount; ++p) EXPECT_EQ(runs[p].load(), 1) << "part " << p;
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
