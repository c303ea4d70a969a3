// malvoran-write-supplement BLOB OUTPUT: writes a supplement blob out as the public Tycho-2
// Supplement 1 file, gzip-compressed when OUTPUT ends in ".gz" (suppl_1.dat.gz), plain
// otherwise. Converting it back gives the same blob.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/supplement_blob.h"
#include "tools/supplement_writer.h"
#include "tools/guarded_main.h"

static int runTool(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: malvoran-write-supplement <supplement.blob> <suppl_1.dat[.gz]>\n");
        return 2;
    }
    std::vector<SupplementStar> stars;
    std::string error;
    if (!readSupplementBlob(argv[1], stars, error) || !writeSuppl1File(std::move(stars), argv[2], error)) {
        std::fprintf(stderr, "malvoran-write-supplement: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    return runGuarded("malvoran-write-supplement", [&] { return runTool(argc, argv); });
}
