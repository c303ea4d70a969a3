// Reading an input a window at a time: the line cap holds across the pieces a window is read
// in and across windows, mapped or read, which give the same windows; a window is cut after a
// line end; a file read again must still hold the bytes read before, and a mapped one cut short
// reads as zeros and says it changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "table/input_window.h"

namespace {

namespace fs = std::filesystem;

fs::path writeInput(const std::string& name, const std::string& text) {
    const fs::path path = fs::temp_directory_path() / ("malvoran_input_window_" + name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Reads the whole input window after window, each moved on past `consumedOf` of what it held
// (everything, by default), the windows' offsets and bytes put in `seen`; the reason of the
// first failure, or empty.
std::string readThrough(const fs::path& path, size_t windowBytes, bool mapped, std::string* seen = nullptr,
                        size_t (*consumedOf)(const InputWindow&) = nullptr) {
    std::string reason;
    std::optional<InputSource> source = openInput(&path, "in.txt", nullptr, reason, mapped);
    if (!source) return reason;
    InputWindow window;
    size_t consumed = 0;
    do {
        if (!advanceWindow(*source, window, consumed, windowBytes, reason)) return reason;
        if (seen != nullptr) *seen += std::to_string(window.offset) + ":" + std::string(window.bytes()) + "|";
        consumed = consumedOf != nullptr ? consumedOf(window) : window.size;
        if (consumed == 0 && !window.last) return "no way on";
    } while (!window.last || consumed < window.size);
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
    // Each window moved on past all it holds, or past its last line end as the commands do, the
    // rest of a line then read again at the next window's start.
    size_t (*const ways[])(const InputWindow&) = {nullptr, [](const InputWindow& w) { return windowCut(w, UINT64_MAX); }};
    for (auto consumedOf : ways) {
        for (bool mapped : {false, true}) {
            for (size_t windowBytes : {size_t{3} << 20, kInputLineLimitBytes + 2, size_t{80} << 20}) {
                for (const Case& c : cases) {
                    const std::string reason =
                        readThrough(writeInput("cap", c.text), windowBytes, mapped, nullptr, consumedOf);
                    EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason)
                        << "window " << windowBytes << ", " << c.text.size() << ", mapped " << mapped;
                    EXPECT_EQ(reason.empty(), c.reason.empty()) << reason;
                }
            }
        }
    }
}

TEST(InputWindow, MappedAndReadWindowsAgree) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "row " + std::to_string(i) + ",1.5,-2.25\n";
    text += "no line end";
    const fs::path path = writeInput("agree", text);
    // Moved on past everything, past the last line end, or past a third (the rest kept at the
    // next window's start); windows of a few pages, not a whole number of them.
    size_t (*const ways[])(const InputWindow&) = {
        nullptr,
        [](const InputWindow& w) { return windowCut(w, UINT64_MAX); },
        [](const InputWindow& w) { return w.size / 3 + (w.last ? w.size : 0); },
    };
    for (auto consumedOf : ways) {
        for (size_t windowBytes : {size_t{10007}, size_t{65536}, size_t{1} << 20}) {
            std::string read, mapped;
            ASSERT_EQ(readThrough(path, windowBytes, false, &read, consumedOf), "");
            ASSERT_EQ(readThrough(path, windowBytes, true, &mapped, consumedOf), "");
            EXPECT_EQ(mapped, read) << "window " << windowBytes;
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

TEST(InputWindow, CutOfALongWindow) {
    // 6 MiB of lines of 1 to 300 bytes and a last line without an end, counted a piece at a time:
    // the cut falling early, midway, on the last line end, or nowhere.
    std::string text;
    while (text.size() < (size_t{6} << 20)) text += std::string(text.size() * 37 % 300, 'x') + "\n";
    text += "tail";
    std::vector<size_t> afterEach;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') afterEach.push_back(i + 1);
    const size_t lineEnds = afterEach.size(), half = afterEach.size() / 2;
    InputWindow window;
    window.buffer.reset(new char[text.size()]);
    text.copy(window.buffer.get(), text.size());
    window.size = text.size();
    for (bool last : {false, true}) {
        window.last = last;
        const size_t whole = last ? text.size() : afterEach.back();  // fewer line ends than asked for
        const std::pair<uint64_t, size_t> cases[] = {
            {1, afterEach[0]},          {half - 7, afterEach[half - 8]}, {half + 5, afterEach[half + 4]},
            {lineEnds - 1, afterEach[lineEnds - 2]}, {lineEnds, whole}, {lineEnds + 1, whole},
        };
        for (const auto& [maxLineEnds, cut] : cases) EXPECT_EQ(windowCut(window, maxLineEnds), cut) << maxLineEnds << " " << last;
    }
}

TEST(InputWindow, AfterSoManyLineEndsAcrossBlocks) {
    // Lines of 1 to 300 bytes, so that line ends fall at every place of the blocks counted.
    std::string text;
    for (int i = 0; i < 400; ++i) text += std::string(static_cast<size_t>(i * 37 % 300), 'x') + "\n";
    text += "tail";
    std::vector<size_t> afterEach;  // just after each line end, found one byte at a time
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') afterEach.push_back(i + 1);
    EXPECT_EQ(afterLineEnds(text, 0), 0u);
    for (size_t n = 1; n <= afterEach.size(); ++n) EXPECT_EQ(afterLineEnds(text, n), afterEach[n - 1]) << n;
    EXPECT_EQ(afterLineEnds(text, afterEach.size() + 1), std::string_view::npos);
    EXPECT_EQ(afterLineEnds("", 1), std::string_view::npos);
}

TEST(InputWindow, ReadAgainOnlyWhileTheFileHoldsTheBytes) {
    for (bool mapped : {false, true}) {
        const fs::path path = writeInput("again", "name,ra,dec\n1,2,3\n4,5,6\n");
        std::string reason;
        std::optional<InputSource> source = openInput(&path, "again.csv", nullptr, reason, mapped);
        ASSERT_TRUE(source && source->rereadable) << reason;
        InputWindow window;
        ASSERT_TRUE(advanceWindow(*source, window, 0, 1 << 20, reason));
        ASSERT_TRUE(rereadWindow(*source, window, 12, 6, reason)) << reason;
        EXPECT_EQ(window.bytes(), "1,2,3\n");
        fs::resize_file(path, 15);
        EXPECT_FALSE(rereadWindow(*source, window, 12, 6, reason));
        EXPECT_EQ(reason,
                  "again.csv: the file changed while it was being read (it no longer holds the bytes read before)");
    }
}

TEST(InputWindow, MappedFileCutShortReadsAsZerosAndSaysSo) {
    const std::string text(3 * 65536, 'x');
    const fs::path path = writeInput("cut", text);
    std::string reason;
    std::optional<InputSource> source = openInput(&path, "cut.csv", nullptr, reason, true);
    ASSERT_TRUE(source) << reason;
    InputWindow window;
    ASSERT_TRUE(advanceWindow(*source, window, 0, 1 << 20, reason)) << reason;
    if (!window.mapped) GTEST_SKIP() << "this system reads its inputs rather than map them";
    EXPECT_FALSE(inputChanged(*source));
    fs::resize_file(path, 65536);
    const std::string_view bytes = window.bytes();
    EXPECT_EQ(bytes.substr(0, 65536), text.substr(0, 65536));
    EXPECT_EQ(bytes.substr(65536), std::string(2 * 65536, '\0'));  // no SIGBUS
    EXPECT_EQ(inputChanged(*source), "cut.csv: the file changed while it was being read");
}

}  // namespace
