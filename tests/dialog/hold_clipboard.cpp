// Holds the clipboard open for the dialog tests, as another program might: puts its argument
// on the clipboard as text, signals the event "MalvoranClipboardHeld" and keeps the clipboard
// open until the event "MalvoranClipboardRelease" is signalled (at most 30 seconds).
//
//   malvoran-hold-clipboard TEXT
#include <windows.h>

#include <cstring>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"MalvoranClipboardHeld");
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, L"MalvoranClipboardRelease");
    if (owner == nullptr || held == nullptr || release == nullptr || !OpenClipboard(owner)) return 1;
    EmptyClipboard();
    const size_t bytes = (std::wcslen(argv[1]) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), argv[1], bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    SetEvent(held);
    WaitForSingleObject(release, 30000);
    CloseClipboard();
    return 0;
}
