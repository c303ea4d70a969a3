// The main dialog on the sample sky: created from the real template with the real handler,
// driven with messages and read back through its controls.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_dialog.h"
#include "app/resource.h"
#include "app/results_table.h"
#include "present/value_format.h"
#include "tests/dialog/dialog_driver.h"

namespace {

// Holds both for the default region (56.75, 24.12, 0.35) and for radius 0.355, which takes in no
// further star, so tests can search either one and expect the same line.
const std::wstring kRegionCountLine17 = L"Matches   17   \u00B7   Nearest to center first";
// The status after an edit notification, shown until a search puts its own outcome there.
const std::wstring kEditedStatus = L"Press Search to apply your changes.";

// Clicking a mode button runs a search by itself, so the mode is clicked only when it has to
// change. Setting the text then withdraws whatever that click found, and the rows read afterwards
// come from the Search press alone.
void searchIdentifier(const std::wstring& text) {
    if (appState.searchMode != SearchMode::Identifier) clickButton(IDC_MODE_IDENT);
    setFieldText(IDC_IDENT_EDIT, text);
    clickButton(IDC_SEARCH);
}

// The state shared by an edit, a search without matches and rejected input. The status line is
// left to the caller, since it is the one thing that differs between the three.
void expectNoResults() {
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_FALSE(isEnabled(IDC_COPY_TABLE));
    EXPECT_FALSE(isEnabled(IDC_SEARCH_NEARBY));
    EXPECT_EQ(controlText(IDC_DETAILS), L"");
}

}  // namespace

TEST(MainDialog, StartsWithTheDefaultsAndTheFirstSearch) {
    INT_PTR result = runDialog({[](HWND) {
        EXPECT_EQ(controlText(IDC_RA_EDIT), L"56.75");
        EXPECT_EQ(controlText(IDC_DEC_EDIT), L"24.12");
        EXPECT_EQ(controlText(IDC_RADIUS_EDIT), L"0.35");
        EXPECT_EQ(controlText(IDC_IDENT_EDIT), L"TYC 9502-209-1");
        EXPECT_EQ(appState.searchMode, SearchMode::SkyRegion);
        EXPECT_TRUE(isChecked(IDC_MODE_REGION));
        EXPECT_FALSE(isChecked(IDC_MODE_IDENT));
        // The three region labels and edits must show together while the identifier pair stays
        // hidden, because both sets belong to the same dialog and only the active mode's set is
        // visible.
        for (int id : {IDC_RA_LABEL, IDC_DEC_LABEL, IDC_RADIUS_LABEL, IDC_RA_EDIT, IDC_DEC_EDIT, IDC_RADIUS_EDIT})
            EXPECT_TRUE(isVisible(id)) << id;
        EXPECT_FALSE(isVisible(IDC_IDENT_LABEL));
        EXPECT_FALSE(isVisible(IDC_IDENT_EDIT));
        EXPECT_TRUE(appState.loaded);
        EXPECT_TRUE(isEnabled(IDC_SEARCH));

        // The first search, not the edit message of the four default texts.
        EXPECT_EQ(controlText(IDC_STATUS), kRegionCountLine17);
        // An assertion rather than an expectation: the checks below read cells up to row 16 and
        // index currentResults[0], so they make sense only with the rows present.
        ASSERT_EQ(rowCount(), 17);
        EXPECT_EQ(cellText(0, TycColumn), L"TYC 1800-2222-1");
        EXPECT_EQ(cellText(0, SeparationColumn), L"3.813");
        // Rows 6 and 7 show the same separation, 10.878, so this pair also pins the order of
        // equals: component 1 comes before component 2.
        EXPECT_EQ(cellText(6, TycColumn), L"TYC 1800-1961-1");
        EXPECT_EQ(cellText(7, TycColumn), L"TYC 1800-1961-2");
        EXPECT_EQ(cellText(6, SeparationColumn), L"10.878");
        EXPECT_EQ(cellText(7, SeparationColumn), L"10.878");
        // The comparison is "not greater" rather than "less" because neighbours may show equal
        // values, as rows 6 and 7 do. It works on the displayed text, so it sees only the three
        // decimals in the cell.
        for (int row = 1; row < 17; ++row)
            EXPECT_LE(std::stod(cellText(row - 1, SeparationColumn)), std::stod(cellText(row, SeparationColumn)))
                << "row " << row;
        EXPECT_EQ(selectedRow(), 0);
        EXPECT_TRUE(isEnabled(IDC_COPY_TABLE));
        EXPECT_TRUE(isEnabled(IDC_SEARCH_NEARBY));
        // The details line of row 0, built here from the record's own values.
        const StarRecord& r = appState.catalog.records[appState.currentResults[0].record];
        // Both magnitudes are widened to double before they are subtracted, so that the expected
        // text is rounded from the same kind of difference. It has three decimals, the two motions
        // have one.
        EXPECT_EQ(controlText(IDC_DETAILS),
                  L"BT \u2212 VT   " + formatNumber(double(r.bt) - double(r.vt), 3, FormatMode::Display) +
                      L"     |     \u03BCRA*   " + formatNumber(r.pmRa, 1, FormatMode::Display) +
                      L"     \u03BCDec   " + formatNumber(r.pmDec, 1, FormatMode::Display) + L"   mas/yr");
        EXPECT_EQ(controlText(IDC_TITLE), L"Malvoran");
        EXPECT_EQ(controlText(IDC_FOOTER), L"Tycho-2  /  H\u00F8g et al. (2000)  /  CDS I/259");
        // The dialog opens with the focus on the checked mode button, not in one of the query
        // fields.
        EXPECT_EQ(focusedControlId(), IDC_MODE_REGION);
    }});
    // The step did not close the dialog, so the result is kLeftOpen. The tests that close it by
    // Escape or WM_CLOSE get 0 instead.
    EXPECT_EQ(result, kLeftOpen);
}

