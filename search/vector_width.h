// Which vectors the processor runs: the searches pick their widest code path once.
#pragma once

enum class VectorWidth {
    Two,   // SSE2: every x86-64 processor
    Four,  // AVX2, when the processor has it
};

// The widest vectors this processor can run, asked once.
VectorWidth widestVectors();
