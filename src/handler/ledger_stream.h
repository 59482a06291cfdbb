// The general ledger written out as CSV chunk by chunk, for a download or a zip entry.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "store/general_ledger.h"
#include "util/result.h"

namespace tallyfox::handler {

// Takes the next bytes of the file; false stops the writing.
using TextSink = std::function<bool(std::string_view text)>;

// Text gathered before it goes to a sink: each piece is about this size, so calls stay few
// and memory flat.
inline constexpr size_t kPieceBytes = 64 * 1024;

// Hands `out` to `sink` and clears it, once it holds a piece or when `last`; fails when the
// sink does.
Status sendPiece(std::string& out, const TextSink& sink, bool last);

// Calls `onChunk` with each chunk of `reader` until the end; `first`, when given, is a chunk
// already read. Stops at the first error, or when `onChunk` fails.
Status forEachChunk(store::GeneralLedgerReader& reader, store::LedgerChunk first,
                    const std::function<Status(const store::LedgerChunk&)>& onChunk);

// The general ledger CSV: the header, then every chunk's records, handed to `sink` in pieces
// as they are formatted. `first` as for forEachChunk.
Status writeGeneralLedgerCSV(store::GeneralLedgerReader& reader, store::LedgerChunk first,
                             const TextSink& sink);

}  // namespace tallyfox::handler