// The steps run in order on one dialog, each starting from the state the previous one left:
// identifier mode after the first, region mode with row 0 selected after the second.
TEST(MainDialog, ModeButtonsSwapTheFieldsAndSearchAtEachClick) {
    runDialog({
        [](HWND) {
            clickButton(IDC_MODE_IDENT);
            EXPECT_EQ(appState.searchMode, SearchMode::Identifier);
            EXPECT_TRUE(isChecked(IDC_MODE_IDENT));
            EXPECT_TRUE(isVisible(IDC_IDENT_LABEL));
            EXPECT_TRUE(isVisible(IDC_IDENT_EDIT));
            for (int id : {IDC_RA_LABEL, IDC_DEC_LABEL, IDC_RADIUS_LABEL, IDC_RA_EDIT, IDC_DEC_EDIT, IDC_RADIUS_EDIT})
                EXPECT_FALSE(isVisible(id)) << id;
            // Search was not pressed here. The single row comes from the mode click, which
            // searched for the identifier field's default text.
            EXPECT_EQ(rowCount(), 1);
            EXPECT_EQ(cellText(0, TycColumn), L"TYC 9502-209-1");
            EXPECT_EQ(controlText(IDC_STATUS), L"Matches   1   \u00B7   Catalog identifier");
        },
        [](HWND) {
            clickButton(IDC_MODE_REGION);
            EXPECT_EQ(appState.searchMode, SearchMode::SkyRegion);
            EXPECT_TRUE(isVisible(IDC_RA_EDIT));
            EXPECT_FALSE(isVisible(IDC_IDENT_EDIT));
            // Hiding the region fields must not lose their text: the click back searches with
            // these same three values and so finds the same 17 stars.
            EXPECT_EQ(controlText(IDC_RA_EDIT), L"56.75");
            EXPECT_EQ(controlText(IDC_DEC_EDIT), L"24.12");
            EXPECT_EQ(controlText(IDC_RADIUS_EDIT), L"0.35");
            EXPECT_EQ(rowCount(), 17);
            EXPECT_EQ(controlText(IDC_STATUS), kRegionCountLine17);
        },
        [](HWND) {
            // A click on the active mode searches again: the selection returns to row 0.
            LVITEMW item{};
            // LVM_SETITEMSTATE changes only the bits named in stateMask, so both the state and the
            // mask carry the selected and focused flags.
            item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(appState.resultsTable, LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&item));
            // Shows that the selection really left row 0; without this, the check after the click
            // would pass even if the click did nothing.
            ASSERT_EQ(selectedRow(), 5);
            clickButton(IDC_MODE_REGION);
            EXPECT_EQ(selectedRow(), 0);
            EXPECT_EQ(rowCount(), 17);
        },
    });
}

