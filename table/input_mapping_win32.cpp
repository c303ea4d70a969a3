// On Windows inputs are read, not mapped: the reader copes with every kind of file the same way.
#include "table/input_mapping.h"

struct MappableFile {};

void MappableFileClose::operator()(MappableFile* file) const { delete file; }

MappableFileHandle openForMapping(const std::filesystem::path&) { return nullptr; }

bool currentFileBytes(const MappableFile&, uint64_t&) { return false; }

std::shared_ptr<const MappedRange> mapFileRange(const MappableFile&, uint64_t, size_t) { return nullptr; }

MappedRange::~MappedRange() = default;

bool inputCutShort() { return false; }
