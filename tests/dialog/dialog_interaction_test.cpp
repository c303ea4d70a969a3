// "Search nearby", "Copy table", the settings change and the language decision on the real
// dialog over the sample sky, in English with a full stop (the C locale).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/copy_table.h"
#include "app/interface_texts.h"
#include "app/main_dialog.h"
#include "app/resource.h"
#include "app/search_nearby.h"
#include "present/export_table.h"
#include "present/value_format.h"
#include "tests/dialog/dialog_driver.h"

namespace {

// The status texts are written out here and not taken from the program's own text table, so a
// changed wording fails the tests that compare with them.
const std::wstring kCopied = L"Copied all result rows as a tab-separated table.";
const std::wstring kClipboardFailed = L"The clipboard is unavailable. Try again.";
const std::wstring kNearbyCountLine = L"Matches   13   \u00B7   Nearest to center first";
// BT − VT is the difference of the two magnitudes in the row: 7.283 − 7.213 = 0.070. The minus
// sign is U+2212, not a hyphen, and the Greek letter is U+03BC.
const std::wstring kRecord0Details = L"BT \u2212 VT   0.070     |     \u03BCRA*   14.3     \u03BCDec   2.0   mas/yr";
// Nine fields separated by eight tabs. The two tabs after 7.213 enclose the separation, which is
// empty because an identifier search has no center to measure from.
const std::wstring kRecord0Line = L"TYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t\t14.3\t2.0\r\n";
const std::wstring kHeader = kExportHeaderLine;

// The mode is clicked only when it has to change. Writing the field does not search by itself, so
// the rows belong to the text only after the final click.
void searchIdentifier(const std::wstring& text) {
    if (appState.searchMode != SearchMode::Identifier) clickButton(IDC_MODE_IDENT);
    setFieldText(IDC_IDENT_EDIT, text);
    clickButton(IDC_SEARCH);
}

// Splits at CRLF and drops the line ends. A CRLF at the very end adds no empty line, so
// "a\r\nb\r\n" gives two entries, while an empty line in the middle is kept. Empty text gives no
// entries.
std::vector<std::wstring> lines(const std::wstring& text) {
    std::vector<std::wstring> result;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos) end = text.size();
        result.push_back(text.substr(at, end - at));
        // When no line end was found, this moves past the end of the text, which ends the loop.
        at = end + 2;
    }
    return result;
}

// The clipboard calls, counted, each able to fail on request.
enum class Step { None, Allocate, Lock, Open, Empty, Hand };
// What the counted calls below saw since the last CountedClipboard was made. A block that was
// allocated must end up either freed or owned by the clipboard, and each successful open needs one
// close.
struct ClipboardLog {
    Step failing = Step::None;
    int allocated = 0;  // blocks really allocated
    int freed = 0;
    int opened = 0;  // successful opens
    int closed = 0;
    SIZE_T allocatedBytes = 0;
};
// Global because the counted functions keep the signatures of the Windows calls, which leave no
// room to pass a log along.
ClipboardLog clipboardLog;

// A refused or failed allocation is not counted, so a test can compare allocated with freed
// directly.
HGLOBAL WINAPI countedAlloc(UINT flags, SIZE_T bytes) {
    if (clipboardLog.failing == Step::Allocate) return nullptr;
    HGLOBAL block = GlobalAlloc(flags, bytes);
    // The comma operator puts both updates under the one condition. The size kept is that of the
    // latest block.
    if (block != nullptr) ++clipboardLog.allocated, clipboardLog.allocatedBytes = bytes;
    return block;
}
// Fails only the lock: the block already exists by then, so the code under test still has to free
// it.
LPVOID WINAPI countedLock(HGLOBAL block) {
    return clipboardLog.failing == Step::Lock ? nullptr : GlobalLock(block);
}
// Counts the call whatever GlobalFree answers, so freeing a block twice would show as one too
// many.
HGLOBAL WINAPI countedFree(HGLOBAL block) {
    ++clipboardLog.freed;
    return GlobalFree(block);
}
// The requested failure never reaches the real clipboard, so nothing is open afterwards and no
// close is due. Only an open that succeeded is counted.
BOOL WINAPI countedOpen(HWND owner) {
    if (clipboardLog.failing == Step::Open) return FALSE;
    const BOOL opened = OpenClipboard(owner);
    if (opened) ++clipboardLog.opened;
    return opened;
}
// On the requested failure the real clipboard is left alone, so its earlier content must still be
// there afterwards.
BOOL WINAPI countedEmpty() { return clipboardLog.failing == Step::Empty ? FALSE : EmptyClipboard(); }
// After a successful SetClipboardData the system owns the block and the program must not free it.
// The null answer here leaves the block with the caller, which then has to free it itself.
HANDLE WINAPI countedHand(UINT format, HANDLE block) {
    return clipboardLog.failing == Step::Hand ? nullptr : SetClipboardData(format, block);
}
// Counts each call, so a close without a matching open would make closed larger than opened.
BOOL WINAPI countedClose() {
    ++clipboardLog.closed;
    return CloseClipboard();
}

