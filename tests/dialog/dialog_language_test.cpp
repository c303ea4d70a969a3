// The real dialog in the user's language and with the user's decimal separator, as Wine takes
// them from LANG. The test is run once per locale; MALVORAN_EXPECTED_LANGUAGE (English or
// Spanish) and MALVORAN_EXPECTED_SEPARATOR ("." or ",") say what that locale must give.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/copy_table.h"
#include "app/main_dialog.h"
#include "app/resource.h"
#include "present/export_table.h"
#include "present/value_format.h"
#include "tests/dialog/dialog_driver.h"

namespace {

// Without the variable the run counts as English; the first test below reports that it is missing.
bool expectSpanish() {
    const char* language = std::getenv("MALVORAN_EXPECTED_LANGUAGE");
    return language != nullptr && std::string(language) == "Spanish";
}

// Only exactly "," gives a comma. A missing variable or any other value means a full stop.
wchar_t expectedSeparator() {
    const char* separator = std::getenv("MALVORAN_EXPECTED_SEPARATOR");
    return separator != nullptr && std::string(separator) == "," ? L',' : L'.';
}

// The version of a text for the language this run expects.
std::wstring pick(const wchar_t* english, const wchar_t* spanish) { return expectSpanish() ? spanish : english; }

// A number written with a full stop, as it must read on screen in this run.
std::wstring onScreen(std::wstring number) {
    // Replaces each full stop, so "56.75" reads "56,75" in a comma run and stays as it is
    // otherwise. It is meant for numbers alone, not for whole sentences.
    for (wchar_t& unit : number)
        if (unit == L'.') unit = expectedSeparator();
    return number;
}

// Asks the table itself for the header, so the check sees what is shown. The buffer holds 31
// characters and the closing null, and SendMessageW returns only after it has been filled.
std::wstring columnHeader(int column) {
    wchar_t text[32] = {};
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT;
    item.pszText = text;
    item.cchTextMax = 32;
    SendMessageW(appState.resultsTable, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Changes the mode only if needed, then writes the field and searches. The write alone would leave
// the old rows in place.
void searchIdentifier(const std::wstring& text) {
    if (appState.searchMode != SearchMode::Identifier) clickButton(IDC_MODE_IDENT);
    setFieldText(IDC_IDENT_EDIT, text);
    clickButton(IDC_SEARCH);
}

// Takes the place of OpenClipboard and fails at once, as if another program held the clipboard.
BOOL WINAPI refusedOpen(HWND) { return FALSE; }

}  // namespace

TEST(UserLanguage, TheEnvironmentIsWhatThisRunExpects) {
    const char* expectedLanguage = std::getenv("MALVORAN_EXPECTED_LANGUAGE");
    // Without this check a run with no expected language would pass as an English one through the
    // fallback in expectSpanish.
    ASSERT_NE(expectedLanguage, nullptr) << "run through ctest, which names the expected language";
    wchar_t separator[8] = {};
    // Asks the platform directly, so a locale that did not take effect fails here and not only in
    // the dialog tests.
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    EXPECT_EQ(separator[0], expectedSeparator());
}

TEST(UserLanguage, EveryLabelButtonAndHeader) {
    runDialog({[](HWND) {
        // Checked first: if the detection chose the wrong language, the labels below would all
        // fail for that one reason.
        EXPECT_EQ(appState.uiLanguage, expectSpanish() ? UiLanguage::Spanish : UiLanguage::English);
        EXPECT_EQ(controlText(IDC_SUBTITLE), pick(L"Tycho-2 star catalog", L"Cat\u00E1logo estelar Tycho-2"));
        EXPECT_EQ(controlText(IDC_MODE_REGION), pick(L"Sky region", L"Regi\u00F3n del cielo"));
        EXPECT_EQ(controlText(IDC_MODE_IDENT), pick(L"Identifier", L"Identificador"));
        EXPECT_EQ(controlText(IDC_RA_LABEL), pick(L"Right ascension (\u00B0)", L"Ascensi\u00F3n recta (\u00B0)"));
        EXPECT_EQ(controlText(IDC_DEC_LABEL), pick(L"Declination (\u00B0)", L"Declinaci\u00F3n (\u00B0)"));
        EXPECT_EQ(controlText(IDC_RADIUS_LABEL), pick(L"Radius (\u00B0)", L"Radio (\u00B0)"));
        EXPECT_EQ(controlText(IDC_IDENT_LABEL), pick(L"TYC or HIP identifier", L"Identificador TYC o HIP"));
        EXPECT_EQ(controlText(IDC_SEARCH), pick(L"Search", L"Buscar"));
        EXPECT_EQ(controlText(IDC_SEARCH_NEARBY), pick(L"Search nearby", L"Buscar alrededor"));
        EXPECT_EQ(controlText(IDC_COPY_TABLE), pick(L"Copy table", L"Copiar tabla"));
        // In the order of the table's columns, 0 to 6. Tycho-2, HIP, Dec, BT and VT read the same
        // in both languages.
        const std::wstring headers[7] = {L"Tycho-2", L"HIP",  pick(L"RA (\u00B0)", L"AR (\u00B0)"), L"Dec (\u00B0)",
                                         L"BT",      L"VT",   pick(L"Offset (\u2032)", L"Dist. (\u2032)")};
        for (int column = 0; column < 7; ++column) EXPECT_EQ(columnHeader(column), headers[column]) << column;
        // The same in both languages.
        EXPECT_EQ(controlText(IDC_TITLE), L"Malvoran");
        EXPECT_EQ(controlText(IDC_FOOTER), L"Tycho-2  /  H\u00F8g et al. (2000)  /  CDS I/259");
    }});
}

TEST(UserLanguage, StatusMessages) {
    runDialog({[](HWND) {
        EXPECT_EQ(controlText(IDC_STATUS),
                  pick(L"Matches   17   \u00B7   Nearest to center first", L"Resultados   17   \u00B7   Por distancia al centro"));
        // Outside the range of 0.01° to 5°, but the write alone brings only the request to search;
        // the range is checked on the click.
        setFieldText(IDC_RADIUS_EDIT, L"9");
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"Press Search to apply your changes.", L"Pulsa Buscar para aplicar los cambios."));
        clickButton(IDC_SEARCH);
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"Choose a radius from 0.01\u00B0 to 5\u00B0.", L"Elige un radio de 0,01\u00B0 a 5\u00B0."));
        EXPECT_EQ(focusedControlId(), IDC_RADIUS_EDIT);
        // Each wrong value is put right before the next one is entered, so the message can only
        // come from the field under test. The full stop typed here must be accepted in a comma run
        // too.
        setFieldText(IDC_RADIUS_EDIT, L"0.35");
        setFieldText(IDC_RA_EDIT, L"361");
        clickButton(IDC_SEARCH);
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"RA must be between 0\u00B0 and 360\u00B0.", L"La AR debe estar entre 0\u00B0 y 360\u00B0."));
        setFieldText(IDC_RA_EDIT, L"56.75");
        setFieldText(IDC_DEC_EDIT, L"91");
        clickButton(IDC_SEARCH);
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"Declination must be between \u221290\u00B0 and +90\u00B0.",
                                                L"La declinaci\u00F3n debe estar entre \u221290\u00B0 y +90\u00B0."));
        // Incomplete, with only the first of the three numbers, so the dialog answers with the
        // examples of the right form.
        searchIdentifier(L"TYC 9502");
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"Use TYC 9502-209-1 or HIP 1007.", L"Usa TYC 9502-209-1 o HIP 1007."));
        // Complete but in no entry: this is an empty result and not an input error, and it has its
        // own text.
        searchIdentifier(L"TYC 1-1-1");
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"No catalog entries match this search.", L"Ninguna entrada coincide con la b\u00FAsqueda."));
        // One HIP number can belong to several entries, here three. The count line names the kind
        // of search, since there is no center to order by.
        searchIdentifier(L"HIP 103542");
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"Matches   3   \u00B7   Catalog identifier", L"Resultados   3   \u00B7   Identificador de cat\u00E1logo"));

        clickButton(IDC_COPY_TABLE);
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"Copied all result rows as a tab-separated table.",
                                                L"Se han copiado los resultados separados por tabuladores."));
        // Only the opening is replaced, the other calls stay real. The table is reset right after
        // the click so that later clipboard use works again.
        clipboardCalls.openClipboard = refusedOpen;
        clickButton(IDC_COPY_TABLE);
        clipboardCalls = ClipboardCalls{};
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"The clipboard is unavailable. Try again.",
                                                L"El portapapeles no est\u00E1 disponible. Int\u00E9ntalo de nuevo."));
    }});
}

