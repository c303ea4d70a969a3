// malvoran-convert FOLDER OUTPUT: writes the catalogue blob from the public Tycho-2 main
// catalogue (tyc2.dat.00 ... tyc2.dat.19 or catalog.dat, plain or .gz) found in FOLDER.
#include <cstdio>
#include <string>

#include "catalog/star_record.h"
#include "tools/tycho2_files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: malvoran-convert <folder> <output.blob>\n");
        return 2;
    }
    std::string error;
    if (!convertTycho2Folder(argv[1], argv[2], kRecordCount, error, stderr)) {
        std::fprintf(stderr, "malvoran-convert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
