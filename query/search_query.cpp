// Reading the query fields.
#include "query/search_query.h"

#include "query/field_text.h"

QueryReading readSearchQuery(SearchMode mode, const QueryTexts& texts) {
    QueryReading reading;
    SearchQuery query;
    query.mode = mode;
    if (mode == SearchMode::Identifier) {
        std::optional<IdQuery> identifier = parseIdQuery(fieldTextAsRead(texts.identifier));
        if (!identifier) {
            reading.failedField = QueryField::Identifier;
            return reading;
        }
        query.identifier = *identifier;
        reading.query = query;
        return reading;
    }
    struct NumberField {
        QueryField field;
        std::wstring_view text;
        FieldRange range;
        double* value;
    };
    const NumberField fields[] = {{QueryField::Ra, texts.ra, kRaRange, &query.raDeg},
                                  {QueryField::Dec, texts.dec, kDecRange, &query.decDeg},
                                  {QueryField::Radius, texts.radius, kRadiusRange, &query.radiusDeg}};
    for (const NumberField& f : fields) {
        std::optional<double> value = parseNumberFieldText(f.text, f.range.lowDeg, f.range.highDeg);
        if (!value) {
            reading.failedField = f.field;
            return reading;
        }
        *f.value = *value;
    }
    reading.query = query;
    return reading;
}
