// malvoran-sample-sky OUTPUT: writes the generated sample-sky catalogue blob.
#include <cstdio>
#include <string>

#include "tools/catalog_assembly.h"
#include "tools/sample_sky.h"
#include "tools/guarded_main.h"

static int runTool(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: malvoran-sample-sky OUTPUT.blob\n");
        return 2;
    }
    std::fprintf(stderr, "malvoran-sample-sky: generating a sample sky (not the real Tycho-2 catalogue)\n");
    std::vector<StarRecord> records = generateSampleSky();
    std::vector<uint32_t> index = assembleCatalog(records);
    std::string error;
    if (!writeCatalogBlob(argv[1], index, records, error)) {
        std::fprintf(stderr, "malvoran-sample-sky: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "malvoran-sample-sky: wrote %s\n", argv[1]);
    return 0;
}

int main(int argc, char** argv) {
    return runGuarded("malvoran-sample-sky", [&] { return runTool(argc, argv); });
}
