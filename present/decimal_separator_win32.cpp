// The user's decimal separator on Windows, from the user's default locale.
#include "present/decimal_separator.h"

#include <windows.h>

std::wstring platformDecimalSeparator() {
    // Zero-filled first: when the call fails the buffer stays empty. Its result is not tested.
    wchar_t buffer[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
    buffer[7] = L'\0';
    return buffer;
}
