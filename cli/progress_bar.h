// A progress bar on stderr for long runs, drawn only when stderr is a terminal.
#pragma once

#include <cstdint>
#include <cstdio>

// Runs with at least this many targets are long enough to show one.
inline constexpr uint64_t kProgressBarTargets = 100'000;

struct ProgressBar {
    std::FILE* err = nullptr;  // nullptr: nothing is drawn
    int shownPermille = -1;    // what the bar shows now
    const char* shownPhase = nullptr;
};

// A bar on err when enabled, else one that draws nothing.
ProgressBar startProgress(std::FILE* err, bool enabled);

// Redraws the bar, in place, when the phase or the tenth of a percent it shows changes.
void showProgress(ProgressBar& bar, const char* phase, uint64_t done, uint64_t total);

// Clears the bar's line, leaving the terminal as it was.
void endProgress(ProgressBar& bar);
