// Runs the real main dialog (template IDD_MAIN, handler mainDialogProc) modally inside a test
// and reads back its controls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using DialogStep = std::function<void(HWND dialog)>;

// Returned when the steps ran out without the dialog being closed.
inline constexpr INT_PTR kLeftOpen = 4242;

// Resets the program state, runs the dialog modally and calls each step in turn from inside
// its message loop; messages a step posts (keystrokes) are handled before the next step runs.
// Returns the dialog's result: what the dialog ended with, or kLeftOpen.
INT_PTR runDialog(const std::vector<DialogStep>& steps);

std::wstring controlText(int id);
bool isEnabled(int id);
bool isVisible(int id);
bool isChecked(int id);
int focusedControlId();
// The start and end of an edit field's selection.
std::pair<int, int> editSelection(int id);

int rowCount();
int selectedRow();
// The text the table shows in a cell: asked from the table, which asks the dialog for it.
std::wstring cellText(int row, int column);

void setFieldText(int id, const std::wstring& text);
void clickButton(int id);
// A key pressed in the control that has the focus, through the dialog's own keyboard handling;
// with no control focused it reaches the dialog as a system key, as it would from the keyboard.
void postKey(HWND dialog, UINT virtualKey);

// Makes the language detection see a preferred-language list of the one name given, as if the
// user had chosen it; null gives the real platform answers back.
void pretendPreferredUiLanguage(const wchar_t* name);

// The clipboard's Unicode text as another program would read it; "<unavailable>" when the
// clipboard cannot be opened, "<none>" when it holds no text.
std::wstring clipboardText();
// Replaces the clipboard's content with the text.
void putClipboardText(const std::wstring& text);
