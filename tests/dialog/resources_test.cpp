// The program's resources as the executable carries them: the dialog template control by
// control, the icon group, the version block and the manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/resource.h"

namespace {

constexpr WORD kEnglishUs = 0x0409;

struct ResourceBytes {
    const unsigned char* data = nullptr;
    DWORD size = 0;
};

ResourceBytes findResource(LPCWSTR type, int id) {
    HRSRC found = FindResourceExW(nullptr, type, MAKEINTRESOURCEW(id), kEnglishUs);
    if (found == nullptr) return {};
    return {static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found))), SizeofResource(nullptr, found)};
}

// Reads a DLGTEMPLATEEX front to back.
struct TemplateReader {
    const unsigned char* at;

    template <typename T> T read() {
        T value;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    void alignTo4(const unsigned char* base) {
        while ((at - base) % 4 != 0) ++at;
    }
    // A string, or "#n" for an ordinal.
    std::wstring readSzOrOrdinal() {
        WORD first = read<WORD>();
        if (first == 0xFFFF) return L"#" + std::to_wstring(read<WORD>());
        std::wstring text;
        for (WORD c = first; c != 0; c = read<WORD>()) text += static_cast<wchar_t>(c);
        return text;
    }
};

struct ControlRow {
    int id;
    const wchar_t* windowClass;  // "#n" for the predefined classes
    DWORD style;
    short x, y, cx, cy;
    const wchar_t* text;
};

// Button 0x80, Edit 0x81, Static 0x82.
const ControlRow kControls[20] = {
    {IDC_LOGO, L"#130", 0x50000003, 13, 10, 25, 25, L"#1"},
    {IDC_TITLE, L"#130", 0x50020000, 44, 6, 245, 24, L"Malvoran"},
    {IDC_SUBTITLE, L"#130", 0x50020000, 45, 30, 240, 13, L"Tycho-2 star catalog"},
    {IDC_MODE_REGION, L"#128", 0x50030009, 14, 53, 80, 14, L"Sky region"},
    {IDC_MODE_IDENT, L"#128", 0x50000009, 100, 53, 80, 14, L"Identifier"},
    {IDC_RA_LABEL, L"#130", 0x50020000, 14, 75, 88, 11, L"RA (deg)"},
    {IDC_DEC_LABEL, L"#130", 0x50020000, 120, 75, 88, 11, L"Dec (deg)"},
    {IDC_RADIUS_LABEL, L"#130", 0x50020000, 226, 75, 96, 11, L"Radius (deg)"},
    {IDC_RA_EDIT, L"#129", 0x50810080, 14, 88, 92, 16, L""},
    {IDC_DEC_EDIT, L"#129", 0x50810080, 120, 88, 92, 16, L""},
    {IDC_RADIUS_EDIT, L"#129", 0x50810080, 226, 88, 92, 16, L""},
    {IDC_IDENT_LABEL, L"#130", 0x50020000, 14, 75, 307, 11, L"TYC or HIP identifier"},
    {IDC_IDENT_EDIT, L"#129", 0x50810080, 14, 88, 304, 16, L""},
    {IDC_SEARCH, L"#128", 0x50030001, 366, 86, 98, 19, L"Search"},
    {IDC_STATUS, L"#130", 0x50020000, 14, 114, 450, 17, L""},
    {IDC_RESULTS, L"SysListView32", 0x5081900D, 14, 135, 450, 119, L""},
    {IDC_DETAILS, L"#130", 0x50020000, 14, 261, 450, 16, L""},
    {IDC_SEARCH_NEARBY, L"#128", 0x50010000, 14, 283, 103, 19, L"Search nearby"},
    {IDC_COPY_TABLE, L"#128", 0x50010000, 124, 283, 96, 19, L"Copy table"},
    {IDC_FOOTER, L"#130", 0x50020000, 14, 310, 450, 12, L"Tycho-2  /  H\u00F8g et al. (2000)  /  CDS I/259"},
};

}  // namespace

