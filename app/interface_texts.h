// The interface language and the fixed texts of the dialog's controls and table headers.
#pragma once

#include <windows.h>

#include "app/app_state.h"

// Where the language decision gets its facts; the real calls unless a test replaces them.
struct UiLanguageSources {
    LANGID(WINAPI* userDefaultUiLanguage)() = GetUserDefaultUILanguage;
    BOOL(WINAPI* userPreferredUiLanguages)(DWORD, PULONG, PZZWSTR, PULONG) = GetUserPreferredUILanguages;
    LCID(WINAPI* localeNameToLcid)(LPCWSTR, DWORD) = LocaleNameToLCID;
};
inline UiLanguageSources uiLanguageSources;

// The decision itself: the first preferred language when the list holds one and its name
// converted to a locale id (firstNameLcid not 0), otherwise the default interface language;
// Spanish exactly when that language's primary language is Spanish.
UiLanguage decideUiLanguage(LANGID defaultUiLanguage, ULONG preferredCount, LCID firstNameLcid);

// Decides English or Spanish from the user's preferred interface languages and sets the
// thread's interface language to match.
void detectUiLanguage();

// Sets the labels, radio buttons, push buttons and column headers in the current language.
void applyInterfaceTexts();