// Results on screen must match the fields that produced them, so any change of text clears the
// rows, the details and the buttons that depend on them before a new search is made.
TEST(MainDialog, AnEditWithdrawsTheResultsUntilTheNextSearch) {
    runDialog({[](HWND) {
        setFieldText(IDC_RADIUS_EDIT, L"0.355");
        expectNoResults();
        EXPECT_EQ(controlText(IDC_STATUS), kEditedStatus);
        clickButton(IDC_SEARCH);
        // The count and status equal those at the start, so only the checks between the edit and
        // this search prove that the old results were gone in the meantime.
        EXPECT_EQ(rowCount(), 17);
        EXPECT_EQ(controlText(IDC_STATUS), kRegionCountLine17);

        // A hidden field counts too.
        setFieldText(IDC_IDENT_EDIT, L"HIP 1007");
        expectNoResults();
        EXPECT_EQ(controlText(IDC_STATUS), kEditedStatus);
    }});
}

TEST(MainDialog, EnterInAFieldSearchesAndEscapeClosesWithZero) {
    INT_PTR result = runDialog({
        [](HWND dialog) {
            clickButton(IDC_MODE_IDENT);
            // Lower case and surrounding spaces are accepted. The mode click already found one
            // star, but this edit withdraws it, so the row seen in the next step must come from
            // Enter.
            setFieldText(IDC_IDENT_EDIT, L"  tyc 9502-209-1 ");
            SetFocus(GetDlgItem(dialog, IDC_IDENT_EDIT));
            // The key is posted, not sent: Enter and Escape are turned into commands by the
            // dialog's message loop, which gets its turn between steps. The outcome is therefore
            // checked in the following step.
            postKey(dialog, VK_RETURN);
        },
        [](HWND dialog) {
            EXPECT_EQ(rowCount(), 1);
            EXPECT_EQ(controlText(IDC_STATUS), L"Matches   1   \u00B7   Catalog identifier");
            postKey(dialog, VK_ESCAPE);
        },
        [](HWND) { ADD_FAILURE() << "Escape did not close the dialog"; },
    });
    EXPECT_EQ(result, 0);
}

TEST(MainDialog, TheCloseBoxEndsTheDialogWithZero) {
    // The second step is reached only if the dialog outlives WM_CLOSE, so running it at all is the
    // failure.
    INT_PTR result = runDialog({[](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); },
                                [](HWND) { ADD_FAILURE() << "WM_CLOSE did not close the dialog"; }});
    EXPECT_EQ(result, 0);
}

