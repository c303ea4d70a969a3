// Drawing the progress bar: one line, redrawn after a carriage return.
#include "cli/progress_bar.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr int kBarCells = 30;
constexpr size_t kLineWidth = 60;  // every line padded to this, so a shorter one hides a longer

}  // namespace

ProgressBar startProgress(std::FILE* err, bool enabled) {
    ProgressBar bar;
    if (enabled) bar.err = err;
    return bar;
}

void showProgress(ProgressBar& bar, const char* phase, uint64_t done, uint64_t total) {
    if (bar.err == nullptr) return;
    const int permille = total == 0 ? 1000 : static_cast<int>(std::min<uint64_t>(done, total) * 1000 / total);
    if (permille == bar.shownPermille && phase == bar.shownPhase) return;
    bar.shownPermille = permille;
    bar.shownPhase = phase;
    std::string line = "\r[";
    const int filled = permille * kBarCells / 1000;
    line.append(filled, '#');
    line.append(kBarCells - filled, ' ');
    line += "] ";
    char percent[8];
    const std::to_chars_result whole = std::to_chars(percent, percent + sizeof percent, permille / 10);
    line.append(percent, whole.ptr);
    line += '.';
    line += static_cast<char>('0' + permille % 10);
    line += "% ";
    line += phase;
    if (line.size() < kLineWidth + 1) line.append(kLineWidth + 1 - line.size(), ' ');
    std::fwrite(line.data(), 1, line.size(), bar.err);
    std::fflush(bar.err);
}

void endProgress(ProgressBar& bar) {
    if (bar.err == nullptr || bar.shownPhase == nullptr) return;
    const std::string blank = "\r" + std::string(kLineWidth, ' ') + "\r";
    std::fwrite(blank.data(), 1, blank.size(), bar.err);
    std::fflush(bar.err);
    bar.shownPhase = nullptr;
}
