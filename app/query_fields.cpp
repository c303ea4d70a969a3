// Reading, checking and switching the query fields of the main dialog.
#include "app/query_fields.h"

#include "app/number_field.h"
#include "app/resource.h"
#include "app/win_controls.h"
#include "present/value_format.h"

std::wstring readFieldText(int controlId) {
    // The length is asked first so that an over-long text is never read in part.
    if (static_cast<size_t>(GetWindowTextLengthW(DlgItem(controlId))) >= kFieldTextLimitUnits) return {};
    wchar_t buffer[kFieldTextLimitUnits] = {};
    GetDlgItemTextW(appState.dialog, controlId, buffer, static_cast<int>(kFieldTextLimitUnits));
    return fieldTextAsRead(buffer);
}

std::optional<double> parseNumberField(int controlId, double low, double high) {
    return parseNumberText(readFieldText(controlId), low, high);
}

void setSearchMode(SearchMode mode) {
    appState.searchMode = mode;
    const bool region = mode == SearchMode::SkyRegion;
    CheckRadioButton(appState.dialog, IDC_MODE_REGION, IDC_MODE_IDENT,
                     region ? IDC_MODE_REGION : IDC_MODE_IDENT);
    for (int id : {IDC_RA_LABEL, IDC_DEC_LABEL, IDC_RADIUS_LABEL, IDC_RA_EDIT, IDC_DEC_EDIT, IDC_RADIUS_EDIT})
        DlgItemShow(id, region);
    for (int id : {IDC_IDENT_LABEL, IDC_IDENT_EDIT}) DlgItemShow(id, !region);
}

void fillDefaultFields() {
    // Each write raises the field's change notification; the catalogue is not loaded yet, so
    // onFieldEdited ignores them.
    DlgItemSetText(IDC_RA_EDIT, formatLocalized(56.75, 2));
    DlgItemSetText(IDC_DEC_EDIT, formatLocalized(24.12, 2));
    DlgItemSetText(IDC_RADIUS_EDIT, formatLocalized(0.35, 2));
    DlgItemSetText(IDC_IDENT_EDIT, L"TYC 9502-209-1");
}