TEST(MainDialog, IdentifierSearches) {
    runDialog({[](HWND) {
        searchIdentifier(L"TYC 9502-209-1");
        ASSERT_EQ(rowCount(), 1);
        // The last cell is a dash because an identifier search has no center to measure a
        // separation from. The two magnitudes before it give the details line its difference:
        // 7.283 - 7.213 = 0.070.
        const wchar_t* row0[] = {L"TYC 9502-209-1", L"1007", L"3.14142", L"-88.36287", L"7.283", L"7.213", L"\u2014"};
        for (int column = 0; column < 7; ++column) EXPECT_EQ(cellText(0, column), row0[column]) << column;
        EXPECT_EQ(selectedRow(), 0);
        EXPECT_TRUE(isEnabled(IDC_COPY_TABLE));
        EXPECT_EQ(controlText(IDC_DETAILS), L"BT \u2212 VT   0.070     |     \u03BCRA*   14.3     \u03BCDec   2.0   mas/yr");
        EXPECT_EQ(controlText(IDC_STATUS), L"Matches   1   \u00B7   Catalog identifier");

        searchIdentifier(L"HIP 103542");
        // One HIP number can cover several Tycho entries. All three components are listed, in the
        // order of their last number.
        ASSERT_EQ(rowCount(), 3);
        EXPECT_EQ(cellText(0, TycColumn), L"TYC 9325-1020-1");
        EXPECT_EQ(cellText(1, TycColumn), L"TYC 9325-1020-2");
        EXPECT_EQ(cellText(2, TycColumn), L"TYC 9325-1020-3");
        EXPECT_EQ(controlText(IDC_STATUS), L"Matches   3   \u00B7   Catalog identifier");

        searchIdentifier(L"TYC 1-1-1");
        // This identifier is well formed but not in the catalog, so the outcome is "no entries".
        // The next search lacks its third number and is rejected as input, with a hint on the
        // format instead.
        expectNoResults();
        EXPECT_EQ(controlText(IDC_STATUS), L"No catalog entries match this search.");

        searchIdentifier(L"TYC 9502-209");
        expectNoResults();
        EXPECT_EQ(controlText(IDC_STATUS), L"Use TYC 9502-209-1 or HIP 1007.");
        EXPECT_EQ(focusedControlId(), IDC_IDENT_EDIT);
        // The whole rejected text is selected, positions 0 to 12 for the twelve characters of "TYC
        // 9502-209", so that typing replaces it. The text itself stays as entered.
        EXPECT_EQ(editSelection(IDC_IDENT_EDIT), std::make_pair(0, 12));
        EXPECT_EQ(controlText(IDC_IDENT_EDIT), L"TYC 9502-209");
    }});
}

// One set of texts for the three region fields and the reaction expected from pressing Search.
struct RegionInputCase {
    const wchar_t* ra;
    const wchar_t* dec;
    const wchar_t* radius;
    int field;  // the field reported, 0 when the search runs
    // Null when the search runs, because the status then depends on how many stars are found.
    const wchar_t* message;
};

