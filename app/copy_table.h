// "Copy table": all results on the clipboard as one tab-separated Unicode text.
#pragma once

#include <windows.h>

// The platform calls behind "Copy table"; the real ones unless a test replaces an entry (to
// make one step fail, or to count allocations and releases).
struct ClipboardCalls {
    HGLOBAL(WINAPI* globalAlloc)(UINT, SIZE_T) = GlobalAlloc;
    LPVOID(WINAPI* globalLock)(HGLOBAL) = GlobalLock;
    BOOL(WINAPI* globalUnlock)(HGLOBAL) = GlobalUnlock;
    HGLOBAL(WINAPI* globalFree)(HGLOBAL) = GlobalFree;
    BOOL(WINAPI* openClipboard)(HWND) = OpenClipboard;
    BOOL(WINAPI* emptyClipboard)() = EmptyClipboard;
    HANDLE(WINAPI* setClipboardData)(UINT, HANDLE) = SetClipboardData;
    BOOL(WINAPI* closeClipboard)() = CloseClipboard;
};
inline ClipboardCalls clipboardCalls;

// Puts the export text of every result on the clipboard and reports the outcome in the status
// line. With no results it touches neither the clipboard nor the status line.
void copyTable();
