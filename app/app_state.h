// The program's one global state record: the dialog's window handles, fonts and brush beside
// what the searches and the results table read, which the core declares.
#pragma once

#include <windows.h>

#include "catalog/catalog.h"
#include "present/interface_language.h"
#include "present/result_rows.h"
#include "query/search_query.h"
#include "search/match.h"

struct AppState {
    UiLanguage uiLanguage = UiLanguage::English;
    HWND dialog = nullptr;          // the main dialog
    HWND resultsTable = nullptr;    // its IDC_RESULTS list view
    HFONT titleFont = nullptr;      // IDC_TITLE; the dialog deletes it on WM_DESTROY
    HFONT statusFont = nullptr;     // IDC_STATUS; likewise
    HBRUSH backgroundBrush = nullptr;  // dialog and static backgrounds; likewise
    SearchMode searchMode = SearchMode::SkyRegion;
    bool loaded = false;         // true once loadCatalog has accepted the blob
    Catalog catalog{};           // meaningful only while loaded
    MatchList currentResults;    // the rows of the results table
};

extern AppState appState;

// The results table's rows as the formatting reads them.
inline ResultRows currentRows() {
    return ResultRows{appState.catalog.records, &appState.currentResults, appState.searchMode};
}