TEST(MainDialog, RegionFieldsAreCheckedInOrderAndTheFirstFailureIsReported) {
    // The first two cases also carry a radius of 9, above the limit of 5, yet only the earlier
    // field is reported. "1e1" would be 10, well in range, but exponents are refused. In the comma
    // case the radius is the field reported, so "56,75" and "24,12" were accepted as decimals and
    // 5,5 failed only by its size. The case with 360, -90 and 0.01 shows that these limits are
    // themselves allowed.
    static const RegionInputCase cases[] = {
        {L"400", L"24.12", L"9", IDC_RA_EDIT, L"RA must be between 0\u00B0 and 360\u00B0."},
        {L"56.75", L"-90.5", L"9", IDC_DEC_EDIT, L"Declination must be between \u221290\u00B0 and +90\u00B0."},
        {L"56.75", L"24.12", L"0.009", IDC_RADIUS_EDIT, L"Choose a radius from 0.01\u00B0 to 5\u00B0."},
        {L"", L"24.12", L"0.35", IDC_RA_EDIT, L"RA must be between 0\u00B0 and 360\u00B0."},
        {L"56.75", L"1e1", L"0.35", IDC_DEC_EDIT, L"Declination must be between \u221290\u00B0 and +90\u00B0."},
        {L"56,75", L"24,12", L"5,5", IDC_RADIUS_EDIT, L"Choose a radius from 0.01\u00B0 to 5\u00B0."},
        {L"360", L"-90", L"0.01", 0, nullptr},
        {L" 56,75 ", L"+24.12", L"0.35", 0, nullptr},
    };
    runDialog({[](HWND) {
        // All cases share one dialog, so each sets all three fields and nothing is left over from
        // the case before.
        for (const RegionInputCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "RA '" << c.ra << "', Dec '" << c.dec << "', radius '" << c.radius << "'");
            setFieldText(IDC_RA_EDIT, c.ra);
            setFieldText(IDC_DEC_EDIT, c.dec);
            setFieldText(IDC_RADIUS_EDIT, c.radius);
            // The focus starts on the Search button, so finding it on a field afterwards proves
            // that the check moved it there. When the search runs, it must stay on the button.
            SetFocus(GetDlgItem(appState.dialog, IDC_SEARCH));
            clickButton(IDC_SEARCH);
            if (c.field == 0) {
                EXPECT_NE(controlText(IDC_STATUS), kEditedStatus);
                // rfind with position 0 can match only at the very start, which makes this a
                // prefix test. The expected prefix follows from whether any rows were found.
                EXPECT_EQ(controlText(IDC_STATUS).rfind(rowCount() ? L"Matches   " : L"No catalog", 0), 0u);
                EXPECT_EQ(focusedControlId(), IDC_SEARCH);
                continue;
            }
            expectNoResults();
            EXPECT_EQ(controlText(IDC_STATUS), c.message);
            EXPECT_EQ(focusedControlId(), c.field);
            // The length is taken from the field, so the selection must cover whatever was
            // entered: 0 to 3 for "400", and 0 to 0 for the empty RA.
            const int length = static_cast<int>(controlText(c.field).size());
            EXPECT_EQ(editSelection(c.field), std::make_pair(0, length));
        }
        // The default search again, from the bounds case's field texts back to the defaults.
        setFieldText(IDC_RA_EDIT, L"56.75");
        setFieldText(IDC_DEC_EDIT, L"24.12");
        setFieldText(IDC_RADIUS_EDIT, L"0.35");
        clickButton(IDC_SEARCH);
        EXPECT_EQ(controlText(IDC_STATUS), kRegionCountLine17);
    }});
}

TEST(MainDialog, IdentifierModeIgnoresTheRegionFields) {
    runDialog({[](HWND) {
        // In region mode this text would stop the search with the RA message. Here it must neither
        // block the identifier search nor draw the focus.
        setFieldText(IDC_RA_EDIT, L"nonsense");
        searchIdentifier(L"HIP 1007");
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(controlText(IDC_STATUS), L"Matches   1   \u00B7   Catalog identifier");
    }});
}

struct DetailsCase {
    const wchar_t* identifier;
    // Null when only the proper motions of the star are checked.
    const wchar_t* details;
};

