// malvoran-sample-supplement MAIN OUTPUT: writes the generated sample supplement blob, made to
// go with the main catalogue blob MAIN (the sample sky).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sample_supplement.h"
#include "tools/supplement_blob.h"
#include "tools/tycho2_writer.h"
#include "tools/guarded_main.h"

static int runTool(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: malvoran-sample-supplement <catalog.blob> <supplement.blob>\n");
        return 2;
    }
    std::fprintf(stderr,
                 "malvoran-sample-supplement: generating a sample supplement (not the real Tycho-2 Supplement 1)\n");
    std::vector<StarRecord> mainRecords;
    std::vector<SupplementStar> stars;
    std::string error;
    if (!readCatalogBlobRecords(argv[1], mainRecords, error) ||
        !generateSampleSupplement(mainRecords, stars, error)) {
        std::fprintf(stderr, "malvoran-sample-supplement: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint32_t> index = assembleSupplement(stars);
    if (!writeSupplementBlobFile(argv[2], layOutSupplementBlob(index, stars), error)) {
        std::fprintf(stderr, "malvoran-sample-supplement: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "malvoran-sample-supplement: wrote %s\n", argv[2]);
    return 0;
}

int main(int argc, char** argv) {
    return runGuarded("malvoran-sample-supplement", [&] { return runTool(argc, argv); });
}