TEST(UserLanguage, NumbersOnScreenFollowTheSeparatorAndTheExportKeepsFullStops) {
    runDialog({[](HWND) {
        // The values the dialog opens with must already be written with the user's separator,
        // before anything is typed or searched.
        EXPECT_EQ(controlText(IDC_RA_EDIT), onScreen(L"56.75"));
        EXPECT_EQ(controlText(IDC_DEC_EDIT), onScreen(L"24.12"));
        EXPECT_EQ(controlText(IDC_RADIUS_EDIT), onScreen(L"0.35"));
        EXPECT_EQ(cellText(0, SeparationColumn), onScreen(L"3.813"));

        searchIdentifier(L"TYC 9502-209-1");
        // On screen the position is cut to five decimals, 3.14142312 to 3.14142, and a separation
        // that does not exist shows as a dash.
        const std::wstring row0[] = {L"TYC 9502-209-1", L"1007", onScreen(L"3.14142"), onScreen(L"-88.36287"),
                                     onScreen(L"7.283"), onScreen(L"7.213"), L"\u2014"};
        for (int column = 0; column < 7; ++column) EXPECT_EQ(cellText(0, column), row0[column]) << column;
        EXPECT_EQ(controlText(IDC_DETAILS), L"BT \u2212 VT   " + onScreen(L"0.070") + L"     |     \u03BCRA*   " +
                                                onScreen(L"14.3") + L"     \u03BCDec   " + onScreen(L"2.0") + L"   mas/yr");
        clickButton(IDC_COPY_TABLE);
        // The same row as exported: eight decimals, full stops in each locale, and an empty field
        // where the screen has the dash.
        EXPECT_EQ(clipboardText(), std::wstring(kExportHeaderLine) +
                                       L"TYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t\t14.3\t2.0\r\n");

        clickButton(IDC_SEARCH_NEARBY);
        // The fields take the full eight decimals but the user's separator. The 13 rows below show
        // that the dialog can read back what it wrote, also with a comma.
        EXPECT_EQ(controlText(IDC_RA_EDIT), onScreen(L"3.14142312"));
        EXPECT_EQ(controlText(IDC_DEC_EDIT), onScreen(L"-88.36287286"));
        EXPECT_EQ(controlText(IDC_RADIUS_EDIT), onScreen(L"0.25"));
        ASSERT_EQ(rowCount(), 13);
        EXPECT_EQ(cellText(0, SeparationColumn), onScreen(L"0.000"));
        EXPECT_EQ(cellText(1, SeparationColumn), onScreen(L"4.802"));
        EXPECT_EQ(controlText(IDC_STATUS),
                  pick(L"Matches   13   \u00B7   Nearest to center first", L"Resultados   13   \u00B7   Por distancia al centro"));
        clickButton(IDC_COPY_TABLE);
        const std::wstring copied = clipboardText();
        // The header and the two nearest stars, now with separations. Only the start of the copied
        // text is compared with it.
        const std::wstring firstTwo = std::wstring(kExportHeaderLine) +
                                      L"TYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t0.000\t14.3\t2.0\r\n"
                                      L"TYC 9502-246-1\t\t5.89144091\t-88.34930838\t13.651\t12.249\t4.802\t-1.4\t-8.9\r\n";
        EXPECT_EQ(copied.substr(0, firstTwo.size()), firstTwo);
        // The whole text is searched, so a decimal comma in any of the 13 rows would be found, not
        // only in the two compared above.
        EXPECT_EQ(copied.find(L','), std::wstring::npos);
    }});
}