TEST(MainDialog, DetailsLineForNamedStars) {
    // The two halves of the line are independent: the first star lacks the magnitude difference
    // but has motions, the second is the reverse. A difference of 0.000, as for the third, is a
    // real value and must not turn into the dash that marks a missing one.
    static const DetailsCase cases[] = {
        {L"TYC 9372-1058-1", L"BT \u2212 VT   \u2014     |     \u03BCRA*   14.6     \u03BCDec   19.0   mas/yr"},
        {L"TYC 9494-1278-1", L"BT \u2212 VT   1.497     |     \u03BCRA*   \u2014     \u03BCDec   \u2014   mas/yr"},
        {L"TYC 1-8-1", L"BT \u2212 VT   0.000     |     \u03BCRA*   -16.3     \u03BCDec   -9.0   mas/yr"},
        {L"TYC 290-1109-1", nullptr},
    };
    runDialog({[](HWND) {
        for (const DetailsCase& c : cases) {
            searchIdentifier(c.identifier);
            ASSERT_EQ(rowCount(), 1) << c.identifier;
            const std::wstring details = controlText(IDC_DETAILS);
            if (c.details != nullptr) {
                EXPECT_EQ(details, c.details) << c.identifier;
            } else {
                // Only the motions are named for this star: the ASCII hyphen-minus, not U+2212.
                EXPECT_EQ(details.substr(details.find(L"\u03BCRA*")),
                          L"\u03BCRA*   -21.9     \u03BCDec   -21.0   mas/yr");
            }
        }
        // Deselecting the row empties the line and disables "Search nearby".
        LVITEMW item{};
        // The state is zero while the mask names the selected flag, which clears the selection and
        // leaves the other state bits alone.
        item.stateMask = LVIS_SELECTED;
        SendMessageW(appState.resultsTable, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(controlText(IDC_DETAILS), L"");
        EXPECT_FALSE(isEnabled(IDC_SEARCH_NEARBY));
        // Copying needs rows, while "Search nearby" needs a selected one, so losing the selection
        // disables only the latter.
        EXPECT_TRUE(isEnabled(IDC_COPY_TABLE));
    }});
}

// The requests are built by hand and given straight to the dialog procedure, which allows
// capacities, columns and senders that the table itself would not produce on demand.
TEST(MainDialog, CellRequestsAreTruncatedAndOnlyTheTableIsAnswered) {
    runDialog({[](HWND dialog) {
        searchIdentifier(L"TYC 9502-209-1");
        wchar_t buffer[8];
        auto request = [&](HWND from, UINT mask, int column, int capacity) {
            // The buffer is filled with '#' first, so that every character the handler did not
            // write can still be recognised.
            std::fill(std::begin(buffer), std::end(buffer), L'#');
            NMLVDISPINFOW info{};
            info.hdr.hwndFrom = from;
            info.hdr.idFrom = IDC_RESULTS;
            info.hdr.code = LVN_GETDISPINFOW;
            info.item.mask = mask;
            info.item.iItem = 0;
            info.item.iSubItem = column;
            info.item.pszText = buffer;
            info.item.cchTextMax = capacity;
            // The handler returns FALSE whether or not it filled in the text, so only the buffer
            // tells the cases apart.
            EXPECT_EQ(mainDialogProc(dialog, WM_NOTIFY, IDC_RESULTS, reinterpret_cast<LPARAM>(&info)), FALSE);
            // The explicit length keeps the terminator and what follows it in the comparison; the
            // expected strings are built the same way.
            return std::wstring(buffer, 8);
        };
        // The capacity counts the terminator: with 5, four characters "TYC " and a null are
        // written, and the last three '#' stay.
        EXPECT_EQ(request(appState.resultsTable, LVIF_TEXT, TycColumn, 5), std::wstring(L"TYC \0###", 8));
        EXPECT_EQ(request(appState.resultsTable, LVIF_TEXT, SeparationColumn, 8), std::wstring(L"\u2014\0######", 8));
        // There is no column 9, and the answer is an empty string rather than an untouched buffer.
        EXPECT_EQ(request(appState.resultsTable, LVIF_TEXT, 9, 8), std::wstring(L"\0#######", 8));
        EXPECT_EQ(request(appState.resultsTable, LVIF_STATE, TycColumn, 8), std::wstring(8, L'#'));
        // With capacity 0 there is no room even for the terminator, so nothing may be written.
        EXPECT_EQ(request(appState.resultsTable, LVIF_TEXT, TycColumn, 0), std::wstring(8, L'#'));
        // idFrom still says IDC_RESULTS here, so the sender must be recognised by its window
        // handle, not by the id.
        EXPECT_EQ(request(GetDlgItem(dialog, IDC_STATUS), LVIF_TEXT, TycColumn, 8), std::wstring(8, L'#'));
    }});
}

TEST(MainDialog, CommandsAnswerAsTheirRowSays) {
    runDialog({[](HWND dialog) {
        // An unlisted command with code 0 is taken and does nothing; other codes are declined.
        const std::wstring status = controlText(IDC_STATUS);
        EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(999, 0), 0), TRUE);
        // MAKEWPARAM puts the control id in the low word and the notification code in the high
        // word. The pair decides: a query field with the wrong code is declined, and so is
        // EN_CHANGE from a control that is not a query field.
        EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_RA_EDIT, EN_SETFOCUS), 0), FALSE);
        EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_STATUS, EN_CHANGE), 0), FALSE);
        EXPECT_EQ(controlText(IDC_STATUS), status);
        EXPECT_EQ(rowCount(), 17);
        // The field's text has not changed. The notification alone withdraws the results, without
        // any comparison of old and new text.
        EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_DEC_EDIT, EN_CHANGE), 0), TRUE);
        EXPECT_EQ(controlText(IDC_STATUS), kEditedStatus);
    }});
}

