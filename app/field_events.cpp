// Reactions to the mode buttons and to edits of the query fields.
#include "app/field_events.h"

#include "app/query_fields.h"
#include "app/resource.h"
#include "app/search_command.h"
#include "app/win_controls.h"

void onModeButton(int controlId) {
    setSearchMode(controlId == IDC_MODE_IDENT ? SearchMode::Identifier : SearchMode::SkyRegion);
    runSearch();
}

bool onFieldEdited(int controlId) {
    // Also runs for the program's own writes to a field (start-up defaults, "Search nearby"),
    // inside the call that sets the text. A hidden field counts as much as a visible one.
    if (!appState.loaded) return false;
    if (controlId != IDC_RA_EDIT && controlId != IDC_DEC_EDIT && controlId != IDC_RADIUS_EDIT &&
        controlId != IDC_IDENT_EDIT)
        return false;
    publishResults(MatchList{});
    DlgItemSetText(IDC_STATUS, inLanguage({L"Press Search to apply your changes.",
                                           L"Pulsa Buscar para aplicar los cambios."},
                                          appState.uiLanguage));
    return true;
}
