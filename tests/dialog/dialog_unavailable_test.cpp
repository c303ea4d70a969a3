// The main dialog when its catalogue cannot be used: built once without the catalogue
// resource and twice with a damaged one (cut short; right size with a broken index); all must
// give the same Unavailable state.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "app/app_state.h"
#include "app/main_dialog.h"
#include "app/resource.h"
#include "tests/dialog/dialog_driver.h"

namespace {

const std::wstring kUnavailable = L"Embedded catalog unavailable. Restore the complete executable.";

}  // namespace

TEST(UnavailableDialog, StartsWithSearchingDisabledAndTheMessage) {
    INT_PTR result = runDialog({[](HWND) {
        // The flag tells this state apart from a search without matches, where the Search button
        // stays enabled.
        EXPECT_FALSE(appState.loaded);
        EXPECT_EQ(controlText(IDC_STATUS), kUnavailable);
        EXPECT_FALSE(isEnabled(IDC_SEARCH));
        EXPECT_FALSE(isEnabled(IDC_SEARCH_NEARBY));
        EXPECT_FALSE(isEnabled(IDC_COPY_TABLE));
        EXPECT_EQ(rowCount(), 0);
        EXPECT_EQ(controlText(IDC_DETAILS), L"");
        // The fields are still filled with their defaults and region mode is still checked; only
        // the searching is missing.
        EXPECT_EQ(controlText(IDC_RA_EDIT), L"56.75");
        EXPECT_EQ(controlText(IDC_IDENT_EDIT), L"TYC 9502-209-1");
        EXPECT_TRUE(isChecked(IDC_MODE_REGION));
    }});
    EXPECT_EQ(result, kLeftOpen);
}

TEST(UnavailableDialog, IgnoresEveryCommandButCancel) {
    INT_PTR result = runDialog({
        [](HWND dialog) {
            // A loaded dialog takes the unlisted command 999 and returns TRUE. Without a catalog
            // even that one is declined.
            for (int id : {IDOK, IDC_SEARCH, IDC_MODE_IDENT, IDC_SEARCH_NEARBY, IDC_COPY_TABLE, 999})
                EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0), FALSE) << id;
            // The radio button still moves its own check mark, but nothing follows from it.
            clickButton(IDC_MODE_IDENT);
            EXPECT_TRUE(isChecked(IDC_MODE_IDENT));
            // The stored mode and the visible fields stay with the sky region, although the button
            // now shows the other mode.
            EXPECT_EQ(appState.searchMode, SearchMode::SkyRegion);
            EXPECT_TRUE(isVisible(IDC_RA_EDIT));
            EXPECT_FALSE(isVisible(IDC_IDENT_EDIT));
            // Edits raise no reaction.
            setFieldText(IDC_RA_EDIT, L"12");
            EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_RA_EDIT, EN_CHANGE), 0), FALSE);
            EXPECT_EQ(controlText(IDC_STATUS), kUnavailable);
            EXPECT_EQ(rowCount(), 0);
            SetFocus(GetDlgItem(dialog, IDC_RA_EDIT));
            // Enter is handled by the message loop after this step ends, so the next step checks
            // that it changed nothing.
            postKey(dialog, VK_RETURN);
        },
        [](HWND dialog) {
            EXPECT_EQ(controlText(IDC_STATUS), kUnavailable);
            EXPECT_EQ(rowCount(), 0);
            // Cancel is the one command still obeyed, so the user can close the dialog with
            // Escape.
            postKey(dialog, VK_ESCAPE);
        },
        [](HWND) { ADD_FAILURE() << "Escape did not close the dialog"; },
    });
    EXPECT_EQ(result, 0);
}

TEST(UnavailableDialog, ALanguageChangeRelabelsButKeepsTheMessageOfStartUp) {
    // Set before the dialog is created, because the start-up message is written in the language
    // found at that moment.
    pretendPreferredUiLanguage(L"es-ES");
    runDialog({[](HWND dialog) {
        EXPECT_EQ(appState.uiLanguage, UiLanguage::Spanish);
        const std::wstring spanish = L"El cat\u00E1logo no est\u00E1 disponible. Restaura el ejecutable completo.";
        EXPECT_EQ(controlText(IDC_STATUS), spanish);
        EXPECT_EQ(controlText(IDC_SEARCH), L"Buscar");

        pretendPreferredUiLanguage(L"en-US");
        // "intl" is the area name Windows sends when regional settings change. The message is
        // handed straight to the procedure, so the relabelling is complete when the call returns.
        EXPECT_EQ(mainDialogProc(dialog, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl")), TRUE);
        EXPECT_EQ(appState.uiLanguage, UiLanguage::English);
        EXPECT_EQ(controlText(IDC_SEARCH), L"Search");
        EXPECT_EQ(controlText(IDC_MODE_REGION), L"Sky region");
        EXPECT_EQ(controlText(IDC_STATUS), spanish);  // nothing sets it again
        EXPECT_FALSE(isEnabled(IDC_SEARCH));
        EXPECT_EQ(rowCount(), 0);
    }});
    // Called after the dialog has ended, so that the pretended language does not carry over into
    // later tests.
    pretendPreferredUiLanguage(nullptr);
}