TEST(ResultsTable, ColumnWidthsFollowTheClientWidth) {
    // The widths add up to 739, which fits in the 743 pixels left of 760 once 17 are set aside for
    // the vertical scroll bar.
    const std::array<int, 7> wide = {151, 81, 133, 133, 73, 73, 95};
    EXPECT_EQ(columnWidthsPx(760, 17), wide);
    const std::array<int, 7> narrow = {57, 30, 50, 50, 27, 27, 36};
    // Up to a client width of 299 the widths stay at one minimum, so the columns do not shrink to
    // nothing even when the client width is 0.
    for (int client : {0, 100, 298, 299}) EXPECT_EQ(columnWidthsPx(client, 17), narrow) << client;

    runDialog({[](HWND) {
        // Measured without rows, as at initialisation, so that no scroll bar takes its room.
        setFieldText(IDC_RADIUS_EDIT, L"0.36");
        ASSERT_EQ(rowCount(), 0);
        RECT client{};
        GetClientRect(appState.resultsTable, &client);
        // A client rectangle starts at 0, so its right edge is the width.
        const std::array<int, 7> expected = columnWidthsPx(client.right, GetSystemMetrics(SM_CXVSCROLL));
        for (int column = 0; column < 7; ++column)
            EXPECT_EQ(SendMessageW(appState.resultsTable, LVM_GETCOLUMNWIDTH, column, 0), expected[column]) << column;
        LVCOLUMNW format{};
        format.mask = LVCF_FMT;
        for (int column = 0; column < 7; ++column) {
            SendMessageW(appState.resultsTable, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&format));
            // The mask isolates the alignment, since fmt can carry other flags as well.
            EXPECT_EQ(format.fmt & LVCFMT_JUSTIFYMASK, column == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT) << column;
        }
        // Compared as a whole, so an additional extended style fails the test just as a missing
        // one does.
        EXPECT_EQ(SendMessageW(appState.resultsTable, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
                  LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
        EXPECT_EQ(SendMessageW(appState.resultsTable, LVM_GETBKCOLOR, 0, 0), RGB(255, 252, 244));
        EXPECT_EQ(SendMessageW(appState.resultsTable, LVM_GETTEXTCOLOR, 0, 0), RGB(44, 80, 76));
    }});
}

TEST(MainDialog, FontHeightsScaleInSinglePrecisionAndTruncate) {
    struct Case {
        UINT dpi;
        int title, status;
    };
    // Rounding would give -33 and -18 at 120 DPI; only there and at odd scales does it differ.
    for (const Case& c : {Case{96, -26, -14}, Case{120, -32, -17}, Case{144, -39, -21}, Case{192, -52, -28},
                          Case{168, -45, -24}}) {
        EXPECT_EQ(dialogFontHeightPx(c.dpi, kTitleFontHeight96), c.title) << c.dpi;
        EXPECT_EQ(dialogFontHeightPx(c.dpi, kStatusFontHeight96), c.status) << c.dpi;
    }
}

TEST(MainDialog, TheProgramIconIsTheWindowsBigIcon) {
    runDialog({[](HWND dialog) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0));
        ASSERT_NE(icon, nullptr);
        // LoadIconW returns the same shared handle for a resource that is already loaded, so
        // comparing handles is enough to identify the icon.
        EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP)));
    }});
}