TEST(Resources, DialogTemplateHoldsTheTwentyControlsInOrder) {
    ResourceBytes dialog = findResource(RT_DIALOG, IDD_MAIN);
    ASSERT_NE(dialog.data, nullptr);
    TemplateReader r{dialog.data};
    EXPECT_EQ(r.read<WORD>(), 1);       // dlgVer
    EXPECT_EQ(r.read<WORD>(), 0xFFFF);  // signature: an extended template
    EXPECT_EQ(r.read<DWORD>(), 0u);     // help id
    EXPECT_EQ(r.read<DWORD>(), 0u);     // extended style
    EXPECT_EQ(r.read<DWORD>(), 0x80CA0840u);
    const WORD count = r.read<WORD>();
    ASSERT_EQ(count, 20);
    EXPECT_EQ(r.read<short>(), 0);
    EXPECT_EQ(r.read<short>(), 0);
    EXPECT_EQ(r.read<short>(), 479);
    EXPECT_EQ(r.read<short>(), 327);
    EXPECT_EQ(r.readSzOrOrdinal(), L"");  // no menu
    EXPECT_EQ(r.readSzOrOrdinal(), L"");  // the default dialog class
    EXPECT_EQ(r.readSzOrOrdinal(), L"Malvoran");
    EXPECT_EQ(r.read<WORD>(), 9);        // points
    EXPECT_EQ(r.read<WORD>(), 0);        // weight
    EXPECT_EQ(r.read<BYTE>(), 0);        // italic
    EXPECT_EQ(r.read<BYTE>(), 1);        // DEFAULT_CHARSET
    EXPECT_EQ(r.readSzOrOrdinal(), L"Segoe UI");

    for (const ControlRow& expected : kControls) {
        SCOPED_TRACE(expected.id);
        r.alignTo4(dialog.data);
        EXPECT_EQ(r.read<DWORD>(), 0u);  // help id
        EXPECT_EQ(r.read<DWORD>(), 0u);  // extended style
        EXPECT_EQ(r.read<DWORD>(), expected.style);
        EXPECT_EQ(r.read<short>(), expected.x);
        EXPECT_EQ(r.read<short>(), expected.y);
        EXPECT_EQ(r.read<short>(), expected.cx);
        EXPECT_EQ(r.read<short>(), expected.cy);
        EXPECT_EQ(r.read<DWORD>(), static_cast<DWORD>(expected.id));
        // Class names are looked up without regard to case (windres writes them in capitals).
        EXPECT_EQ(_wcsicmp(r.readSzOrOrdinal().c_str(), expected.windowClass), 0) << expected.windowClass;
        EXPECT_EQ(r.readSzOrOrdinal(), expected.text);
        const WORD extra = r.read<WORD>();
        EXPECT_EQ(extra, 0);
        r.at += extra;
    }
    EXPECT_LE(static_cast<DWORD>(r.at - dialog.data), dialog.size);
}

TEST(Resources, IconGroupHoldsNinePngSizes) {
    ResourceBytes group = findResource(RT_GROUP_ICON, IDI_APP);
    ASSERT_NE(group.data, nullptr);
    TemplateReader r{group.data};
    EXPECT_EQ(r.read<WORD>(), 0);
    EXPECT_EQ(r.read<WORD>(), 1);
    ASSERT_EQ(r.read<WORD>(), 9);
    const int sizes[9] = {16, 20, 24, 32, 40, 48, 64, 128, 256};
    for (int expected : sizes) {
        SCOPED_TRACE(expected);
        const int width = r.read<BYTE>();
        const int height = r.read<BYTE>();
        EXPECT_EQ(width == 0 ? 256 : width, expected);
        EXPECT_EQ(height == 0 ? 256 : height, expected);
        r.read<BYTE>();  // colour count
        r.read<BYTE>();  // reserved
        EXPECT_EQ(r.read<WORD>(), 1);   // planes
        EXPECT_EQ(r.read<WORD>(), 32);  // bits per pixel
        const DWORD bytes = r.read<DWORD>();
        const WORD iconId = r.read<WORD>();
        ResourceBytes image = findResource(RT_ICON, iconId);
        ASSERT_NE(image.data, nullptr);
        EXPECT_EQ(image.size, bytes);
        // A PNG whose header says: this size, 8 bits per channel, colour type 6 (RGBA).
        ASSERT_GE(image.size, 26u);
        EXPECT_EQ(std::memcmp(image.data, "\x89PNG\r\n\x1a\n", 8), 0);
        const unsigned char* ihdr = image.data + 16;
        EXPECT_EQ((ihdr[0] << 24 | ihdr[1] << 16 | ihdr[2] << 8 | ihdr[3]), expected);
        EXPECT_EQ(ihdr[8], 8);
        EXPECT_EQ(ihdr[9], 6);
    }
}

TEST(Resources, VersionBlockNamesTheProduct) {
    ResourceBytes version = findResource(RT_VERSION, 1);
    ASSERT_NE(version.data, nullptr);
    std::vector<unsigned char> copy(version.data, version.data + version.size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS | fixed->dwFileDateLS, 0u);

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"ProductName", L"Malvoran"},         {L"OriginalFilename", L"Malvoran.exe"},
        {L"ProductVersion", L"1.0.0"},         {L"FileVersion", L"1.0.0"},
        {L"FileDescription", L"Malvoran Tycho-2 catalog search"},
    };
    for (const auto& [key, value] : strings) {
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(copy.data(), (std::wstring(L"\\StringFileInfo\\040904B0\\") + key).c_str(),
                                   reinterpret_cast<void**>(&text), &length))
            << key;
        EXPECT_STREQ(text, value);
    }
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

TEST(Resources, ManifestAsksForCommonControls6AndNoElevation) {
    ResourceBytes manifest = findResource(RT_MANIFEST, 1);
    ASSERT_NE(manifest.data, nullptr);
    const std::string text(reinterpret_cast<const char*>(manifest.data), manifest.size);
    for (const char* part : {"level=\"asInvoker\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                             "processorArchitecture=\"amd64\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("dpiAware"), std::string::npos);
    EXPECT_EQ(text.find("supportedOS"), std::string::npos);
}
