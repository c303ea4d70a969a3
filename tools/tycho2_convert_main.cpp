// malvoran-convert FOLDER OUTPUT: writes the catalogue blob from the public Tycho-2 main
// catalogue (tyc2.dat.00 ... tyc2.dat.19 or catalog.dat, plain or .gz) found in FOLDER.
// malvoran-convert --check FILE...: the same line checks on single files, as they arrive from
// a download, writing nothing.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/star_record.h"
#include "tools/tycho2_files.h"
#include "tools/tycho2_record.h"

namespace {

// Each file's records counted on stdout ("tyc2.dat.03.gz: 127000 records"), or the first
// problem ("tyc2.dat.03.gz:1234: field BTmag: ...") on stderr.
int checkFiles(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        std::vector<StarRecord> records;
        std::string error;
        if (!readTycho2File(paths[i], records, error)) {
            std::fprintf(stderr, "malvoran-convert: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %s records\n", paths[i], numberText(records.size()).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--check") return checkFiles(argc - 2, argv + 2);
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: malvoran-convert <folder> <output.blob>\n"
                     "       malvoran-convert --check <file>...\n");
        return 2;
    }
    std::string error;
    if (!convertTycho2Folder(argv[1], argv[2], kRecordCount, error, stderr)) {
        std::fprintf(stderr, "malvoran-convert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
