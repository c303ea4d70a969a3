// Reading an input a window at a time: the line cap holds across the pieces a window is read
// in and across windows, a window is cut after a line end, and a file read again must still
// hold the bytes read before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "table/input_window.h"

namespace {

namespace fs = std::filesystem;

fs::path writeInput(const std::string& name, const std::string& text) {
    const fs::path path = fs::temp_directory_path() / ("malvoran_input_window_" + name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Reads the whole input window after window, each moved on past everything it held; the reason
// of the first failure, or empty.
std::string readThrough(const fs::path& path, size_t windowBytes) {
    std::string reason;
    std::optional<InputSource> source = openInput(&path, "in.txt", nullptr, reason);
    if (!source) return reason;
    InputWindow window;
    size_t consumed = 0;
    do {
        if (!advanceWindow(*source, window, consumed, windowBytes, reason)) return reason;
        consumed = window.size;
    } while (!window.last);
    return {};
}

TEST(InputWindow, LineCapHoldsAcrossPiecesAndWindows) {
    const std::string longest(kInputLineLimitBytes, 'x');
    // Short lines before the long one put it across the 4 MiB pieces a window is read in, and
    // across windows of 3 MiB and of 1 MiB + 2 bytes.
    std::string before;
    for (int i = 0; i < 419'420; ++i) before += "abcdefghi\n";
    const std::string tooLarge = "in.txt:419421: the line is too large";
    struct Case {
        std::string text;
        std::string reason;  // empty: read to the end
    };
    const Case cases[] = {
        {before + longest + "\nend\n", ""},
        {before + longest + "\r\nend\n", tooLarge},  // the CR counts: it is no line end
        {before + longest + "x\nend\n", tooLarge},
        {"a\n" + longest + "x", "in.txt:2: the line is too large"},
        {"a\n\n\n" + longest, ""},
    };
    for (size_t windowBytes : {size_t{3} << 20, kInputLineLimitBytes + 2, size_t{80} << 20}) {
        for (const Case& c : cases) {
            const std::string reason = readThrough(writeInput("cap", c.text), windowBytes);
            EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << "window " << windowBytes << ", " << c.text.size();
            EXPECT_EQ(reason.empty(), c.reason.empty()) << reason;
        }
    }
}

TEST(InputWindow, CutAfterALineEndAndAtMostSoManyLines) {
    struct Case {
        std::string text;
        bool last;
        uint64_t maxLineEnds;
        size_t cut;
    };
    const Case cases[] = {
        {"a\nb\nc", false, 10, 4},  // the last line may go on in the next window
        {"a\nb\nc", true, 10, 5},   // unless the input ends there
        {"a\nb\nc\n", false, 2, 4},
        {"a\nb\nc", true, 1, 2},
        {"abc", false, 10, 0},
        {"", true, 10, 0},
    };
    for (const Case& c : cases) {
        InputWindow window;
        window.buffer.reset(new char[c.text.size() + 1]);
        c.text.copy(window.buffer.get(), c.text.size());
        window.capacity = c.text.size() + 1;
        window.size = c.text.size();
        window.last = c.last;
        EXPECT_EQ(windowCut(window, c.maxLineEnds), c.cut) << c.text << " last " << c.last;
    }
}

TEST(InputWindow, ReadAgainOnlyWhileTheFileHoldsTheBytes) {
    const fs::path path = writeInput("again", "name,ra,dec\n1,2,3\n4,5,6\n");
    std::string reason;
    std::optional<InputSource> source = openInput(&path, "again.csv", nullptr, reason);
    ASSERT_TRUE(source && source->rereadable) << reason;
    InputWindow window;
    ASSERT_TRUE(advanceWindow(*source, window, 0, 1 << 20, reason));
    ASSERT_TRUE(rereadWindow(*source, window, 12, 6, reason)) << reason;
    EXPECT_EQ(window.bytes(), "1,2,3\n");
    fs::resize_file(path, 15);
    EXPECT_FALSE(rereadWindow(*source, window, 12, 6, reason));
    EXPECT_EQ(reason, "again.csv: the file changed while it was being read (it no longer holds the bytes read before)");
}

}  // namespace
