// The two interface languages, and texts that exist in both.
#pragma once

#include <cstdint>

enum class UiLanguage : uint8_t { English = 0, Spanish = 1 };

// One text of the interface in both languages, the two versions side by side where the text is
// set, so that a missing one shows.
struct BilingualText {
    const wchar_t* english;
    const wchar_t* spanish;
};

// The version for the language: the one way a text is picked.
constexpr const wchar_t* inLanguage(const BilingualText& text, UiLanguage language) {
    return language == UiLanguage::Spanish ? text.spanish : text.english;
}