TEST(UserLanguage, ASettingsChangeSearchesAgainInTheLanguage) {
    runDialog({[](HWND dialog) {
        // Written with the user's separator, so it must be read as a number just below −90 and
        // rejected for its range.
        setFieldText(IDC_DEC_EDIT, onScreen(L"-90.5"));
        EXPECT_EQ(mainDialogProc(dialog, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl")), TRUE);
        EXPECT_EQ(controlText(IDC_SEARCH), pick(L"Search", L"Buscar"));
        EXPECT_EQ(controlText(IDC_STATUS), pick(L"Declination must be between \u221290\u00B0 and +90\u00B0.",
                                                L"La declinaci\u00F3n debe estar entre \u221290\u00B0 y +90\u00B0."));
        EXPECT_EQ(focusedControlId(), IDC_DEC_EDIT);
        // The whole field is selected: "-90.5" has five characters with either separator.
        EXPECT_EQ(editSelection(IDC_DEC_EDIT), std::make_pair(0, 5));
        EXPECT_EQ(rowCount(), 0);
        setFieldText(IDC_DEC_EDIT, onScreen(L"24.12"));
        // No click on Search here: the settings change alone must read the corrected field and
        // bring back the 17 rows.
        EXPECT_EQ(mainDialogProc(dialog, WM_SETTINGCHANGE, 0, 0), TRUE);
        EXPECT_EQ(rowCount(), 17);
        EXPECT_EQ(controlText(IDC_STATUS),
                  pick(L"Matches   17   \u00B7   Nearest to center first", L"Resultados   17   \u00B7   Por distancia al centro"));
    }});
}
