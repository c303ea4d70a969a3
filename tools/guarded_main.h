// The tools' entry points: whatever a tool throws (memory running out on a huge input, above
// all) ends it with its name, a message and status 1, never with an abort.
#pragma once

#include <cstdio>
#include <exception>
#include <new>

template <typename Body>
int runGuarded(const char* program, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", program);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", program, failure.what());
    }
    return 1;
}
