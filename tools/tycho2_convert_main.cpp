// malvoran-convert FOLDER OUTPUT: writes the catalogue blob from the public Tycho-2 main
// catalogue (tyc2.dat.00 ... tyc2.dat.19 or catalog.dat, plain or .gz) found in FOLDER, then
// says how it compares with the catalogue's published figures.
// malvoran-convert --check FILE...: the same line checks on single files, as they arrive from
// a download, writing nothing.
// malvoran-convert --check-set FOLDER: the files of FOLDER as one catalogue (every line, the
// total, no TYC twice), writing nothing.
// malvoran-convert --figures BLOB: a blob compared with the published figures.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/star_record.h"
#include "tools/published_figures.h"
#include "tools/tycho2_files.h"
#include "tools/tycho2_record.h"
#include "tools/guarded_main.h"

namespace {

// Each file's records counted on stdout ("tyc2.dat.03.gz: 127000 records"), or the first
// problem ("tyc2.dat.03.gz:1234: field BTmag: ...") on stderr. Nothing is kept of the
// records but their identifiers, for the check that none comes twice.
int checkFiles(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        uint32_t records = 0;
        std::string error;
        if (!scanTycho2File(paths[i], tycho2MaxRecords(paths[i]), [](const StarRecord&, uint32_t) {},
                            records, error)) {
            std::fprintf(stderr, "malvoran-convert: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %s records\n", paths[i], numberText(records).c_str());
    }
    return 0;
}

// Each file's count on stdout; or the first problem on stderr, followed by each file's count
// as far as it was read, so a file that holds too many or too few shows.
int checkSet(const char* folder) {
    std::vector<std::pair<std::string, uint32_t>> fileCounts;
    std::string error;
    const bool whole = checkTycho2Folder(folder, kRecordCount, fileCounts, error);
    std::FILE* out = whole ? stdout : stderr;
    if (!whole) std::fprintf(stderr, "malvoran-convert: %s\nrecords in each file:\n", error.c_str());
    for (const auto& [name, count] : fileCounts)
        std::fprintf(out, "  %s %s\n", name.c_str(), numberText(count).c_str());
    if (whole)
        std::printf("%s records in %s, no TYC twice\n", numberText(kRecordCount).c_str(), folder);
    return whole ? 0 : 1;
}

int reportFigures(const char* blobPath) {
    std::ifstream file(blobPath, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "malvoran-convert: cannot open %s\n", blobPath);
        return 1;
    }
    const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(file), {});
    const std::optional<Catalog> catalog = validateCatalogBlob(bytes.data(), bytes.size());
    if (!catalog) {
        std::fprintf(stderr, "malvoran-convert: %s: not a catalogue blob of %s bytes\n", blobPath,
                     numberText(kBlobBytes).c_str());
        return 1;
    }
    std::fputs(publishedFiguresReport(blobPath, comparePublishedFigures(*catalog)).c_str(), stdout);
    return 0;
}

}  // namespace

static int runTool(int argc, char** argv) {
    const std::string_view mode = argc >= 2 ? argv[1] : "";
    if (argc >= 3 && mode == "--check") return checkFiles(argc - 2, argv + 2);
    if (argc == 3 && mode == "--check-set") return checkSet(argv[2]);
    if (argc == 3 && mode == "--figures") return reportFigures(argv[2]);
    if (argc != 3 || mode.rfind("--", 0) == 0) {
        std::fprintf(stderr,
                     "usage: malvoran-convert <folder> <output.blob>\n"
                     "       malvoran-convert --check <file>...\n"
                     "       malvoran-convert --check-set <folder>\n"
                     "       malvoran-convert --figures <blob>\n");
        return 2;
    }
    std::string error;
    if (!convertTycho2Folder(argv[1], argv[2], kRecordCount, error, stderr)) {
        std::fprintf(stderr, "malvoran-convert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    return runGuarded("malvoran-convert", [&] { return runTool(argc, argv); });
}
