// What a chart or a table says of the stars it shows: the Tycho-2 catalogue and the paper to
// cite, or, for the generated sample sky, that they are made up.
#pragma once

#include <string_view>

#include "catalog/catalogue_provenance.h"

struct CatalogueCredit {
    std::string_view chartCredit;          // the line at the foot of a finder chart
    std::string_view resourceDescription;  // the opening of a VOTable's DESCRIPTION
    std::string_view citation;             // the paper to cite; empty for made-up stars
    std::string_view catalogueNote;        // said instead of a citation; empty when there is one
};

inline constexpr std::string_view kTycho2Citation =
    "Hog E., Fabricius C., Makarov V.V., Urban S., Corbin T., Wycoff G., Bastian U., Schwekendiek P., "
    "Wicenec A. 2000, A&A 355, L27: The Tycho-2 catalogue of the 2.5 million brightest stars "
    "(2000A&A...355L..27H)";

inline constexpr CatalogueCredit kTycho2Credit{
    "Tycho-2, H\u00F8g et al. (2000), CDS I/259", "Stars of the Tycho-2 catalogue.", kTycho2Citation, ""};

inline constexpr CatalogueCredit kSampleSkyCredit{
    "Generated sample sky, not real stars", "Stars of a generated sample sky, not real stars.", "",
    "generated sample sky: made-up stars in the format of the Tycho-2 catalogue, not real stars"};

// The sample sky's own credit; any other catalogue in the blob format is credited as Tycho-2,
// whose format and stars it carries.
constexpr const CatalogueCredit& catalogueCredit(CatalogueOrigin origin) {
    return origin == CatalogueOrigin::SampleSky ? kSampleSkyCredit : kTycho2Credit;
}
