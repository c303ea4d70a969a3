// The supplement's two columns and its loading for the commands.
#include "cli/supplement_rows.h"

#include "cli/command_support.h"
#include "present/value_format.h"
#include "table/star_columns.h"

namespace {

// The supplement the program carries, or nothing, with the reason on err, when it has none or
// it fails its checks.
std::optional<Supplement> useSupplement(std::FILE* err) {
    if (!embeddedSupplementBlob()) {
        writeText(err, "malvoran-cli: this build carries no Tycho-2 Supplement 1\n");
        return std::nullopt;
    }
    if (std::optional<Supplement> supplement = loadSupplement()) return supplement;
    writeText(err, "malvoran-cli: the embedded Tycho-2 Supplement 1 is damaged\n");
    return std::nullopt;
}

}  // namespace

std::optional<SearchedCatalogues> requestedCatalogues(const CliRequest& request, std::FILE* err) {
    std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), err);
    if (!catalog) return std::nullopt;
    std::optional<Supplement> supplement;
    if (hasOption(request, L"--supplement") && !(supplement = useSupplement(err))) return std::nullopt;
    return SearchedCatalogues{std::move(*catalog), std::move(supplement)};
}

std::vector<OutputColumn> supplementColumns() {
    return {starColumn(ResultColumn::Catalogue), starColumn(ResultColumn::HpMag)};
}

void appendSourceCells(RowCells& row, StarSource source, float hpMag) {
    appendCell(row, source == StarSource::Main ? "main" : "suppl1");
    appendExportNumber(row.bytes, hpMag, columnFacts(ResultColumn::HpMag).exportDecimals);
    endCell(row);
}

float hpOfSource(const Supplement* supplement, StarSource source, uint32_t record) {
    if (supplement == nullptr || source == StarSource::Main) return absentValue();
    return supplementHpOf(*supplement, record);
}

std::string supplementOnlyNote(const StarRecord& star) {
    std::string note = "malvoran-cli: ";
    appendExportValue(note, star, ResultColumn::Tyc);
    if (star.hip != 0) {
        note += " = HIP ";
        appendExportValue(note, star, ResultColumn::Hip);
    }
    note += " (RA ";
    appendExportValue(note, star, ResultColumn::Ra);
    note += ", Dec ";
    appendExportValue(note, star, ResultColumn::Dec);
    note += ") is in Tycho-2 Supplement 1, not the main catalogue: add --supplement to list it\n";
    return note;
}
