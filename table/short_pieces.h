// The pieces of a row (separators, quotes, line ends) as fixed blocks of 16 bytes, for rows
// composed straight into a buffer: a copy of a fixed length takes no call.
#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "table/table_output.h"

// A piece of a row of at most 16 bytes, copied as a whole 16 whatever its length: what follows
// it overwrites the bytes past it.
struct ShortPiece {
    char bytes[16] = {};
    size_t size = 0;
};

inline ShortPiece shortPiece(std::string_view text) {
    if (text.size() > sizeof ShortPiece::bytes) throw std::logic_error("a piece of a row longer than 16 bytes");
    ShortPiece piece;
    std::memcpy(piece.bytes, text.data(), text.size());
    piece.size = text.size();
    return piece;
}

// The piece at `at`, 16 bytes written; the end of the piece.
inline char* put(char* at, const ShortPiece& piece) {
    std::memcpy(at, piece.bytes, sizeof piece.bytes);
    return at + piece.size;
}

// A format's pieces between and around cells, as short pieces.
struct ShortRowPieces {
    ShortPiece separator, cellStart, cellEnd, emptyCell, rowEnd;
};

inline ShortRowPieces shortRowPieces(const RowPieces& pieces) {
    return ShortRowPieces{shortPiece(pieces.separator), shortPiece(pieces.cellStart), shortPiece(pieces.cellEnd),
                          shortPiece(pieces.emptyCell), shortPiece(pieces.rowEnd)};
}
