// Reading, checking and switching the query fields of the main dialog.
#include "app/query_fields.h"

#include "app/resource.h"
#include "app/win_controls.h"
#include "present/value_format.h"

std::wstring readFieldText(int controlId) {
    HWND field = DlgItem(controlId);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return text;
}

int fieldControlId(QueryField field) {
    switch (field) {
    case QueryField::Ra:
        return IDC_RA_EDIT;
    case QueryField::Dec:
        return IDC_DEC_EDIT;
    case QueryField::Radius:
        return IDC_RADIUS_EDIT;
    default:
        return IDC_IDENT_EDIT;
    }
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
