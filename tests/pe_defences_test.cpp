// Malvoran.exe as the loader sees it: address-space randomisation, no executable data,
// page-aligned sections, and the manifest's request to run as the invoking user.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> fileBytes(const char* path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(limit);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

template <typename T>
T readAt(const std::vector<unsigned char>& bytes, size_t at) {
    T value{};
    if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

struct Section {
    std::string name;
    uint32_t characteristics;
};

struct PeHeaders {
    uint16_t optionalMagic = 0;
    uint16_t dllCharacteristics = 0;
    uint32_t fileAlignment = 0;
    std::vector<Section> sections;
};

// The headers all lie in the first pages of the file; the resources come much later.
PeHeaders readHeaders(const char* path) {
    const std::vector<unsigned char> bytes = fileBytes(path, 64 * 1024);
    PeHeaders headers;
    const uint32_t peAt = readAt<uint32_t>(bytes, 0x3C);
    if (readAt<uint32_t>(bytes, peAt) != 0x00004550) return headers;  // "PE\0\0"
    const size_t coffAt = peAt + 4;
    const uint16_t sectionCount = readAt<uint16_t>(bytes, coffAt + 2);
    const uint16_t optionalSize = readAt<uint16_t>(bytes, coffAt + 16);
    const size_t optionalAt = coffAt + 20;
    headers.optionalMagic = readAt<uint16_t>(bytes, optionalAt);
    headers.dllCharacteristics = readAt<uint16_t>(bytes, optionalAt + 70);
    headers.fileAlignment = readAt<uint32_t>(bytes, optionalAt + 36);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const size_t at = optionalAt + optionalSize + size_t{i} * 40;
        char name[9] = {};
        for (int k = 0; k < 8; ++k) name[k] = static_cast<char>(readAt<uint8_t>(bytes, at + k));
        headers.sections.push_back({name, readAt<uint32_t>(bytes, at + 36)});
    }
    return headers;
}

TEST(ExecutableDefences, RandomisedAndNeverWritableAndExecutable) {
    const PeHeaders headers = readHeaders(MALVORAN_EXE);
    ASSERT_EQ(headers.optionalMagic, 0x20B) << "a PE32+ image";
    EXPECT_TRUE(headers.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(headers.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA);
    EXPECT_TRUE(headers.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    ASSERT_FALSE(headers.sections.empty());
    bool relocations = false;
    for (const Section& s : headers.sections) {
        const bool writable = s.characteristics & IMAGE_SCN_MEM_WRITE;
        const bool executable = s.characteristics & IMAGE_SCN_MEM_EXECUTE;
        EXPECT_FALSE(writable && executable) << s.name;
        relocations = relocations || s.name == ".reloc";
    }
    EXPECT_TRUE(relocations) << "a dynamic base needs relocations to move";
}

// With sections page-aligned in the file, a loader can map the catalogue from the image
// rather than read 122 MB into private memory.
TEST(ExecutableDefences, SectionsArePageAlignedInTheFile) {
    EXPECT_EQ(readHeaders(MALVORAN_EXE).fileAlignment, 4096u);
}

TEST(ExecutableDefences, ManifestRunsAsInvoker) {
    HMODULE image = LoadLibraryExA(MALVORAN_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(image, found)));
    ASSERT_NE(text, nullptr);
    const std::string manifest(text, SizeofResource(image, found));
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos) << manifest;
    FreeLibrary(image);
}

}  // namespace
