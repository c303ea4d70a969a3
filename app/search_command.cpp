// The search command and the publication of its results.
#include "app/search_command.h"

#include <charconv>
#include <utility>

#include "app/query_fields.h"
#include "app/resource.h"
#include "app/results_table.h"
#include "app/win_controls.h"
#include "present/field_messages.h"
#include "search/run_query.h"

std::wstring countLine(size_t count, SearchMode mode, UiLanguage language) {
    char digits[24];
    std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, count);
    // U+00B7 is the middle dot between the count and what the order means.
    std::wstring line = inLanguage({L"Matches   ", L"Resultados   "}, language);
    line.append(digits, done.ptr);
    if (mode == SearchMode::SkyRegion)
        line += inLanguage({L"   \u00B7   Nearest to center first", L"   \u00B7   Por distancia al centro"}, language);
    else
        line += inLanguage({L"   \u00B7   Catalog identifier", L"   \u00B7   Identificador de cat\u00E1logo"}, language);
    return line;
}

void runSearch() {
    if (!appState.loaded) return;

    // Every field's text is read; the reader looks only at those of the mode, in the order RA,
    // declination, radius, and reports only the first that fails.
    const std::wstring ra = readFieldText(IDC_RA_EDIT), dec = readFieldText(IDC_DEC_EDIT),
                       radius = readFieldText(IDC_RADIUS_EDIT), identifier = readFieldText(IDC_IDENT_EDIT);
    const QueryReading reading = readSearchQuery(appState.searchMode, QueryTexts{ra, dec, radius, identifier});
    if (!reading.query) {
        reportInputError(fieldControlId(reading.failedField),
                         inLanguage(fieldMessage(reading.failedField), appState.uiLanguage));
        return;
    }

    publishResults(runQuery(appState.catalog, *reading.query));

    if (appState.currentResults.empty())
        DlgItemSetText(IDC_STATUS, inLanguage({L"No catalog entries match this search.",
                                               L"Ninguna entrada coincide con la b\u00FAsqueda."},
                                              appState.uiLanguage));
    else
        DlgItemSetText(IDC_STATUS, countLine(appState.currentResults.size(), appState.searchMode, appState.uiLanguage));
}

void publishResults(MatchList&& matches) {
    HWND table = appState.resultsTable;
    // Each selection change below notifies the dialog at once, which runs updateDetails with
    // whatever currentResults holds at that moment: the old list here, the new one at row 0.
    LvSetItemState(table, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    appState.currentResults = std::move(matches);
    matches = MatchList{};
    LvSetItemCount(table, appState.currentResults.size());
    const bool any = !appState.currentResults.empty();
    if (any) {
        LvSetItemState(table, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        LvEnsureVisible(table, 0);
    }
    DlgItemEnable(IDC_COPY_TABLE, any);
    // Right also when no notification came, as with an empty list.
    updateDetails();
    InvalidateRect(table, nullptr, FALSE);
}

void reportInputError(int controlId, const wchar_t* message) {
    publishResults(MatchList{});
    DlgItemSetText(IDC_STATUS, message);
    HWND field = DlgItem(controlId);
    SetFocus(field);
    EditSelectAll(field);
}