// Routes "Copy table" through the counted calls for one test.
struct CountedClipboard {
    // Starts a fresh log: only the failing step is given, the counters take their zero defaults.
    // Only one such object should live at a time, since they would share the log and the call
    // table.
    explicit CountedClipboard(Step failing) {
        clipboardLog = ClipboardLog{failing};
        clipboardCalls.globalAlloc = countedAlloc;
        clipboardCalls.globalLock = countedLock;
        clipboardCalls.globalFree = countedFree;
        clipboardCalls.openClipboard = countedOpen;
        clipboardCalls.emptyClipboard = countedEmpty;
        clipboardCalls.setClipboardData = countedHand;
        clipboardCalls.closeClipboard = countedClose;
    }
    // Puts the default calls back even when a failed assertion leaves the test early. The log is
    // not cleared, so the counts can still be read after the object is gone.
    ~CountedClipboard() { clipboardCalls = ClipboardCalls{}; }
};

}  // namespace

TEST(SearchNearby, AroundTheStarFoundByIdentifier) {
    runDialog({[](HWND) {
        // A radius other than the one "Search nearby" sets, so that the check further down proves
        // the field was really rewritten.
        setFieldText(IDC_RADIUS_EDIT, L"5");
        searchIdentifier(L"TYC 9502-209-1");
        ASSERT_EQ(rowCount(), 1);
        ASSERT_TRUE(isEnabled(IDC_SEARCH_NEARBY));
        clickButton(IDC_SEARCH_NEARBY);

        // The star's position is written with all eight decimals, so the new search is centered on
        // the star and not on a rounded point beside it.
        EXPECT_EQ(controlText(IDC_RA_EDIT), L"3.14142312");
        EXPECT_EQ(controlText(IDC_DEC_EDIT), L"-88.36287286");
        EXPECT_EQ(controlText(IDC_RADIUS_EDIT), L"0.25");  // the earlier 5 is replaced
        EXPECT_EQ(controlText(IDC_IDENT_EDIT), L"TYC 9502-209-1");
        EXPECT_EQ(appState.searchMode, SearchMode::SkyRegion);
        EXPECT_TRUE(isChecked(IDC_MODE_REGION));
        EXPECT_FALSE(isChecked(IDC_MODE_IDENT));
        EXPECT_TRUE(isVisible(IDC_RA_EDIT));
        EXPECT_FALSE(isVisible(IDC_IDENT_EDIT));

        ASSERT_EQ(rowCount(), 13);
        // The star at the center finds itself, at separation 0, and so comes first. Separations
        // are in arcminutes: the radius of 0.25° is 15′, and the second row at 4.802′ lies inside
        // it.
        EXPECT_EQ(cellText(0, TycColumn), L"TYC 9502-209-1");
        EXPECT_EQ(cellText(0, SeparationColumn), L"0.000");
        EXPECT_EQ(cellText(1, TycColumn), L"TYC 9502-246-1");
        EXPECT_EQ(cellText(1, SeparationColumn), L"4.802");
        EXPECT_EQ(selectedRow(), 0);
        // The count line of the new search, not the request to press Search left by the writes.
        EXPECT_EQ(controlText(IDC_STATUS), kNearbyCountLine);
        EXPECT_EQ(controlText(IDC_DETAILS), kRecord0Details);
        EXPECT_TRUE(isEnabled(IDC_COPY_TABLE));
        EXPECT_TRUE(isEnabled(IDC_SEARCH_NEARBY));
    }});
}

