// The search command and the publication of its results.
#include "app/search_command.h"

#include <charconv>
#include <utility>

#include "app/number_field.h"
#include "app/query_fields.h"
#include "app/resource.h"
#include "app/results_table.h"
#include "app/win_controls.h"
#include "search/cone_search.h"
#include "search/identifier_lookup.h"
#include "search/identifier_query.h"

namespace {

const wchar_t* pick(UiLanguage language, const wchar_t* english, const wchar_t* spanish) {
    return language == UiLanguage::Spanish ? spanish : english;
}

constexpr int kSkyRegionFieldIds[3] = {IDC_RA_EDIT, IDC_DEC_EDIT, IDC_RADIUS_EDIT};

}  // namespace

std::wstring countLine(size_t count, SearchMode mode, UiLanguage language) {
    char digits[24];
    std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, count);
    // U+00B7 is the middle dot between the count and what the order means.
    std::wstring line = pick(language, L"Matches   ", L"Resultados   ");
    line.append(digits, done.ptr);
    if (mode == SearchMode::SkyRegion)
        line += pick(language, L"   \u00B7   Nearest to center first", L"   \u00B7   Por distancia al centro");
    else
        line += pick(language, L"   \u00B7   Catalog identifier", L"   \u00B7   Identificador de cat\u00E1logo");
    return line;
}

void runSearch() {
    if (!appState.loaded) return;

    MatchList matches;
    if (appState.searchMode == SearchMode::Identifier) {
        std::optional<IdQuery> query = parseIdQuery(readFieldText(IDC_IDENT_EDIT));
        if (!query) {
            reportInputError(IDC_IDENT_EDIT, inLanguage(kIdentifierFieldMessage, appState.uiLanguage));
            return;
        }
        matches = findByIdentifier(appState.catalog, *query);
    } else {
        // Checked in the order RA, declination, radius; only the first failure is reported.
        double valuesDeg[3] = {};
        for (size_t field = RaField; field <= RadiusField; ++field) {
            const NumberFieldRule& rule = kSkyRegionFields[field];
            std::optional<double> value = parseNumberField(kSkyRegionFieldIds[field], rule.lowDeg, rule.highDeg);
            if (!value) {
                reportInputError(kSkyRegionFieldIds[field], inLanguage(rule.message, appState.uiLanguage));
                return;
            }
            valuesDeg[field] = *value;
        }
        matches = coneSearch(appState.catalog, valuesDeg[RaField], valuesDeg[DecField], valuesDeg[RadiusField]);
    }

    publishResults(std::move(matches));

    if (appState.currentResults.empty())
        DlgItemSetText(IDC_STATUS, pick(appState.uiLanguage, L"No catalog entries match this search.",
                                        L"Ninguna entrada coincide con la b\u00FAsqueda."));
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
