// Output files on POSIX systems: a temporary file opened with O_CREAT | O_EXCL | O_NOFOLLOW,
// written whole, fsync'd, then renamed over the name.
#include "catalog/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

// Random names tried after NAME.part before giving up; each is taken by another file only
// when something keeps making files of that very form.
constexpr int kRandomNamesTried = 16;

std::string reasonOf(int code) { return std::strerror(code); }

// The name of attempt k: NAME.part, then NAME.<16 hex digits>.part.
std::filesystem::path temporaryName(const std::filesystem::path& name, int attempt, std::random_device& random) {
    std::filesystem::path temporary = name;
    if (attempt > 0) {
        const uint64_t bits = (uint64_t{random()} << 32) ^ random();
        char hex[17];
        for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[bits >> (60 - 4 * i) & 15];
        hex[16] = '\0';
        temporary += ".";
        temporary += hex;
    }
    temporary += ".part";
    return temporary;
}

int descriptorOf(const OutputFile& file) { return static_cast<int>(file.handle); }

// The file where the bytes go: the temporary one, or the name itself.
const std::filesystem::path& writtenPath(const OutputFile& file) {
    return file.temporary.empty() ? file.name : file.temporary;
}

// Marks the file failed, keeping the first reason.
void noteFailure(OutputFile& file, std::string message) {
    if (file.failed) return;
    file.failed = true;
    file.error = std::move(message);
}

}  // namespace

std::optional<OutputFile> openOutputFile(const std::filesystem::path& name, NonRegularName nonRegular,
                                         std::string& error) {
    OutputFile file;
    file.name = name;
    struct stat existing;
    if (stat(name.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (nonRegular == NonRegularName::Refuse) {
            error = name.string() + " exists and is not a regular file";
            return std::nullopt;
        }
        // A device or a pipe takes the bytes as they come; nothing is created or truncated.
        const int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            error = "cannot open " + name.string() + ": " + reasonOf(errno);
            return std::nullopt;
        }
        file.handle = static_cast<uintptr_t>(fd);
        return file;
    }
    // Created new and never through a link: a file or link already under a name makes the
    // next name be tried, so nothing that stands there is followed, truncated or replaced.
    std::random_device random;
    for (int attempt = 0; attempt <= kRandomNamesTried; ++attempt) {
        file.temporary = temporaryName(name, attempt, random);
        const int fd = open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.handle = static_cast<uintptr_t>(fd);
            return file;
        }
        if (errno != EEXIST) break;
    }
    error = "cannot create " + file.temporary.string() + ": " + reasonOf(errno);
    return std::nullopt;
}

bool writeOutputBytes(OutputFile& file, std::string_view bytes) {
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (!file.failed && left > 0) {
        const ssize_t written = write(descriptorOf(file), at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            noteFailure(file, "cannot write " + writtenPath(file).string() + ": " + reasonOf(errno));
        } else {
            at += written;
            left -= static_cast<size_t>(written);
        }
    }
    return !file.failed;
}

bool commitOutputFile(OutputFile& file) {
    const int fd = descriptorOf(file);
    const std::string written = writtenPath(file).string();
    // On the disk before the rename, so the name never stands for a file the disk holds only
    // in part. A device or a pipe has nothing to flush or rename.
    if (!file.failed && !file.temporary.empty() && fsync(fd) != 0)
        noteFailure(file, "cannot write " + written + ": " + reasonOf(errno));
    if (close(fd) != 0) noteFailure(file, "cannot write " + written + ": " + reasonOf(errno));
    if (file.temporary.empty()) return !file.failed;
    if (!file.failed && rename(file.temporary.c_str(), file.name.c_str()) != 0)
        noteFailure(file, "cannot rename " + written + " to " + file.name.string() + ": " + reasonOf(errno));
    if (file.failed) unlink(file.temporary.c_str());
    return !file.failed;
}

void discardOutputFile(OutputFile& file) {
    close(descriptorOf(file));
    if (!file.temporary.empty()) unlink(file.temporary.c_str());
}

bool writeWholeFile(const std::filesystem::path& name, std::string_view bytes, NonRegularName nonRegular,
                    std::string& error) {
    std::optional<OutputFile> file = openOutputFile(name, nonRegular, error);
    if (!file) return false;
    writeOutputBytes(*file, bytes);
    if (commitOutputFile(*file)) return true;
    error = file->error;
    return false;
}
