// The widest vectors this processor runs, decided once.
#include "search/vector_width.h"

VectorWidth widestVectors() {
#if defined(__x86_64__)
    static const VectorWidth widest = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? VectorWidth::Four : VectorWidth::Two;
    }();
    return widest;
#else
    return VectorWidth::Two;
#endif
}
