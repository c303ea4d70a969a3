// Thin one-call wrappers over the Win32 calls the dialog makes, named after the control family
// (DlgItem… for any control of the main dialog, Edit… for edit fields, Lv… for the list view).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/app_state.h"

inline HWND DlgItem(int id) { return GetDlgItem(appState.dialog, id); }

inline void DlgItemSetText(int id, const std::wstring& text) {
    SetDlgItemTextW(appState.dialog, id, text.c_str());
}

inline void DlgItemEnable(int id, bool enabled) { EnableWindow(DlgItem(id), enabled ? TRUE : FALSE); }

inline void DlgItemShow(int id, bool shown) { ShowWindow(DlgItem(id), shown ? SW_SHOW : SW_HIDE); }

inline void EditSelectAll(HWND edit) { SendMessageW(edit, EM_SETSEL, 0, -1); }

inline void LvSetItemState(HWND list, int item, UINT state, UINT mask) {
    LVITEMW lvi{};
    lvi.state = state;
    lvi.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi));
}

inline void LvSetItemCount(HWND list, size_t count) {
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
}

inline void LvEnsureVisible(HWND list, int item) {
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

inline int LvGetSelected(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

inline void LvSetColumnText(HWND list, int column, const wchar_t* text) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = const_cast<wchar_t*>(text);
    SendMessageW(list, LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
}
