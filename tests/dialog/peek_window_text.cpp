// Prints, in UTF-8, the text of one control of the running Malvoran dialog, or with "center"
// the screen position of the control's centre as "x y", or with "focus" alone the id of the
// control that has the keyboard focus (0 for none), for the end-to-end test that drives
// Malvoran.exe from outside.
//
//   malvoran-peek CONTROL_ID [center]
//   malvoran-peek focus
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && !(argc == 3 && std::wstring(argv[2]) == L"center")) {
        std::fprintf(stderr, "usage: malvoran-peek CONTROL_ID [center] | malvoran-peek focus\n");
        return 2;
    }
    HWND dialog = FindWindowW(nullptr, L"Malvoran");
    if (dialog == nullptr) {
        std::fprintf(stderr, "malvoran-peek: no Malvoran window\n");
        return 1;
    }
    if (std::wstring(argv[1]) == L"focus") {
        // The focus belongs to the dialog's thread; another process asks that thread's state.
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread);
        std::printf("%d\n", thread.hwndFocus == nullptr ? 0 : GetDlgCtrlID(thread.hwndFocus));
        return 0;
    }
    HWND control = GetDlgItem(dialog, _wtoi(argv[1]));
    if (control == nullptr) {
        std::fprintf(stderr, "malvoran-peek: no control %ls\n", argv[1]);
        return 1;
    }
    if (argc == 3) {
        RECT box{};
        GetWindowRect(control, &box);
        std::printf("%ld %ld\n", (box.left + box.right) / 2, (box.top + box.bottom) / 2);
        return 0;
    }
    wchar_t text[512] = {};
    SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    char utf8[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
    return 0;
}