TEST(MainDialog, ANewSearchScrollsBackToRowZero) {
    runDialog({[](HWND) {
        setFieldText(IDC_RADIUS_EDIT, L"5");
        clickButton(IDC_SEARCH);
        const int rows = rowCount();
        // There must be far more rows than fit in the view, or the table could not be scrolled
        // away from the top.
        ASSERT_GT(rows, 1000);
        SendMessageW(appState.resultsTable, LVM_ENSUREVISIBLE, rows - 1, FALSE);
        ASSERT_GT(SendMessageW(appState.resultsTable, LVM_GETTOPINDEX, 0, 0), 0);
        clickButton(IDC_SEARCH);  // the same search, so the same number of rows
        // With the row count unchanged, a shorter list cannot be the reason for the return to the
        // top.
        ASSERT_EQ(rowCount(), rows);
        EXPECT_EQ(SendMessageW(appState.resultsTable, LVM_GETTOPINDEX, 0, 0), 0);
        EXPECT_EQ(selectedRow(), 0);
    }});
}

TEST(MainDialog, FontsAndStaticColours) {
    runDialog({[](HWND dialog) {
        // At 96 DPI the heights are the 96-DPI ones: -26 and -14 pixels.
        ASSERT_EQ(GetDpiForWindow(dialog), 96u);
        struct FontCase {
            int id;
            LONG height;
            LONG weight;
            const wchar_t* face;
        };
        for (const FontCase& c : {FontCase{IDC_TITLE, -26, FW_BOLD, L"Georgia"},
                                  FontCase{IDC_STATUS, -14, FW_SEMIBOLD, L"Segoe UI"}}) {
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, c.id), WM_GETFONT, 0, 0));
            LOGFONTW logical{};
            ASSERT_EQ(GetObjectW(font, sizeof logical, &logical), static_cast<int>(sizeof logical)) << c.id;
            EXPECT_EQ(logical.lfHeight, c.height) << c.id;
            EXPECT_EQ(logical.lfWeight, c.weight) << c.id;
            EXPECT_EQ(logical.lfQuality, CLEARTYPE_QUALITY) << c.id;
            EXPECT_EQ(logical.lfCharSet, DEFAULT_CHARSET) << c.id;
            EXPECT_STREQ(logical.lfFaceName, c.face) << c.id;
        }

        // A memory DC takes the place of the one a control would pass, so the colours set by the
        // handler can be read back.
        HDC dc = CreateCompatibleDC(nullptr);
        for (int id : {IDC_TITLE, IDC_STATUS, IDC_SUBTITLE, IDC_DETAILS, IDC_FOOTER, IDC_RA_LABEL, IDC_MODE_REGION}) {
            // Both settings start at values the handler is not expected to choose, so a control it
            // skipped would show up.
            SetTextColor(dc, RGB(1, 2, 3));
            SetBkMode(dc, OPAQUE);
            // For the WM_CTLCOLOR messages a dialog procedure returns the brush itself instead of
            // TRUE.
            const INT_PTR brush = mainDialogProc(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            EXPECT_EQ(brush, reinterpret_cast<INT_PTR>(appState.backgroundBrush)) << id;
            EXPECT_EQ(GetBkMode(dc), TRANSPARENT) << id;
            const bool heading = id == IDC_TITLE || id == IDC_STATUS;
            EXPECT_EQ(GetTextColor(dc), heading ? RGB(95, 48, 68) : RGB(44, 80, 76)) << id;
        }
        DeleteDC(dc);
        LOGBRUSH logicalBrush{};
        ASSERT_EQ(GetObjectW(appState.backgroundBrush, sizeof logicalBrush, &logicalBrush), static_cast<int>(sizeof logicalBrush));
        EXPECT_EQ(logicalBrush.lbStyle, static_cast<UINT>(BS_SOLID));
        EXPECT_EQ(logicalBrush.lbColor, RGB(245, 240, 226));
        // The dialog and its static controls share one brush, so the transparent text sits on an
        // unbroken background.
        EXPECT_EQ(mainDialogProc(dialog, WM_CTLCOLORDLG, 0, reinterpret_cast<LPARAM>(dialog)),
                  reinterpret_cast<INT_PTR>(appState.backgroundBrush));
    }});
}
