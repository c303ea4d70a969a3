// "Search nearby": re-centres the sky-region search on the selected star.
#include "app/search_nearby.h"

#include "app/query_fields.h"
#include "app/resource.h"
#include "app/search_command.h"
#include "app/win_controls.h"
#include "catalog/cell_geometry.h"
#include "present/value_format.h"

void searchNearby() {
    const int selected = LvGetSelected(appState.resultsTable);
    if (selected < 0 || static_cast<size_t>(selected) >= appState.currentResults.size()) return;
    // Copied out before the first field write: each write re-enters the dialog (the field's
    // change notification), which empties the results and the selection before it returns.
    const StarRecord star =
        readRecord(appState.catalog.records + appState.currentResults[static_cast<size_t>(selected)].record);

    // All 8 stored decimals, so the star itself is the centre (separation 0.000).
    DlgItemSetText(IDC_RA_EDIT, formatLocalized(raDeg(star), 8));
    DlgItemSetText(IDC_DEC_EDIT, formatLocalized(decDeg(star), 8));
    DlgItemSetText(IDC_RADIUS_EDIT, formatLocalized(0.25, 2));
    setSearchMode(SearchMode::SkyRegion);
    // Replaces the empty table and the "press Search" line left by the writes above.
    runSearch();
}
