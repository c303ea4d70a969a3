// The query fields' keystroke filter: select-all on Ctrl+A and silent drops of what the field
// could only refuse.
#include "app/edit_filter.h"

#include <commctrl.h>

#include "app/resource.h"
#include "app/win_controls.h"

namespace {

constexpr WPARAM kCtrlA = 1;
constexpr WPARAM kCtrlC = 3;
constexpr WPARAM kBackspace = 8;
constexpr WPARAM kCtrlV = 22;
constexpr WPARAM kCtrlX = 24;
constexpr WPARAM kCtrlZ = 26;
constexpr WPARAM kFirstPrintable = 32;  // also DEL (127) and everything outside ASCII

// Whether a typed character goes on to the field.
bool passesCharacter(HWND field, WPARAM code) {
    if (GetWindowLongW(field, GWL_STYLE) & ES_READONLY) {
        if (code == kCtrlA) EditSelectAll(field);
        return code == kCtrlC;
    }
    if (code == kCtrlZ) return SendMessageW(field, EM_CANUNDO, 0, 0) != 0;
    if (code == kCtrlA) {
        EditSelectAll(field);
        return false;
    }
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (code == kBackspace) return start != 0 || end != 0;
    if (code >= kFirstPrintable) {
        // With a selection the character replaces it, so a full field still takes it.
        if (start != end) return true;
        const int64_t length = GetWindowTextLengthW(field);
        const int64_t limit = static_cast<int64_t>(SendMessageW(field, EM_GETLIMITTEXT, 0, 0));
        return length < limit;
    }
    return code == kCtrlC || code == kCtrlV || code == kCtrlX;
}

}  // namespace

LRESULT CALLBACK editFilterProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                                DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(field, editFilterProc, subclassId);
    } else if (message == WM_CHAR && !passesCharacter(field, wParam)) {
        return 0;  // swallowed
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

void installEditFilters() {
    for (int id : {IDC_RA_EDIT, IDC_DEC_EDIT, IDC_RADIUS_EDIT, IDC_IDENT_EDIT})
        SetWindowSubclass(DlgItem(id), editFilterProc, kEditFilterId, 0);
}
