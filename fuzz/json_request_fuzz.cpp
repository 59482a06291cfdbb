// Fuzz target: every decoder a handler runs on a JSON request body, and the stored splits text.
// The first byte picks the decoder; the rest is the body.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "model/account.h"
#include "model/categorize.h"
#include "model/import.h"
#include "model/journal.h"
#include "model/json_reader.h"
#include "model/reconciliation.h"
#include "model/rule.h"

namespace {

using namespace tallyfox::model;

// The company endpoints read their few members straight from the object.
void readCompanyBody(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return;
  FieldReader fields(*object);
  (void)fields.text("business_name");
  (void)fields.text("path");
  (void)fields.text("copy_accounts_from");
}

template <auto Decode>
void decode(std::string_view body) {
  (void)Decode(body);
}

const std::array<std::function<void(std::string_view)>, 15> kDecoders = {
    decode<parseCreateAccountRequest>,
    decode<parseUpdateAccountRequest>,
    decode<parseCategorizeRequest>,
    decode<parseBatchCategorizeRequest>,
    decode<parseSplitTransactionRequest>,
    decode<parseSmartBatchApproveRequest>,
    decode<parseImportCommitRequest>,
    decode<parseCreateJournalEntryRequest>,
    decode<parseUpdateJournalEntryRequest>,
    decode<parseLineAccountRequest>,
    decode<parseCreateReconciliationRequest>,
    decode<parseUpdateReconciliationRequest>,
    decode<parseUpdateRuleRequest>,
    decode<decodeSplits>,
    readCompanyBody,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  kDecoders[data[0] % kDecoders.size()](body);
  return 0;
}
