// Reading a cone's operands, sexagesimal angles included.
#include "cli/cone_operands.h"

#include "cli/command_support.h"
#include "query/field_text.h"
#include "query/sexagesimal.h"
#include "table/message_bytes.h"
#include "table/utf8.h"

ConeOperandsReading readConeOperands(std::wstring_view raText, std::wstring_view decText, std::wstring_view radiusText) {
    ConeOperandsReading reading;
    // A text too long for a field reads as empty, as in the dialog, and is refused there.
    const std::string ra = toUtf8(fieldTextAsRead(raText));
    const std::string dec = toUtf8(fieldTextAsRead(decText));
    const bool raSexagesimal = looksSexagesimal(ra);
    const bool decSexagesimal = looksSexagesimal(dec);
    if (!raSexagesimal && !decSexagesimal) {
        const QueryReading dialogReading = readSearchQuery(SearchMode::SkyRegion, QueryTexts{raText, decText, radiusText, {}});
        reading.query = dialogReading.query;
        reading.failedField = dialogReading.failedField;
        return reading;
    }

    SearchQuery query;
    query.mode = SearchMode::SkyRegion;
    struct Angle {
        QueryField field;
        bool sexagesimal;
        const std::string& text;
        std::wstring_view wholeText;
        FieldRange range;
        double* deg;
    };
    const Angle angles[] = {{QueryField::Ra, raSexagesimal, ra, raText, kRaRange, &query.raDeg},
                            {QueryField::Dec, decSexagesimal, dec, decText, kDecRange, &query.decDeg}};
    for (const Angle& angle : angles) {
        if (angle.sexagesimal) {
            SexagesimalReading sexagesimal =
                angle.field == QueryField::Ra ? readSexagesimalRa(angle.text) : readSexagesimalDec(angle.text);
            if (!sexagesimal.deg) {
                reading.angleProblem = std::move(sexagesimal.problem);
                return reading;
            }
            *angle.deg = *sexagesimal.deg;
            continue;
        }
        const std::optional<double> deg = parseNumberFieldText(angle.wholeText, angle.range.lowDeg, angle.range.highDeg);
        if (!deg) {
            reading.failedField = angle.field;
            return reading;
        }
        *angle.deg = *deg;
    }
    const std::optional<double> radius = parseNumberFieldText(radiusText, kRadiusRange.lowDeg, kRadiusRange.highDeg);
    if (!radius) {
        reading.failedField = QueryField::Radius;
        return reading;
    }
    query.radiusDeg = *radius;
    reading.query = query;
    return reading;
}

int refuseConeOperands(std::FILE* err, const ConeOperandsReading& reading) {
    if (reading.angleProblem.empty()) return fieldRefused(err, reading.failedField);
    writeText(err, escapedForMessage(reading.angleProblem) + "\n");
    return kExitBadInput;
}
