// Prints, in UTF-8, the text of one control of the running Malvoran dialog, for the end-to-end
// test that drives Malvoran.exe from outside.
//
//   malvoran-peek CONTROL_ID
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: malvoran-peek CONTROL_ID\n");
        return 2;
    }
    HWND dialog = FindWindowW(nullptr, L"Malvoran");
    if (dialog == nullptr) {
        std::fprintf(stderr, "malvoran-peek: no Malvoran window\n");
        return 1;
    }
    HWND control = GetDlgItem(dialog, _wtoi(argv[1]));
    if (control == nullptr) {
        std::fprintf(stderr, "malvoran-peek: no control %ls\n", argv[1]);
        return 1;
    }
    wchar_t text[512] = {};
    SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    char utf8[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
    return 0;
}
