// The embedded supplement as malvoran-cli's, checked once when a command asks for it.
#include "catalog/supplement.h"

std::optional<Supplement> loadSupplement() {
    const std::optional<BlobBytes> blob = embeddedSupplementBlob();
    if (!blob) return std::nullopt;
    std::optional<Supplement> supplement = validateSupplementBlob(blob->data, blob->size);
    if (!supplement || findSupplementFault(*supplement)) return std::nullopt;
    return supplement;
}
