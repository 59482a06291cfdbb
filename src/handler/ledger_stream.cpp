#include "handler/ledger_stream.h"

#include <string>

#include "model/report_csv.h"

namespace tallyfox::handler {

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
  if (!sink(out)) return fail("client connection closed");
  return forEachChunk(reader, std::move(first), [&](const store::LedgerChunk& chunk) -> Status {
    out.clear();
    for (const auto& row : chunk.rows)
      model::appendGeneralLedgerRecord(out, chunk.code, chunk.name, row);
    if (!sink(out)) return fail("client connection closed");
    return {};
  });
}

}  // namespace tallyfox::handler
