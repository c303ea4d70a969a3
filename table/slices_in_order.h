// Rows made in slices by several threads and written in the table's order: a long table's text
// is made at once on every core, yet written once, each slice as soon as those before it are.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "search/run_on_threads.h"
#include "table/table_output.h"

// The turns of the threads that make slices: which slice is taken next, which is written next,
// which buffers hold a slice made, and whether a thread is writing.
struct SliceTurns {
    std::mutex lock;
    std::condition_variable changed;
    size_t nextToMake = 0, nextToWrite = 0;
    std::vector<char> ready;  // a flag a buffer
    bool writing = false;
    bool stopped = false;  // a thread failed: the others give up too rather than wait for it
};

// Slices 0 to sliceCount of a table, made by makeSlice(buffer, slice) on `threads` threads into
// a ring of bufferCount buffers (more than the threads; the rows held are that many slices,
// whatever the table's length), written to the writer in order, written(slice) called after
// each by the one thread writing then. Each thread takes the next slice, makes it, then writes
// whatever slices are ready in order, unless another is at it.
template <class MakeSlice, class Written>
void writeSlicesInOrder(TableWriter& writer, size_t sliceCount, unsigned threads, size_t bufferCount,
                        MakeSlice makeSlice, Written written) {
    std::vector<TableWriter> buffers(bufferCount, collectingWriter(writer));
    SliceTurns turns;
    turns.ready.assign(bufferCount, 0);
    auto writeReady = [&](std::unique_lock<std::mutex>& held) {
        turns.writing = true;
        while (!turns.stopped && turns.nextToWrite < sliceCount && turns.ready[turns.nextToWrite % bufferCount]) {
            const size_t slice = turns.nextToWrite;
            held.unlock();
            TableWriter& buffer = buffers[slice % bufferCount];
            writeCollected(writer, buffer);
            buffer.pending.clear();
            written(slice);
            held.lock();
            turns.ready[slice % bufferCount] = 0;
            ++turns.nextToWrite;
            turns.changed.notify_all();
        }
        turns.writing = false;
    };
    runOnThreads(threads, [&](unsigned) {
        try {
            for (;;) {
                std::unique_lock<std::mutex> held(turns.lock);
                if (turns.stopped || turns.nextToMake == sliceCount) return;
                const size_t slice = turns.nextToMake++;
                // The buffer is free once the slice that used it before is written.
                turns.changed.wait(held, [&] { return turns.stopped || slice < turns.nextToWrite + bufferCount; });
                if (turns.stopped) return;
                held.unlock();
                makeSlice(buffers[slice % bufferCount], slice);
                held.lock();
                turns.ready[slice % bufferCount] = 1;
                if (!turns.writing) writeReady(held);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> held(turns.lock);
            turns.stopped = true;
            turns.changed.notify_all();
            throw;
        }
    });
}
