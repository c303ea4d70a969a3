// malvoran-write-tycho2 BLOB FOLDER: writes a catalogue blob out as the public Tycho-2 main
// catalogue files (tyc2.dat.00.gz ... tyc2.dat.19.gz and a ReadMe), the input of the fetch
// tests' loopback server. Converting the folder back gives the same blob.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/tycho2_writer.h"
#include "tools/guarded_main.h"

static int runTool(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: malvoran-write-tycho2 <catalog.blob> <folder>\n");
        return 2;
    }
    std::vector<StarRecord> records;
    std::string error;
    std::error_code ignored;
    std::filesystem::create_directories(argv[2], ignored);
    if (!readCatalogBlobRecords(argv[1], records, error) ||
        !writeTycho2Files(std::move(records), argv[2], error)) {
        std::fprintf(stderr, "malvoran-write-tycho2: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    return runGuarded("malvoran-write-tycho2", [&] { return runTool(argc, argv); });
}
