// malvoran-convert-supplement SUPPL_1 OUTPUT: writes the supplement blob from Tycho-2
// Supplement 1 (suppl_1.dat, plain or .gz).
// malvoran-convert-supplement --check FILE: the same checks on a downloaded file (every line,
// the record count, no TYC twice), writing nothing.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/supplement_layout.h"
#include "tools/suppl1_file.h"
#include "tools/guarded_main.h"

static int runTool(int argc, char** argv) {
    std::string error;
    if (argc == 3 && std::string_view(argv[1]) == "--check") {
        std::vector<SupplementStar> stars;
        if (!readSuppl1(argv[2], kSupplementRecordCount, stars, error)) {
            std::fprintf(stderr, "malvoran-convert-supplement: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %s records\n", argv[2], numberText(stars.size()).c_str());
        return 0;
    }
    if (argc != 3 || std::string_view(argv[1]).starts_with("--")) {
        std::fprintf(stderr,
                     "usage: malvoran-convert-supplement <suppl_1.dat[.gz]> <output.blob>\n"
                     "       malvoran-convert-supplement --check <suppl_1.dat[.gz]>\n");
        return 2;
    }
    if (!convertSuppl1File(argv[1], argv[2], kSupplementRecordCount, error, stderr)) {
        std::fprintf(stderr, "malvoran-convert-supplement: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    return runGuarded("malvoran-convert-supplement", [&] { return runTool(argc, argv); });
}
