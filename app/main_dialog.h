// The main dialog's message handler.
#pragma once

#include <windows.h>

INT_PTR CALLBACK mainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Heights of the title and status fonts at 96 DPI, in pixels (negative: the character height).
inline constexpr float kTitleFontHeight96 = -26.0f;
inline constexpr float kStatusFontHeight96 = -14.0f;

// A font height for the dialog's DPI: the 96-DPI height scaled in single precision and truncated
// toward zero, so 120 DPI gives -32 for -26, not -33.
int dialogFontHeightPx(UINT dpi, float height96);
