/*
 * Formats the general ledger as CSV into one growing buffer and hands it to the sink in pieces.
 * writeGeneralLedgerCSV appends the header and then each row. forEachChunk walks the reader from
 * an already-read first chunk until it meets a chunk with no rows. sendPiece passes the buffer on
 * once it reaches kPieceBytes, and once more at the end.
 */
#include "handler/ledger_stream.h"

#include <string>

#include "model/report_csv.h"

namespace tallyfox::handler {

Status sendPiece(std::string& out, const TextSink& sink, bool last) {
  // When last is set, a non-empty remainder goes out, but an empty buffer never reaches the sink.
  if (out.size() < kPieceBytes && !(last && !out.empty())) return {};
  if (!sink(out)) return fail("client connection closed");
  out.clear();
  return {};
}

Status forEachChunk(store::GeneralLedgerReader& reader, store::LedgerChunk first,
                    const std::function<Status(const store::LedgerChunk&)>& onChunk) {
  store::LedgerChunk chunk = std::move(first);
  while (!chunk.rows.empty()) {
    if (auto done = onChunk(chunk); !done) return done;
    auto next = reader.next();
    if (!next) return std::unexpected(next.error());
    chunk = std::move(*next);
  }
  return {};
}

Status writeGeneralLedgerCSV(store::GeneralLedgerReader& reader, store::LedgerChunk first,
                             const TextSink& sink) {
  std::string out;
  model::appendGeneralLedgerHeader(out);
  auto written = forEachChunk(reader, std::move(first), [&](const store::LedgerChunk& chunk) {
    for (const auto& row : chunk.rows) {
      model::appendGeneralLedgerRecord(out, chunk.code, chunk.name, row);
      if (auto sent = sendPiece(out, sink, false); !sent) return sent;
    }
    return Status{};
  });
  if (!written) return written;
  return sendPiece(out, sink, true);
}

}  // namespace tallyfox::handler