// Here the rows come from the search the dialog makes on opening, so the star has to be taken from
// the selected row and not from the first one.
TEST(SearchNearby, RecentresOnTheSelectedRowOfAConeSearch) {
    runDialog({[](HWND) {
        ASSERT_EQ(rowCount(), 17);
        LVITEMW item{};
        // state and stateMask both hold the two bits, which sets them; bits outside the mask keep
        // their value. The row number goes in the message's WPARAM.
        item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(appState.resultsTable, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&item));
        // Read before the click: the new search replaces currentResults, and index 3 would then
        // mean another star.
        const StarRecord star = readRecord(appState.catalog.records + appState.currentResults[3].record);
        const std::wstring tyc = formatTyc(star);
        clickButton(IDC_SEARCH_NEARBY);
        // Positions are stored as whole numbers of 1e-8 degrees, so 314142312 stands for
        // 3.14142312. The field must show the same text that the export format gives.
        EXPECT_EQ(controlText(IDC_RA_EDIT), formatNumber(double(star.raE8) * 1e-8, 8, FormatMode::Export));
        EXPECT_EQ(controlText(IDC_DEC_EDIT), formatNumber(double(star.decE8) * 1e-8, 8, FormatMode::Export));
        EXPECT_EQ(controlText(IDC_RADIUS_EDIT), L"0.25");
        ASSERT_GE(rowCount(), 1);
        EXPECT_EQ(cellText(0, TycColumn), tyc);
        EXPECT_EQ(cellText(0, SeparationColumn), L"0.000");
        // rfind with position 0 tests whether the text starts with the prefix. The number of
        // neighbors is left open, as it depends on the star in row 3.
        EXPECT_EQ(controlText(IDC_STATUS).rfind(L"Matches   ", 0), 0u);
    }});
}

TEST(SearchNearby, DoesNothingWithoutASelection) {
    runDialog({[](HWND dialog) {
        searchIdentifier(L"HIP 1007");
        LVITEMW item{};
        // state stays 0 while the mask names the selected bit, which clears the selection of row
        // 0.
        item.stateMask = LVIS_SELECTED;
        SendMessageW(appState.resultsTable, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        ASSERT_FALSE(isEnabled(IDC_SEARCH_NEARBY));
        const std::wstring status = controlText(IDC_STATUS);
        clickButton(IDC_SEARCH_NEARBY);  // disabled: the click never arrives
        // Handing the command to the dialog procedure gets past the disabled button, and the
        // direct call below gets past the procedure too, so searchNearby itself must check for a
        // selection. TRUE means the command counts as handled.
        EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_SEARCH_NEARBY, 0), 0), TRUE);
        searchNearby();
        EXPECT_EQ(appState.searchMode, SearchMode::Identifier);
        // The center and radius the dialog opened with: a search that ran by mistake would have
        // overwritten them.
        EXPECT_EQ(controlText(IDC_RA_EDIT), L"56.75");
        EXPECT_EQ(controlText(IDC_RADIUS_EDIT), L"0.35");
        EXPECT_EQ(controlText(IDC_STATUS), status);
        EXPECT_EQ(rowCount(), 1);
    }});
}

TEST(CopyTable, OneIdentifierResultExactly) {
    runDialog({[](HWND) {
        searchIdentifier(L"TYC 9502-209-1");
        // Made after the search, just before the click. Step::None lets each call through to
        // Windows and only counts it.
        CountedClipboard counted(Step::None);
        clickButton(IDC_COPY_TABLE);
        EXPECT_EQ(controlText(IDC_STATUS), kCopied);
        const std::wstring text = clipboardText();
        EXPECT_EQ(text, kHeader + kRecord0Line);
        // The sizes add up: 99 + 67 = 166 characters, and with the closing null (166 + 1) × 2
        // bytes = 334 bytes for the block.
        EXPECT_EQ(kHeader.size(), 99u);
        EXPECT_EQ(kRecord0Line.size(), 67u);
        EXPECT_EQ(text.size(), 166u);
        EXPECT_EQ(clipboardLog.allocatedBytes, 334u);
        EXPECT_EQ(clipboardLog.allocated, 1);
        EXPECT_EQ(clipboardLog.freed, 0);  // the clipboard owns the block
        EXPECT_EQ(clipboardLog.opened, 1);
        EXPECT_EQ(clipboardLog.closed, 1);
        // Neither the results nor the selection change.
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(selectedRow(), 0);
        EXPECT_EQ(controlText(IDC_DETAILS), kRecord0Details);
    }});
}

