// The query fields' keystroke filter: on a field of its own, with a recorder under the filter
// that sees exactly what gets through, and installed on the four fields of the real dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/edit_filter.h"
#include "app/resource.h"
#include "tests/dialog/dialog_driver.h"

namespace {

// GetWindowSubclass is exported from the common controls by ordinal only (411), which the
// import library lacks.
BOOL isSubclassed(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR* data) {
    using GetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR*);
    static const auto getWindowSubclass = reinterpret_cast<GetWindowSubclassFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"comctl32.dll"), MAKEINTRESOURCEA(411))));
    return getWindowSubclass != nullptr && getWindowSubclass(window, procedure, id, data);
}

std::vector<WPARAM> passedCharacters;  // WM_CHAR codes that reached the recorder
bool filterGoneAtDestroy = false;

// Installed before the filter, so it runs after it and sees only what the filter passes on.
LRESULT CALLBACK recorderProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_CHAR) passedCharacters.push_back(wParam);
    if (message == WM_NCDESTROY) {
        DWORD_PTR data = 0;
        filterGoneAtDestroy = !isSubclassed(field, editFilterProc, kEditFilterId, &data);
        RemoveWindowSubclass(field, recorderProc, id);
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

// An edit field with the query fields' style, the recorder and then the filter.
HWND makeField(DWORD extraStyle = 0) {
    HWND field = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | extraStyle, 0, 0,
                                 200, 24, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowSubclass(field, recorderProc, 2, 0);
    SetWindowSubclass(field, editFilterProc, kEditFilterId, 0);
    passedCharacters.clear();
    return field;
}

std::wstring textOf(HWND field) {
    wchar_t buffer[256] = {};
    GetWindowTextW(field, buffer, 256);
    return buffer;
}

void select(HWND field, int start, int end) { SendMessageW(field, EM_SETSEL, start, end); }

std::pair<DWORD, DWORD> selection(HWND field) {
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// Whether one typed character got through the filter.
bool passes(HWND field, WPARAM code) {
    passedCharacters.clear();
    SendMessageW(field, WM_CHAR, code, 1);
    return passedCharacters == std::vector<WPARAM>{code};
}

}  // namespace

TEST(EditFilter, ControlCharactersAndClipboardKeys) {
    HWND field = makeField();
    SetWindowTextW(field, L"12.5");
    for (WPARAM code = 0; code < 32; ++code) {
        select(field, 1, 1);  // caret inside the text, nothing selected
        const bool passOn = code == 3 || code == 8 || code == 22 || code == 24;
        if (code == 1 || code == 26) continue;  // their own tests below
        EXPECT_EQ(passes(field, code), passOn) << "code " << code;
        SetWindowTextW(field, L"12.5");
    }
    DestroyWindow(field);
}

TEST(EditFilter, CtrlASelectsTheWholeTextAndIsSwallowed) {
    HWND field = makeField();
    SetWindowTextW(field, L"56.75");
    select(field, 2, 2);
    EXPECT_FALSE(passes(field, 1));
    EXPECT_EQ(selection(field), std::make_pair(DWORD{0}, DWORD{5}));
    EXPECT_EQ(textOf(field), L"56.75");
    DestroyWindow(field);
}

TEST(EditFilter, BackspaceAtTheStartOnlyWithASelection) {
    HWND field = makeField();
    SetWindowTextW(field, L"56.75");
    select(field, 0, 0);
    EXPECT_FALSE(passes(field, 8));
    EXPECT_EQ(textOf(field), L"56.75");
    select(field, 0, 2);  // a selection from position 0 is deleted
    EXPECT_TRUE(passes(field, 8));
    EXPECT_EQ(textOf(field), L".75");
    select(field, 3, 3);  // the caret after the text
    EXPECT_TRUE(passes(field, 8));
    EXPECT_EQ(textOf(field), L".7");
    DestroyWindow(field);
}

TEST(EditFilter, CtrlZOnlyWhenTheFieldCanUndo) {
    HWND field = makeField();
    SetWindowTextW(field, L"24.12");  // set by the program: nothing to undo
    ASSERT_EQ(SendMessageW(field, EM_CANUNDO, 0, 0), 0);
    EXPECT_FALSE(passes(field, 26));
    EXPECT_EQ(textOf(field), L"24.12");
    select(field, 5, 5);
    ASSERT_TRUE(passes(field, L'3'));
    ASSERT_NE(SendMessageW(field, EM_CANUNDO, 0, 0), 0);
    EXPECT_TRUE(passes(field, 26));
    DestroyWindow(field);
}

TEST(EditFilter, PrintableCharactersUntilTheFieldIsFull) {
    HWND field = makeField();
    SendMessageW(field, EM_SETLIMITTEXT, 5, 0);
    SetWindowTextW(field, L"0.35");
    select(field, 4, 4);
    EXPECT_TRUE(passes(field, L'5'));  // 5 of 5 now
    EXPECT_EQ(textOf(field), L"0.355");
    for (WPARAM code : {WPARAM{L'7'}, WPARAM{32}, WPARAM{127}, WPARAM{0x00B0}}) {
        select(field, 5, 5);
        EXPECT_FALSE(passes(field, code)) << "code " << code;
        select(field, 0, 0);
        EXPECT_FALSE(passes(field, code)) << "code " << code;
    }
    EXPECT_EQ(textOf(field), L"0.355");
    select(field, 1, 3);  // with a selection the character replaces it
    EXPECT_TRUE(passes(field, L'9'));
    EXPECT_EQ(textOf(field), L"0955");
    // Below the limit DEL and characters outside ASCII go through like any other.
    EXPECT_TRUE(passes(field, 127));
    EXPECT_TRUE(passes(field, 0x00B0));
    DestroyWindow(field);
}

TEST(EditFilter, ReadOnlyFieldTakesOnlyCtrlC) {
    HWND field = makeField(ES_READONLY);
    SetWindowTextW(field, L"TYC 1-8-1");
    select(field, 0, 0);
    EXPECT_FALSE(passes(field, 1));
    EXPECT_EQ(selection(field), std::make_pair(DWORD{0}, DWORD{9}));
    EXPECT_TRUE(passes(field, 3));
    for (WPARAM code : {WPARAM{8}, WPARAM{22}, WPARAM{24}, WPARAM{26}, WPARAM{L'x'}, WPARAM{127}})
        EXPECT_FALSE(passes(field, code)) << "code " << code;
    DestroyWindow(field);
}

TEST(EditFilter, RemovesItselfWhenTheFieldIsDestroyed) {
    HWND field = makeField();
    DWORD_PTR data = 1;
    ASSERT_TRUE(isSubclassed(field, editFilterProc, kEditFilterId, &data));
    filterGoneAtDestroy = false;
    DestroyWindow(field);
    EXPECT_TRUE(filterGoneAtDestroy);
}

TEST(EditFilter, InstalledOnTheFourQueryFieldsOfTheDialog) {
    runDialog({[](HWND dialog) {
        for (int id : {IDC_RA_EDIT, IDC_DEC_EDIT, IDC_RADIUS_EDIT, IDC_IDENT_EDIT}) {
            DWORD_PTR data = 1;
            EXPECT_TRUE(isSubclassed(GetDlgItem(dialog, id), editFilterProc, kEditFilterId, &data)) << id;
            EXPECT_EQ(data, 0u) << id;
        }
        // Ctrl+A selects all; Escape and Tab typed as characters never reach the field.
        HWND ra = GetDlgItem(dialog, IDC_RA_EDIT);
        SendMessageW(ra, EM_SETSEL, 1, 1);
        SendMessageW(ra, WM_CHAR, 1, 1);
        EXPECT_EQ(editSelection(IDC_RA_EDIT), std::make_pair(0, 5));
        for (WPARAM code : {WPARAM{27}, WPARAM{9}, WPARAM{13}}) SendMessageW(ra, WM_CHAR, code, 1);
        EXPECT_EQ(controlText(IDC_RA_EDIT), L"56.75");
        EXPECT_EQ(rowCount(), 17);  // no edit happened, so the results stay

        // No field has a limit of its own: at the platform's default a character is dropped
        // while nothing is selected, and replaces a selection.
        HWND dec = GetDlgItem(dialog, IDC_DEC_EDIT);
        const LRESULT limit = SendMessageW(dec, EM_GETLIMITTEXT, 0, 0);
        ASSERT_GT(limit, 0);
        ASSERT_LT(limit, 1 << 20);
        setFieldText(IDC_DEC_EDIT, std::wstring(static_cast<size_t>(limit), L'1'));
        SendMessageW(dec, EM_SETSEL, limit, limit);
        SendMessageW(dec, WM_CHAR, L'2', 1);
        EXPECT_EQ(controlText(IDC_DEC_EDIT), std::wstring(static_cast<size_t>(limit), L'1'));
        SendMessageW(dec, EM_SETSEL, 0, 1);
        SendMessageW(dec, WM_CHAR, L'2', 1);
        EXPECT_EQ(controlText(IDC_DEC_EDIT), L"2" + std::wstring(static_cast<size_t>(limit) - 1, L'1'));
        // Ctrl+Z right after the program set the text has nothing to undo and is dropped.
        setFieldText(IDC_RADIUS_EDIT, L"0.30");
        HWND radius = GetDlgItem(dialog, IDC_RADIUS_EDIT);
        SendMessageW(radius, WM_CHAR, 26, 1);
        EXPECT_EQ(controlText(IDC_RADIUS_EDIT), L"0.30");
    }});
}
