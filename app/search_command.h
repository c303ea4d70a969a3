// The search command: from the query fields to the results table and the status line.
#pragma once

#include <string>

#include "app/app_state.h"

// Reads and checks the fields of the current mode, searches, publishes and writes the status
// line. Does nothing while the catalogue is not loaded.
void runSearch();

// Makes the list the new results (taking it over, the caller's list is left empty) and brings
// the table, its selection, "Copy table" and the details line into line with it.
void publishResults(MatchList&& matches);

// Empties the results, shows the message and puts the focus on the field, its text selected.
void reportInputError(int controlId, const wchar_t* message);

// The status line after a published search with `count` matches.
std::wstring countLine(size_t count, SearchMode mode, UiLanguage language);
