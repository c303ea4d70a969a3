// Work split into independent parts run at once. Every thread started is joined whatever
// happens, and the first exception a part threw (memory running out, above all) is thrown again
// on the calling thread once all have ended: the command then stops with a message, where an
// exception left on a thread, or a thread destroyed unjoined, would abort the program.
#pragma once

#include <exception>
#include <thread>
#include <vector>

// Runs part(p) for every p below partCount: part 0 on the calling thread, each other on a
// thread of its own. A thread that cannot be started leaves its part to the calling thread, as
// the parts do not wait for one another.
template <class Part>
void runOnThreads(unsigned partCount, Part&& part) {
    std::vector<std::exception_ptr> failures(partCount);
    auto runPart = [&](unsigned p) noexcept {
        try {
            part(p);
        } catch (...) {
            failures[p] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    unsigned started = 1;
    try {
        helpers.reserve(partCount - 1);  // no reallocation, so a failed start loses no thread
        for (; started < partCount; ++started) helpers.emplace_back(runPart, started);
    } catch (...) {
        // Threads or memory for them ran out: the parts not started run below.
    }
    runPart(0);
    for (unsigned p = started; p < partCount; ++p) runPart(p);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// Runs own() on the calling thread and beside() on a second thread at the same time.
template <class Own, class Beside>
void runBeside(Own&& own, Beside&& beside) {
    runOnThreads(2, [&](unsigned p) {
        if (p == 0) {
            own();
        } else {
            beside();
        }
    });
}
