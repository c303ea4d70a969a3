// The query fields of the dialog: reading their texts for the query reader, the mode that
// decides which are shown, and their start-up contents.
#pragma once

#include <string>

#include "app/app_state.h"

// The field's whole text, for the query reader (which trims it and reads a text of 140 units
// or more as empty).
std::wstring readFieldText(int controlId);

// The control of a query field.
int fieldControlId(QueryField field);

// Stores the mode, checks its radio button and shows its fields, hiding the others.
void setSearchMode(SearchMode mode);

// RA 56.75, Dec 24.12, radius 0.35 (with the user's decimal separator) and TYC 9502-209-1.
void fillDefaultFields();
