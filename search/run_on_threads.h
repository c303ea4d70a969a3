// Work split into independent jobs run at once. Every thread started is joined whatever
// happens, and the first exception a job threw (memory running out, above all) is thrown again
// on the calling thread once all have ended: the command then stops with a message, where an
// exception left on a thread, or a thread destroyed unjoined, would abort the program.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

// Past this many threads a long job gains little: the memory it streams through, not the
// cores, sets its pace, and each thread adds lists of its own.
constexpr unsigned kMostSharingThreads = 8;

// How many threads a long job is shared among: one a core, at most kMostSharingThreads;
// MALVORAN_THREADS (1 to kMostSharingThreads) sets the number instead, to leave cores to
// other work or to compare the results of different counts.
inline unsigned sharingThreads() {
    static const unsigned count = [] {
        if (const char* set = std::getenv("MALVORAN_THREADS")) {
            unsigned value = 0;
            const char* end = set + std::strlen(set);
            const auto read = std::from_chars(set, end, value);
            if (read.ec == std::errc{} && read.ptr == end && value >= 1) return std::min(value, kMostSharingThreads);
        }
        return std::clamp(std::thread::hardware_concurrency(), 1u, kMostSharingThreads);
    }();
    return count;
}

// Runs job(j) for every j below jobCount: job 0 on the calling thread, each other on a
// thread of its own. A thread that cannot be started leaves its job to the calling thread, as
// the jobs do not wait for one another.
template <class Job>
void runOnThreads(unsigned jobCount, Job&& job) {
    std::vector<std::exception_ptr> failures(jobCount);
    auto runJob = [&](unsigned j) noexcept {
        try {
            job(j);
        } catch (...) {
            failures[j] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    unsigned started = 1;
    try {
        helpers.reserve(jobCount - 1);  // no reallocation, so a failed start loses no thread
        for (; started < jobCount; ++started) helpers.emplace_back(runJob, started);
    } catch (...) {
        // Threads or memory for them ran out: the jobs not started run below.
    }
    runJob(0);
    for (unsigned j = started; j < jobCount; ++j) runJob(j);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// Runs own() on the calling thread and beside() on a second thread at the same time.
template <class Own, class Beside>
void runBeside(Own&& own, Beside&& beside) {
    runOnThreads(2, [&](unsigned j) {
        if (j == 0) {
            own();
        } else {
            beside();
        }
    });
}
