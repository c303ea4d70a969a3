// Interface language detection and the dialog's fixed texts, both language versions side by
// side.
#include "app/interface_texts.h"

#include <vector>

#include "app/resource.h"
#include "app/results_table.h"
#include "app/win_controls.h"

UiLanguage decideUiLanguage(LANGID defaultUiLanguage, ULONG preferredCount, LCID firstNameLcid) {
    const LANGID language = preferredCount != 0 && firstNameLcid != 0 ? LOWORD(firstNameLcid) : defaultUiLanguage;
    // The primary language is the low 10 bits; Catalan, Basque and the rest read as English.
    return (language & 0x3FF) == LANG_SPANISH ? UiLanguage::Spanish : UiLanguage::English;
}

void detectUiLanguage() {
    const UiLanguageSources& sources = uiLanguageSources;
    const LANGID defaultLanguage = sources.userDefaultUiLanguage();
    ULONG count = 0;
    ULONG sizeChars = 0;
    ULONG listedCount = 0;  // names in the list, once it has been read
    LCID firstNameLcid = 0;
    // First the size of the list, then the list; only its first name is ever looked at.
    if (sources.userPreferredUiLanguages(MUI_LANGUAGE_NAME, &count, nullptr, &sizeChars) && sizeChars > 1) {
        std::vector<wchar_t> names(sizeChars, L'\0');
        if (sources.userPreferredUiLanguages(MUI_LANGUAGE_NAME, &count, names.data(), &sizeChars) && count != 0) {
            listedCount = count;
            // Neutral names such as "es" are accepted as well as "es-ES".
            firstNameLcid = sources.localeNameToLcid(names.data(), LOCALE_ALLOW_NEUTRAL_NAMES);
        }
    }
    appState.uiLanguage = decideUiLanguage(defaultLanguage, listedCount, firstNameLcid);
    SetThreadUILanguage(appState.uiLanguage == UiLanguage::Spanish ? 0x0C0A : 0x0409);
}

namespace {

struct ControlText {
    int id;
    BilingualText text;
};

// U+00B0 is the degree sign, U+2032 the prime.
constexpr ControlText kControlTexts[] = {
    {IDC_SUBTITLE, {L"Tycho-2 star catalog", L"Cat\u00E1logo estelar Tycho-2"}},
    {IDC_MODE_REGION, {L"Sky region", L"Regi\u00F3n del cielo"}},
    {IDC_MODE_IDENT, {L"Identifier", L"Identificador"}},
    {IDC_RA_LABEL, {L"Right ascension (\u00B0)", L"Ascensi\u00F3n recta (\u00B0)"}},
    {IDC_DEC_LABEL, {L"Declination (\u00B0)", L"Declinaci\u00F3n (\u00B0)"}},
    {IDC_RADIUS_LABEL, {L"Radius (\u00B0)", L"Radio (\u00B0)"}},
    {IDC_IDENT_LABEL, {L"TYC or HIP identifier", L"Identificador TYC o HIP"}},
    {IDC_SEARCH, {L"Search", L"Buscar"}},
    {IDC_SEARCH_NEARBY, {L"Search nearby", L"Buscar alrededor"}},
    {IDC_COPY_TABLE, {L"Copy table", L"Copiar tabla"}},
};

constexpr ControlText kColumnHeaders[kTableColumnCount] = {
    {0, {L"Tycho-2", L"Tycho-2"}},
    {1, {L"HIP", L"HIP"}},
    {2, {L"RA (\u00B0)", L"AR (\u00B0)"}},
    {3, {L"Dec (\u00B0)", L"Dec (\u00B0)"}},
    {4, {L"BT", L"BT"}},
    {5, {L"VT", L"VT"}},
    {6, {L"Offset (\u2032)", L"Dist. (\u2032)"}},
};

}  // namespace

void applyInterfaceTexts() {
    for (const ControlText& control : kControlTexts)
        DlgItemSetText(control.id, inLanguage(control.text, appState.uiLanguage));
    for (const ControlText& header : kColumnHeaders)
        LvSetColumnText(appState.resultsTable, header.id, inLanguage(header.text, appState.uiLanguage));
}
