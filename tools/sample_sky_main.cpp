// malvoran-sample-sky OUTPUT: writes the generated sample-sky catalogue blob.
#include <cstdio>

int main() {
    std::fprintf(stderr, "malvoran-sample-sky: work in progress\n");
    return 1;
}
