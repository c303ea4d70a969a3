// The progress bar: drawn in place on a terminal's stderr, nothing at all when it is disabled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/progress_bar.h"

namespace {

// Everything written to a temporary stream by the steps.
template <class Steps>
std::string drawn(bool enabled, Steps steps) {
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    ProgressBar bar = startProgress(stream, enabled);
    steps(bar);
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    std::fclose(stream);
    return text;
}

TEST(ProgressBar, DrawsInPlaceAndClearsItsLine) {
    const std::string text = drawn(true, [](ProgressBar& bar) {
        showProgress(bar, "matching", 0, 4);
        showProgress(bar, "matching", 1, 4);
        showProgress(bar, "matching", 1, 4);  // nothing new to show
        showProgress(bar, "writing", 4, 4);
        endProgress(bar);
    });
    const std::string half = "\r[" + std::string(7, '#') + std::string(23, ' ') + "] 25.0% matching";
    EXPECT_NE(text.find(half), std::string::npos) << text;
    EXPECT_NE(text.find("\r[" + std::string(30, '#') + "] 100.0% writing"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 5);  // three bars, and the clearing
    EXPECT_EQ(text.substr(text.size() - 62), "\r" + std::string(60, ' ') + "\r");
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(ProgressBar, DisabledDrawsNothing) {
    EXPECT_EQ(drawn(false, [](ProgressBar& bar) {
                  showProgress(bar, "matching", 3, 4);
                  endProgress(bar);
              }),
              "");
    // Nor does a bar that never showed anything clear a line.
    EXPECT_EQ(drawn(true, [](ProgressBar& bar) { endProgress(bar); }), "");
}

}  // namespace
