// The main dialog: its initialisation, colours and the routing of commands and notifications
// to the operations that own them.
#include "app/main_dialog.h"

#include <commctrl.h>

#include "app/copy_table.h"
#include "app/edit_filter.h"
#include "app/field_events.h"
#include "app/interface_texts.h"
#include "app/query_fields.h"
#include "app/resource.h"
#include "app/results_table.h"
#include "app/search_command.h"
#include "app/search_nearby.h"
#include "app/win_controls.h"

namespace {

constexpr COLORREF kBackground = RGB(245, 240, 226);
constexpr COLORREF kHeadingText = RGB(95, 48, 68);  // title and status line
constexpr COLORREF kBodyText = RGB(44, 80, 76);     // every other static control

HFONT createDialogFont(UINT dpi, float height96, int weight, const wchar_t* face) {
    return CreateFontW(dialogFontHeightPx(dpi, height96), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, face);
}

void initMainDialog(HWND window) {
    appState.dialog = window;
    installEditFilters();
    appState.resultsTable = DlgItem(IDC_RESULTS);

    const UINT dpi = GetDpiForWindow(window);
    SendMessageW(window, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP))));
    appState.titleFont = createDialogFont(dpi, kTitleFontHeight96, FW_BOLD, L"Georgia");
    appState.statusFont = createDialogFont(dpi, kStatusFontHeight96, FW_SEMIBOLD, L"Segoe UI");
    SendMessageW(DlgItem(IDC_TITLE), WM_SETFONT, reinterpret_cast<WPARAM>(appState.titleFont), TRUE);
    SendMessageW(DlgItem(IDC_STATUS), WM_SETFONT, reinterpret_cast<WPARAM>(appState.statusFont), TRUE);
    appState.backgroundBrush = CreateSolidBrush(kBackground);

    initResultsTable();
    applyInterfaceTexts();
    fillDefaultFields();
    setSearchMode(SearchMode::SkyRegion);

    if (std::optional<Catalog> catalog = loadCatalog()) {
        appState.catalog = *catalog;
        appState.loaded = true;
        runSearch();
        return;
    }
    appState.loaded = false;
    publishResults(MatchList{});
    DlgItemEnable(IDC_SEARCH, false);
    DlgItemSetText(IDC_STATUS, inLanguage({L"Embedded catalog unavailable. Restore the complete executable.",
                                           L"El cat\u00E1logo no est\u00E1 disponible. Restaura el ejecutable completo."},
                                          appState.uiLanguage));
}

// WM_COMMAND; the rows are tried in this order and the first that fits decides.
INT_PTR onCommand(HWND window, WORD code, WORD id) {
    if (code == EN_CHANGE) return onFieldEdited(id) ? TRUE : FALSE;
    if (code != 0) return FALSE;
    if (id == IDCANCEL) {
        EndDialog(window, 0);
        return TRUE;
    }
    if (!appState.loaded) return FALSE;  // the Unavailable state ignores every other command
    switch (id) {
    case IDOK:
    case IDC_SEARCH:
        runSearch();
        return TRUE;
    case IDC_MODE_REGION:
    case IDC_MODE_IDENT:
        onModeButton(id);
        return TRUE;
    case IDC_SEARCH_NEARBY:
        searchNearby();
        return TRUE;
    case IDC_COPY_TABLE:
        copyTable();
        return TRUE;
    default:
        return TRUE;
    }
}

// Runs one of the user's commands (a button, Enter, a settings change) and leaves the keyboard
// with a control to talk to. An operation may disable the control that holds the focus on its
// way (the first field write of "Search nearby" empties the results and so disables the very
// button being pressed, which may be enabled again later); the platform then takes the focus
// from it and gives it to no one, and Tab, the arrows, Enter and Escape go nowhere. Afterwards the
// focus is back on that control, or, when it stayed disabled or hidden, on the next one the Tab
// key would reach.
template <class Operation>
INT_PTR keepingKeyboardFocus(HWND window, Operation operation) {
    HWND focusBefore = GetFocus();
    const INT_PTR result = operation();
    if (focusBefore == nullptr || GetFocus() != nullptr || !IsChild(window, focusBefore)) return result;
    // The control's own state, as the dialog's Tab handling reads it (the dialog itself may not
    // be on screen yet).
    const LONG style = GetWindowLongW(focusBefore, GWL_STYLE);
    HWND focusAfter = focusBefore;
    if ((style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) focusAfter = GetNextDlgTabItem(window, focusBefore, FALSE);
    // As the dialog's own Tab handling moves it, so a push button also becomes the default.
    if (focusAfter != nullptr) SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focusAfter), TRUE);
    return result;
}

// WM_NOTIFY: only the results table is listened to.
void onNotify(const NMHDR* header) {
    if (header->hwndFrom != appState.resultsTable) return;
    if (header->code == LVN_GETDISPINFOW)
        supplyCellText(reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header)));
    else if (header->code == LVN_ITEMCHANGED)
        updateDetails();
}

INT_PTR staticColours(HDC dc, HWND control) {
    SetBkMode(dc, TRANSPARENT);
    const int id = GetDlgCtrlID(control);
    SetTextColor(dc, id == IDC_TITLE || id == IDC_STATUS ? kHeadingText : kBodyText);
    return reinterpret_cast<INT_PTR>(appState.backgroundBrush);
}

}  // namespace

int dialogFontHeightPx(UINT dpi, float height96) {
    const float scale = static_cast<float>(dpi) / 96.0f;
    return static_cast<int>(scale * height96);
}

INT_PTR CALLBACK mainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        initMainDialog(window);
        return TRUE;
    case WM_COMMAND:
        // Notifications (a field's change, focus changes) arrive inside a command or a
        // keystroke; only code 0, a click or a key of the dialog, is a command of the user's.
        if (HIWORD(wParam) != 0) return onCommand(window, HIWORD(wParam), LOWORD(wParam));
        return keepingKeyboardFocus(window, [&] { return onCommand(window, HIWORD(wParam), LOWORD(wParam)); });
    case WM_NOTIFY:
        onNotify(reinterpret_cast<const NMHDR*>(lParam));
        return FALSE;
    case WM_SETTINGCHANGE:
        return keepingKeyboardFocus(window, [] {
            detectUiLanguage();
            applyInterfaceTexts();
            if (appState.loaded) runSearch();
            return INT_PTR{TRUE};
        });
    case WM_CTLCOLORSTATIC:
        return staticColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(appState.backgroundBrush);
    case WM_CLOSE:
        EndDialog(window, 0);
        return TRUE;
    case WM_DESTROY:
        DeleteObject(appState.titleFont);
        DeleteObject(appState.statusFont);
        DeleteObject(appState.backgroundBrush);
        return TRUE;
    default:
        return FALSE;
    }
}
