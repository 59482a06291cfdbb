// The general ledger written out as CSV chunk by chunk, for a download or a zip entry.
#pragma once

#include <functional>
#include <string_view>

#include "store/general_ledger.h"
#include "util/result.h"

namespace tallyfox::handler {

// Takes the next bytes of the file; false stops the writing.
using TextSink = std::function<bool(std::string_view text)>;

// Calls `onChunk` with each chunk of `reader` until the end; `first`, when given, is a chunk
// already read. Stops at the first error, or when `onChunk` fails.
Status forEachChunk(store::GeneralLedgerReader& reader, store::LedgerChunk first,
                    const std::function<Status(const store::LedgerChunk&)>& onChunk);

// The general ledger CSV: the header, then every chunk's records, each chunk handed to `sink`
// as soon as it is formatted. `first` as for forEachChunk.
Status writeGeneralLedgerCSV(store::GeneralLedgerReader& reader, store::LedgerChunk first,
                             const TextSink& sink);

}  // namespace tallyfox::handler
