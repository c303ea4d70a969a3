// The program's one global state record. This header stays free of window-system headers so
// that the portable core (catalogue, searches, formatting) can read it on every platform.
#pragma once

#include <cstdint>

#include "catalog/catalog.h"
#include "search/match.h"

enum class SearchMode : uint8_t { SkyRegion = 0, Identifier = 1 };
enum class UiLanguage : uint8_t { English = 0, Spanish = 1 };

struct AppState {
    UiLanguage language = UiLanguage::English;
    SearchMode mode = SearchMode::SkyRegion;
    bool loaded = false;         // true once loadCatalog has accepted the blob
    Catalog catalog{};           // meaningful only while loaded
    MatchList currentResults;    // the rows of the results table
};

extern AppState appState;