TEST(CopyTable, AfterSearchNearbyAllThirteenRowsWithSeparations) {
    runDialog({[](HWND) {
        searchIdentifier(L"TYC 9502-209-1");
        clickButton(IDC_SEARCH_NEARBY);
        ASSERT_EQ(rowCount(), 13);
        // The selection plays no part: all rows are copied.
        LVITEMW item{};
        item.state = item.stateMask = LVIS_SELECTED;
        SendMessageW(appState.resultsTable, LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&item));
        clickButton(IDC_COPY_TABLE);
        EXPECT_EQ(controlText(IDC_STATUS), kCopied);
        const std::vector<std::wstring> copied = lines(clipboardText());
        // The header line and 13 rows.
        ASSERT_EQ(copied.size(), 14u);
        EXPECT_EQ(copied[0] + L"\r\n", kHeader);
        EXPECT_EQ(copied[1], L"TYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t0.000\t14.3\t2.0");
        // This star has no HIP number, so two tabs follow its name. The separation is filled in
        // now, because the rows come from a search around a center.
        EXPECT_EQ(copied[2], L"TYC 9502-246-1\t\t5.89144091\t-88.34930838\t13.651\t12.249\t4.802\t-1.4\t-8.9");
        // The clipboard holds exactly what the export function makes of the current rows, so the
        // rows not compared one by one above are covered too.
        EXPECT_EQ(clipboardText(), exportTableText(currentRows()));
    }});
}

TEST(CopyTable, EmptyFieldsOfAStarWithoutHipBtOrMotion) {
    runDialog({[](HWND) {
        searchIdentifier(L"TYC 9227-1028-1");
        ASSERT_EQ(rowCount(), 1);
        clickButton(IDC_COPY_TABLE);
        const std::vector<std::wstring> copied = lines(clipboardText());
        ASSERT_EQ(copied.size(), 2u);
        const std::wstring& line = copied[1];
        // The second tab comes straight after the first: the HIP field is empty, but its place is
        // kept.
        EXPECT_EQ(line.rfind(L"TYC 9227-1028-1\t\t", 0), 0u) << line;
        // The end of the line from the tab after the declination: empty BT, VT 11.796, then empty
        // separation and both empty motions. Missing values leave their tabs, so the columns stay
        // in line.
        const std::wstring tail = L"\t\t11.796\t\t\t";
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        // Nine columns always give eight tabs, however many fields are empty.
        EXPECT_EQ(std::count(line.begin(), line.end(), L'\t'), 8);
    }});
}

TEST(CopyTable, EveryFailingStepGivesTheMessageAndLeavesNothingHeld) {
    struct Case {
        Step failing;
        const char* name;
        int opened;  // opens that succeeded, each of which must be closed
    };
    // Static so that the lambda below can use it without capturing it. The order is that of the
    // copy: the block is allocated and locked before the clipboard is opened, which is why the
    // first three cases expect no successful open.
    static const Case cases[] = {
        {Step::Allocate, "allocation", 0}, {Step::Lock, "locking", 0}, {Step::Open, "opening", 0},
        {Step::Empty, "emptying", 1},      {Step::Hand, "hand-over", 1},
    };
    runDialog({[](HWND) {
        searchIdentifier(L"TYC 9502-209-1");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Known content and an empty status line before each case, so neither the message nor
            // the clipboard text can be left over from the case before.
            putClipboardText(L"before");
            setFieldText(IDC_STATUS, L"");
            {
                // The inner block ends the failure before the checks start, which read the
                // clipboard.
                CountedClipboard counted(c.failing);
                clickButton(IDC_COPY_TABLE);
            }
            EXPECT_EQ(controlText(IDC_STATUS), kClipboardFailed);
            // Only a failed allocation leaves no block. In the other four cases one was made, and
            // the next check wants it freed again, also when the clipboard refused to take it.
            EXPECT_EQ(clipboardLog.allocated, c.failing == Step::Allocate ? 0 : 1);
            EXPECT_EQ(clipboardLog.freed, clipboardLog.allocated);
            EXPECT_EQ(clipboardLog.opened, c.opened);
            EXPECT_EQ(clipboardLog.closed, clipboardLog.opened);
            // Closed again: another program can open it. The content goes only once emptied.
            EXPECT_EQ(clipboardText(), c.failing == Step::Hand ? L"<none>" : L"before");
            EXPECT_EQ(rowCount(), 1);
        }
        // The real calls again: the next click succeeds.
        clickButton(IDC_COPY_TABLE);
        EXPECT_EQ(controlText(IDC_STATUS), kCopied);
        EXPECT_EQ(clipboardText(), kHeader + kRecord0Line);
    }});
}

