// The user's decimal separator on POSIX systems: the radix character of the numeric locale
// named by the environment (LC_ALL, LC_NUMERIC, LANG). The C library's own locale is never
// changed; a separate locale object is made and freed for each question.
#include "present/decimal_separator.h"

#include <langinfo.h>
#include <locale.h>

std::wstring platformDecimalSeparator() {
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return {};  // the named locale is not installed
    std::wstring separator;
    // Each byte becomes one unit: an ASCII separator comes out as itself, and a non-ASCII one
    // starts with a unit above 0x7F, never a comma, which is all that callers test.
    for (const char* at = nl_langinfo_l(RADIXCHAR, user); *at != '\0'; ++at)
        separator.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*at)));
    freelocale(user);
    return separator;
}
