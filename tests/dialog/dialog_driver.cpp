// The modal test harness for the main dialog.
#include "tests/dialog/dialog_driver.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "app/app_state.h"
#include "app/interface_texts.h"
#include "app/main_dialog.h"
#include "app/resource.h"

namespace {

constexpr UINT kRunStep = WM_APP + 1;
constexpr UINT_PTR kWatchdogTimer = 77;
constexpr UINT kWatchdogMs = 60000;  // a step that never returns control ends the dialog

const std::vector<DialogStep>* currentSteps = nullptr;

// Passes every message to the real handler, except the harness's own step and watchdog.
INT_PTR CALLBACK harnessProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunStep) {
        const size_t step = wParam;
        if (step < currentSteps->size()) {
            (*currentSteps)[step](window);
            PostMessageW(window, kRunStep, step + 1, 0);
        } else {
            EndDialog(window, kLeftOpen);
        }
        return TRUE;
    }
    if (message == WM_TIMER && wParam == kWatchdogTimer) {
        EndDialog(window, -2);
        return TRUE;
    }
    INT_PTR result = mainDialogProc(window, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        SetTimer(window, kWatchdogTimer, kWatchdogMs, nullptr);
        PostMessageW(window, kRunStep, 0, 0);
    }
    return result;
}

std::wstring pretendedLanguageList;  // one name and the list's closing 0

BOOL WINAPI pretendedPreferredUiLanguages(DWORD, PULONG count, PZZWSTR buffer, PULONG sizeChars) {
    const ULONG needed = static_cast<ULONG>(pretendedLanguageList.size() + 1);
    *count = 1;
    if (buffer == nullptr) {
        *sizeChars = needed;
        return TRUE;
    }
    if (*sizeChars < needed) return FALSE;
    std::copy_n(pretendedLanguageList.c_str(), needed, buffer);
    *sizeChars = needed;
    return TRUE;
}

}  // namespace

void pretendPreferredUiLanguage(const wchar_t* name) {
    if (name == nullptr) {
        uiLanguageSources = UiLanguageSources{};
        return;
    }
    pretendedLanguageList = std::wstring(name) + L'\0';
    uiLanguageSources.userPreferredUiLanguages = pretendedPreferredUiLanguages;
}

std::wstring clipboardText() {
    if (!OpenClipboard(nullptr)) return L"<unavailable>";
    std::wstring text = L"<none>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = units;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void putClipboardText(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(block), text.c_str(), bytes);
        GlobalUnlock(block);
        if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
    }
    CloseClipboard();
}

INT_PTR runDialog(const std::vector<DialogStep>& steps) {
    // A fresh process state for every dialog, as a new process would have.
    appState.uiLanguage = UiLanguage::English;
    appState.searchMode = SearchMode::SkyRegion;
    appState.loaded = false;
    appState.currentResults = MatchList{};
    // The language is decided before the dialog exists, as the entry point does.
    detectUiLanguage();
    currentSteps = &steps;
    INITCOMMONCONTROLSEX controls{8, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, harnessProc, 0);
    currentSteps = nullptr;
    // Without this the steps, and every expectation in them, would silently not run.
    if (result == -1) ADD_FAILURE() << "the dialog could not be created";
    return result;
}

std::wstring controlText(int id) {
    HWND control = GetDlgItem(appState.dialog, id);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool isEnabled(int id) { return IsWindowEnabled(GetDlgItem(appState.dialog, id)) != FALSE; }

bool isVisible(int id) {
    return (GetWindowLongW(GetDlgItem(appState.dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool isChecked(int id) { return IsDlgButtonChecked(appState.dialog, id) == BST_CHECKED; }

int focusedControlId() { return GetDlgCtrlID(GetFocus()); }

std::pair<int, int> editSelection(int id) {
    DWORD start = 0, end = 0;
    SendMessageW(GetDlgItem(appState.dialog, id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

int rowCount() { return static_cast<int>(SendMessageW(appState.resultsTable, LVM_GETITEMCOUNT, 0, 0)); }

int selectedRow() {
    return static_cast<int>(SendMessageW(appState.resultsTable, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::wstring cellText(int row, int column) {
    wchar_t buffer[80] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 80;
    SendMessageW(appState.resultsTable, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return item.pszText;
}

void setFieldText(int id, const std::wstring& text) { SetDlgItemTextW(appState.dialog, id, text.c_str()); }

void clickButton(int id) { SendMessageW(GetDlgItem(appState.dialog, id), BM_CLICK, 0, 0); }

void postKey(HWND dialog, UINT virtualKey) {
    // As the system delivers a key: to the window with the focus, or, when no window has it, to
    // the active window as a system key, which the dialog's keyboard handling passes over.
    HWND target = GetFocus();
    UINT down = WM_KEYDOWN, up = WM_KEYUP;
    if (target == nullptr) target = dialog, down = WM_SYSKEYDOWN, up = WM_SYSKEYUP;
    PostMessageW(target, down, virtualKey, 1);
    PostMessageW(target, up, virtualKey, 0xC0000001);
}