TEST(CopyTable, AClipboardHeldByAnotherProgramFailsUntilReleased) {
    runDialog({[](HWND) {
        searchIdentifier(L"TYC 9502-209-1");
        // malvoran-hold-clipboard, next to this executable, puts its text on the clipboard and
        // keeps it open until released.
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring helper = path;
        // Keeps the folder with its last separator and puts the helper's name after it, so the
        // test does not depend on the current directory.
        helper = helper.substr(0, helper.find_last_of(L"\\/") + 1) + L"malvoran-hold-clipboard.exe";
        // Both events exist before the helper starts. They are manual-reset and start unsignaled,
        // so a signal given before the other side waits is not lost.
        HANDLE held = CreateEventW(nullptr, TRUE, FALSE, L"MalvoranClipboardHeld");
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, L"MalvoranClipboardRelease");
        // The path is quoted because it may contain spaces. CreateProcessW may write into the
        // command line, so it gets the buffer of a string of its own.
        std::wstring commandLine = L"\"" + helper + L"\" \"held by another program\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(helper.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process))
            << "cannot start " << testing::PrintToString(helper);
        // Only after this signal is the clipboard known to be held. A click any earlier could
        // succeed and fail the test by chance.
        ASSERT_EQ(WaitForSingleObject(held, 20000), WAIT_OBJECT_0);

        clickButton(IDC_COPY_TABLE);
        EXPECT_EQ(controlText(IDC_STATUS), kClipboardFailed);

        SetEvent(release);
        // Waits for the helper to end, and not just for the release to be sent, so that the
        // clipboard is free again before it is read.
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
        // The failed copy must not have replaced the other program's text.
        EXPECT_EQ(clipboardText(), L"held by another program");
        clickButton(IDC_COPY_TABLE);
        EXPECT_EQ(controlText(IDC_STATUS), kCopied);
        EXPECT_EQ(clipboardText(), kHeader + kRecord0Line);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        CloseHandle(held);
        CloseHandle(release);
    }});
}

TEST(CopyTable, NothingHappensWithoutResults) {
    runDialog({[](HWND dialog) {
        // A well-formed identifier that no entry has, so the table is empty without an error in
        // the field.
        searchIdentifier(L"TYC 1-1-1");
        ASSERT_EQ(rowCount(), 0);
        ASSERT_FALSE(isEnabled(IDC_COPY_TABLE));
        putClipboardText(L"untouched");
        const std::wstring status = controlText(IDC_STATUS);
        CountedClipboard counted(Step::None);
        // Sent straight to the dialog procedure, since the disabled button would swallow a click.
        // The copy must stop before it allocates a block or opens the clipboard, and must leave
        // the status line alone.
        EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_COPY_TABLE, 0), 0), TRUE);
        EXPECT_EQ(controlText(IDC_STATUS), status);
        EXPECT_EQ(clipboardText(), L"untouched");
        EXPECT_EQ(clipboardLog.allocated, 0);
        EXPECT_EQ(clipboardLog.opened, 0);
    }});
}

