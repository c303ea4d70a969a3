// Output files put in place whole or not at all: what stands under the name and under the old
// fixed temporary name is left alone until the new file is whole, two writers leave one whole
// file, and a write that fails leaves the older file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalog/output_file.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#endif

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void plant(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / (std::string("malvoran-output-") + test->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        name_ = folder_ / "chart.svg";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Every entry of the folder, by name.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    fs::path name_;
};

TEST_F(OutputFiles, AFileIsWrittenWholeAndReplacesTheOlderOneWithNothingLeftBeside) {
    plant(name_, "an older chart");
    std::string error;
    std::optional<OutputFile> file = openOutputFile(name_, NonRegularName::WriteInto, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->temporary.parent_path(), folder_);
    ASSERT_TRUE(writeOutputBytes(*file, "<svg>"));
    ASSERT_TRUE(writeOutputBytes(*file, "</svg>\n"));
    EXPECT_EQ(contentOf(name_), "an older chart") << "the name keeps the older file until the commit";
    ASSERT_TRUE(commitOutputFile(*file)) << file->error;
    EXPECT_EQ(contentOf(name_), "<svg></svg>\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"chart.svg"});

    ASSERT_TRUE(writeWholeFile(name_, "second", NonRegularName::Refuse, error)) << error;
    EXPECT_EQ(contentOf(name_), "second");
    EXPECT_EQ(entries(), std::vector<std::string>{"chart.svg"});
}

TEST_F(OutputFiles, ADiscardedFileLeavesTheNameAsItWas) {
    plant(name_, "an older chart");
    std::string error;
    std::optional<OutputFile> file = openOutputFile(name_, NonRegularName::WriteInto, error);
    ASSERT_TRUE(file) << error;
    writeOutputBytes(*file, "half a ch");
    discardOutputFile(*file);
    EXPECT_EQ(contentOf(name_), "an older chart");
    EXPECT_EQ(entries(), std::vector<std::string>{"chart.svg"});
}

// A file under the old fixed temporary name, NAME.part, is neither followed, truncated nor
// replaced: the new file is made under another name.
TEST_F(OutputFiles, AFileAtTheFixedTemporaryNameIsLeftAlone) {
    plant(name_.string() + ".part", "someone else's");
    std::string error;
    ASSERT_TRUE(writeWholeFile(name_, "the chart", NonRegularName::WriteInto, error)) << error;
    EXPECT_EQ(contentOf(name_), "the chart");
    EXPECT_EQ(contentOf(name_.string() + ".part"), "someone else's");
    EXPECT_EQ(entries(), (std::vector<std::string>{"chart.svg", "chart.svg.part"}));
}

#ifndef _WIN32
TEST_F(OutputFiles, ALinkAtTheFixedTemporaryNameIsLeftAloneAndItsTargetUntouched) {
    const fs::path victim = folder_ / "victim.txt";
    plant(victim, "precious");
    fs::create_symlink(victim, name_.string() + ".part");
    // A dangling link too: creating through it would make a file where it points.
    const fs::path nowhere = folder_ / "nowhere.txt";
    fs::create_symlink(nowhere, folder_ / "other.svg.part");

    std::string error;
    ASSERT_TRUE(writeWholeFile(name_, "the chart", NonRegularName::WriteInto, error)) << error;
    ASSERT_TRUE(writeWholeFile(folder_ / "other.svg", "other chart", NonRegularName::Refuse, error)) << error;
    EXPECT_EQ(contentOf(name_), "the chart");
    EXPECT_EQ(contentOf(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(name_.string() + ".part"));
    EXPECT_EQ(fs::read_symlink(name_.string() + ".part"), victim);
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_EQ(contentOf(folder_ / "other.svg"), "other chart");
    EXPECT_EQ(entries(), (std::vector<std::string>{"chart.svg", "chart.svg.part", "other.svg", "other.svg.part",
                                                   "victim.txt"}));
}
#endif

// Two writers of the same name at once, each in many pieces: the name ends up holding one of
// the two files whole, never a mixture, and no temporary file is left. (POSIX renames both in
// turn; Windows may refuse the second move while the first is under way, and that writer then
// fails cleanly.)
TEST_F(OutputFiles, TwoWritersAtOnceLeaveOneWholeFile) {
    constexpr size_t kPieces = 64, kPieceBytes = 16 * 1024;
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> ready{0};
        bool committed[2] = {false, false};
        std::string errors[2];
        auto writer = [&](int w) {
            std::optional<OutputFile> file = openOutputFile(name_, NonRegularName::Refuse, errors[w]);
            ++ready;
            if (!file) return;
            while (ready.load() < 2) std::this_thread::yield();  // both open before either writes
            const std::string piece(kPieceBytes, w == 0 ? 'a' : 'b');
            for (size_t p = 0; p < kPieces; ++p) writeOutputBytes(*file, piece);
            committed[w] = commitOutputFile(*file);
            errors[w] = file->error;
        };
        std::thread second(writer, 1);
        writer(0);
        second.join();
#ifdef _WIN32
        ASSERT_TRUE(committed[0] || committed[1]) << "round " << round << ": " << errors[0] << "; " << errors[1];
#else
        ASSERT_TRUE(committed[0] && committed[1]) << "round " << round << ": " << errors[0] << "; " << errors[1];
#endif
        const std::string text = contentOf(name_);
        ASSERT_EQ(text.size(), kPieces * kPieceBytes) << "round " << round;
        const bool allA = text == std::string(text.size(), 'a'), allB = text == std::string(text.size(), 'b');
        ASSERT_TRUE((allA && committed[0]) || (allB && committed[1]))
            << "round " << round << ": a mixture of both writers, or the file of one that failed";
        ASSERT_EQ(entries(), std::vector<std::string>{"chart.svg"}) << "round " << round;
    }
}

TEST_F(OutputFiles, AFolderInTheWayIsRefusedOrFailsToOpen) {
    fs::create_directories(name_);
    std::string error;
    EXPECT_FALSE(openOutputFile(name_, NonRegularName::Refuse, error));
    EXPECT_EQ(error, name_.string() + " exists and is not a regular file");
    EXPECT_FALSE(openOutputFile(name_, NonRegularName::WriteInto, error));
    EXPECT_TRUE(fs::is_directory(name_));
    EXPECT_EQ(entries(), std::vector<std::string>{"chart.svg"});
}

TEST_F(OutputFiles, AMissingFolderNamesTheFileThatCouldNotBeMade) {
    const fs::path inMissingFolder = folder_ / "missing" / "chart.svg";
    std::string error;
    EXPECT_FALSE(openOutputFile(inMissingFolder, NonRegularName::WriteInto, error));
    EXPECT_EQ(error.rfind("cannot create " + inMissingFolder.string() + ".part: ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

#ifndef _WIN32
// A device takes the bytes as they are, with nothing made beside it; a full one fails.
TEST_F(OutputFiles, ADeviceIsWrittenIntoOrRefused) {
    std::string error;
    EXPECT_TRUE(writeWholeFile("/dev/null", "into the void", NonRegularName::WriteInto, error)) << error;
    EXPECT_FALSE(fs::exists("/dev/null.part"));
    if (fs::is_character_file("/dev/full")) {
        EXPECT_FALSE(writeWholeFile("/dev/full", "too much", NonRegularName::WriteInto, error));
        EXPECT_EQ(error.rfind("cannot write /dev/full: ", 0), 0u) << error;
        EXPECT_FALSE(writeWholeFile("/dev/full", "too much", NonRegularName::Refuse, error));
        EXPECT_EQ(error, "/dev/full exists and is not a regular file");
    }
    EXPECT_FALSE(fs::exists("/dev/full.part"));
}

// Writes the name under a 64 KiB file-size limit, which makes every write past it fail as a
// full disk would, and exits with 0 when that gave an error and left the older file whole and
// nothing beside it. Runs in a child process so the limit stays there.
[[noreturn]] void writeBeyondTheLimit(const fs::path& name, const fs::path& folder) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = writeWholeFile(name, std::string(1 << 20, 'x'), NonRegularName::Refuse, error);
    size_t entries = 0;
    for ([[maybe_unused]] const fs::directory_entry& e : fs::directory_iterator(folder)) ++entries;
    const bool kept = contentOf(name) == "an older chart" && entries == 1;
    std::fprintf(stderr, "%s", error.c_str());
    std::exit(!written && kept ? 0 : 1);
}

TEST_F(OutputFiles, AWriteThatFailsLeavesTheOlderFile) {
    plant(name_, "an older chart");
    EXPECT_EXIT(writeBeyondTheLimit(name_, folder_), ::testing::ExitedWithCode(0),
                "cannot write .*chart\\.svg.*\\.part: File too large");
}
#endif

}  // namespace
