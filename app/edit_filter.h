// The keystroke filter of the four query fields.
#pragma once

#include <windows.h>

// Subclass id under which the filter is installed on each field.
inline constexpr UINT_PTR kEditFilterId = 1;

// Sees every typed character before the field: Ctrl+A selects all, and characters the field
// could only refuse (other control characters, Backspace at the start, Ctrl+Z with nothing to
// undo, typing into a full field) are dropped. Removes itself when the field is destroyed.
LRESULT CALLBACK editFilterProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                                DWORD_PTR referenceData);

// Installs the filter on the four query fields, in the order RA, Dec, radius, identifier.
void installEditFilters();
