// The program's one global state record. This header stays free of window-system headers so
// that the portable core (catalogue, searches, formatting) can read it on every platform.
#pragma once

#include <cstdint>

#include "catalog/catalog.h"
#include "search/match.h"

// The three window-system handle types, declared the way <windows.h> declares them (a pointer
// to an incomplete struct of the same name), so that either may be included first.
struct HWND__;
struct HFONT__;
struct HBRUSH__;
typedef HWND__* HWND;
typedef HFONT__* HFONT;
typedef HBRUSH__* HBRUSH;

enum class SearchMode : uint8_t { SkyRegion = 0, Identifier = 1 };
enum class UiLanguage : uint8_t { English = 0, Spanish = 1 };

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