TEST(SettingsChange, RelabelsAndSearchesAgain) {
    runDialog({[](HWND dialog) {
        // Stale state of every kind is replaced: an edit waiting for Search...
        setFieldText(IDC_RADIUS_EDIT, L"0.25");
        ASSERT_EQ(controlText(IDC_STATUS), L"Press Search to apply your changes.");
        EXPECT_EQ(mainDialogProc(dialog, WM_SETTINGCHANGE, 0, 0), TRUE);
        EXPECT_EQ(appState.uiLanguage, UiLanguage::English);
        EXPECT_EQ(controlText(IDC_SEARCH), L"Search");
        // Kept for the second half: the same fields searched again must give the same count line,
        // in place of the copy message.
        const std::wstring afterEdit = controlText(IDC_STATUS);
        EXPECT_EQ(afterEdit.rfind(L"Matches   ", 0), 0u) << testing::PrintToString(afterEdit);
        EXPECT_EQ(selectedRow(), 0);
        // ...and a clipboard message.
        clickButton(IDC_COPY_TABLE);
        ASSERT_EQ(controlText(IDC_STATUS), kCopied);
        // "intl" is the name Windows sends with a change of the regional settings. The call above
        // passes none, and both must lead to a new search.
        EXPECT_EQ(mainDialogProc(dialog, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl")), TRUE);
        EXPECT_EQ(controlText(IDC_STATUS), afterEdit);
    }});
}

TEST(SettingsChange, AnInvalidFieldGetsItsMessageAndTheFocus) {
    runDialog({[](HWND dialog) {
        setFieldText(IDC_DEC_EDIT, L"-91");
        // Puts the focus elsewhere first, so finding it in the declination field afterwards shows
        // that the dialog moved it.
        SetFocus(GetDlgItem(dialog, IDC_SEARCH));
        EXPECT_EQ(mainDialogProc(dialog, WM_SETTINGCHANGE, 0, 0), TRUE);
        EXPECT_EQ(controlText(IDC_STATUS), L"Declination must be between \u221290\u00B0 and +90\u00B0.");
        EXPECT_EQ(focusedControlId(), IDC_DEC_EDIT);
        // The whole text "-91" is selected, from 0 to 3, ready to be typed over. The rows of the
        // last good search go as well, and "Copy table" with them.
        EXPECT_EQ(editSelection(IDC_DEC_EDIT), std::make_pair(0, 3));
        EXPECT_EQ(rowCount(), 0);
        EXPECT_FALSE(isEnabled(IDC_COPY_TABLE));
    }});
}

TEST(SettingsChange, ALanguageChangeRelabelsEverythingButKeepsColumnWidths) {
    runDialog({[](HWND dialog) {
        // Taken before the change, to compare with the widths after the headers have been
        // rewritten.
        std::vector<LRESULT> widths;
        for (int column = 0; column < 7; ++column)
            widths.push_back(SendMessageW(appState.resultsTable, LVM_GETCOLUMNWIDTH, column, 0));
        setFieldText(IDC_IDENT_EDIT, L"HIP 1007");
        // Must be in force while the dialog handles the message, as that is when it asks for the
        // language. It is lifted right after, and the dialog stays Spanish until the next settings
        // change.
        pretendPreferredUiLanguage(L"es-MX");
        EXPECT_EQ(mainDialogProc(dialog, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl")), TRUE);
        pretendPreferredUiLanguage(nullptr);
        EXPECT_EQ(appState.uiLanguage, UiLanguage::Spanish);
        EXPECT_EQ(controlText(IDC_SUBTITLE), L"Cat\u00E1logo estelar Tycho-2");
        EXPECT_EQ(controlText(IDC_SEARCH), L"Buscar");
        EXPECT_EQ(controlText(IDC_SEARCH_NEARBY), L"Buscar alrededor");
        EXPECT_EQ(controlText(IDC_STATUS), L"Resultados   17   \u00B7   Por distancia al centro");
        wchar_t header[32] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = header;
        // The size counts the closing null. Column 6 is the last one, the distance from the center
        // in arcminutes.
        column.cchTextMax = 32;
        SendMessageW(appState.resultsTable, LVM_GETCOLUMNW, 6, reinterpret_cast<LPARAM>(&column));
        EXPECT_STREQ(header, L"Dist. (\u2032)");
        for (int c = 0; c < 7; ++c) EXPECT_EQ(SendMessageW(appState.resultsTable, LVM_GETCOLUMNWIDTH, c, 0), widths[c]) << c;
        // The texts nobody owns here stay as they are.
        EXPECT_EQ(controlText(IDC_TITLE), L"Malvoran");
        EXPECT_EQ(controlText(IDC_IDENT_EDIT), L"HIP 1007");

        EXPECT_EQ(mainDialogProc(dialog, WM_SETTINGCHANGE, 0, 0), TRUE);  // the real answer again
        EXPECT_EQ(appState.uiLanguage, UiLanguage::English);
        EXPECT_EQ(controlText(IDC_SEARCH), L"Search");
        EXPECT_EQ(controlText(IDC_STATUS), L"Matches   17   \u00B7   Nearest to center first");
    }});
}

// The decision on the names the platform converts, with a Spanish and an English default.
TEST(UiLanguageDecision, FirstPreferredNameWinsWhenItConverts) {
    // The low 10 bits of a language number name the language and the rest the regional form:
    // 0x0C0A & 0x3FF is 0x0A, Spanish, and 0x0409 & 0x3FF is 0x09, English.
    constexpr LANGID kSpanishSpain = 0x0C0A;
    constexpr LANGID kEnglishUs = 0x0409;
    struct Case {
        const wchar_t* firstName;  // null: no list at all
        LANGID defaultLanguage;
        UiLanguage expected;
    };
    static const Case cases[] = {
        {L"es-MX", kEnglishUs, UiLanguage::Spanish},
        {L"es-ES", kEnglishUs, UiLanguage::Spanish},
        {L"es", kEnglishUs, UiLanguage::Spanish},
        {L"ca-ES", kSpanishSpain, UiLanguage::English},
        {L"eu-ES", kSpanishSpain, UiLanguage::English},
        {L"en-GB", kSpanishSpain, UiLanguage::English},
        {nullptr, kSpanishSpain, UiLanguage::Spanish},
        {nullptr, 0x080A, UiLanguage::Spanish},  // Spanish as used in Mexico
        {nullptr, kEnglishUs, UiLanguage::English},
        {nullptr, 0x0403, UiLanguage::English},  // Catalan
        {L"no-such-language", kSpanishSpain, UiLanguage::Spanish},
        {L"no-such-language", kEnglishUs, UiLanguage::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.firstName ? c.firstName : L"(no list)") << ", default 0x" << std::hex
                                        << c.defaultLanguage);
        // The flag lets a name without a region, such as "es", convert too. A name the platform
        // does not know gives 0, and then the default language decides.
        const LCID lcid = c.firstName ? LocaleNameToLCID(c.firstName, LOCALE_ALLOW_NEUTRAL_NAMES) : 0;
        if (c.firstName && std::wstring(c.firstName) == L"no-such-language") {
            EXPECT_EQ(lcid, 0u);
        } else if (c.firstName) {
            EXPECT_NE(lcid, 0u);
        }
        // Catalan or Basque as first choice gives English even over a Spanish default: a name that
        // converts settles the matter alone.
        EXPECT_EQ(decideUiLanguage(c.defaultLanguage, c.firstName ? 1 : 0, lcid), c.expected);
    }
    // A list reported with no names leaves the default in charge, whatever else came back.
    EXPECT_EQ(decideUiLanguage(kSpanishSpain, 0, 0x0409), UiLanguage::Spanish);
    // The converted value is Spanish here but must be ignored, because the number of names is 0.
    EXPECT_EQ(decideUiLanguage(kEnglishUs, 0, 0x0C0A), UiLanguage::English);
    // Only the low 10 bits name the language: any Spanish sublanguage is Spanish.
    EXPECT_EQ(decideUiLanguage(kEnglishUs, 1, 0x0000540A), UiLanguage::Spanish);  // es-US
}

// Wine keeps the thread's interface language as it was (its SetThreadUILanguage changes
// nothing), so only the decision is checked here.
TEST(UiLanguageDetection, FollowsThePreferredList) {
    // No dialog is needed: detectUiLanguage puts its answer in appState. Spanish comes first so
    // that the English expected next is a real change.
    pretendPreferredUiLanguage(L"es");
    detectUiLanguage();
    EXPECT_EQ(appState.uiLanguage, UiLanguage::Spanish);
    pretendPreferredUiLanguage(L"ca-ES");
    detectUiLanguage();
    EXPECT_EQ(appState.uiLanguage, UiLanguage::English);
    // Also needed for the tests that follow, since the pretended list would otherwise stay in
    // force.
    pretendPreferredUiLanguage(nullptr);
    detectUiLanguage();
    EXPECT_EQ(appState.uiLanguage, UiLanguage::English);  // the C locale
}

// The first field write of "Search nearby" disables the button being pressed; from the keyboard
// the dialog must still answer Tab and Escape afterwards.
TEST(KeyboardFocus, SearchNearbyFromTheKeyboardKeepsItOnTheButton) {
    // A posted key is handled only after its step has returned, so each step checks the effect of
    // the key posted by the step before.
    INT_PTR result = runDialog({
        [](HWND dialog) {
            ASSERT_EQ(rowCount(), 17);
            SetFocus(appState.resultsTable);
            postKey(dialog, VK_TAB);
        },
        [](HWND dialog) {
            ASSERT_EQ(focusedControlId(), IDC_SEARCH_NEARBY);
            // Space presses the focused button, so the search runs through the real keyboard path
            // and not through clickButton.
            postKey(dialog, VK_SPACE);
        },
        [](HWND dialog) {
            EXPECT_EQ(cellText(0, SeparationColumn), L"0.000");  // centred on row 0's star
            EXPECT_EQ(controlText(IDC_RADIUS_EDIT), L"0.25");
            // The button was disabled for a moment while the fields were written. Had the focus
            // been lost then, the Tab below would have no button to start from.
            EXPECT_EQ(focusedControlId(), IDC_SEARCH_NEARBY);
            postKey(dialog, VK_TAB);
        },
        [](HWND dialog) {
            EXPECT_EQ(focusedControlId(), IDC_COPY_TABLE);
            postKey(dialog, VK_ESCAPE);
        },
        [](HWND) { ADD_FAILURE() << "Escape did not close the dialog"; },
    });
    // Escape ends the dialog with 0. Running out of steps would give kLeftOpen instead.
    EXPECT_EQ(result, 0);
}

// A command that leaves the focused control disabled passes the focus on as Tab would: to the
// next tab stop, which in the group of mode buttons is the checked one, so the mode stays.
TEST(KeyboardFocus, AControlLeftDisabledPassesItOnAsTabWould) {
    INT_PTR result = runDialog({
        [](HWND dialog) {
            // Still in region mode, where Search ignores this text and finds the 17 stars again.
            // It counts only once the mode changes.
            setFieldText(IDC_IDENT_EDIT, L"TYC 1-1-1");  // matches nothing
            clickButton(IDC_SEARCH);
            ASSERT_EQ(rowCount(), 17);
            SetFocus(GetDlgItem(dialog, IDC_COPY_TABLE));
            // The mode command as a keyboard accelerator would send it, the focus staying put.
            EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_MODE_IDENT, 0), 0), TRUE);
            EXPECT_EQ(rowCount(), 0);
            EXPECT_FALSE(isEnabled(IDC_COPY_TABLE));
            // "Copy table" had the focus and has just been disabled. The search for the next tab
            // stop wraps round to the mode buttons and must stop at the checked one; landing on
            // the other could switch the mode back.
            EXPECT_EQ(focusedControlId(), IDC_MODE_IDENT);
            EXPECT_EQ(appState.searchMode, SearchMode::Identifier);
            EXPECT_TRUE(isChecked(IDC_MODE_IDENT));
            // A real Tab from there shows that the focus is in a usable place and that moving on
            // does not change the mode.
            postKey(dialog, VK_TAB);
        },
        [](HWND dialog) {
            EXPECT_EQ(focusedControlId(), IDC_IDENT_EDIT);
            EXPECT_EQ(appState.searchMode, SearchMode::Identifier);
            postKey(dialog, VK_ESCAPE);
        },
        [](HWND) { ADD_FAILURE() << "Escape did not close the dialog"; },
    });
    EXPECT_EQ(result, 0);
}
