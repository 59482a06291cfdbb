// Fuzz target: the five statement parsers (the bank download among them) and the generic format's
// header reading, column guess, date-order guess and mapped parse. The first byte chooses the
// parser and the date order; for the mapped parse the next five bytes pick each mapped column among
// the header cells (or none).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csvparse/generic.h"
#include "csvparse/statement.h"

namespace {

using namespace tallyfox::csvparse;

constexpr std::array<std::string_view, 6> kFormats = {
    "chase_checking", "chase_credit", "stripe_payout", "generic", "ofx", "mapped"};
constexpr std::array<std::optional<DateOrder>, 4> kOrders = {
    std::nullopt, DateOrder::kMonthFirst, DateOrder::kDayFirst, DateOrder::kYearFirst};
constexpr size_t kMappedColumns = 5;

// The header cell that `pick` chooses, or no column when it points past the last cell.
std::string pickColumn(const std::vector<std::string>& headers, uint8_t pick) {
  size_t index = pick % (headers.size() + 1);
  return index < headers.size() ? headers[index] : std::string();
}

void parseMapped(std::string_view input, std::optional<DateOrder> order) {
  if (input.size() < kMappedColumns) return;
  std::string_view picks = input.substr(0, kMappedColumns);
  std::string_view content = input.substr(kMappedColumns);
  auto headers = ReadHeaders(content);
  if (!headers) return;
  ColumnMapping mapping{pickColumn(*headers, picks[0]), pickColumn(*headers, picks[1]),
                        pickColumn(*headers, picks[2]), pickColumn(*headers, picks[3]),
                        pickColumn(*headers, picks[4])};
  (void)GuessDateOrder(content, mapping.dateCol);
  (void)ParseGenericMapped(content, mapping, order.value_or(DateOrder::kMonthFirst));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  std::string_view format = kFormats[choice % kFormats.size()];
  std::optional<DateOrder> order = kOrders[(choice / kFormats.size()) % kOrders.size()];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (format == "mapped") {
    parseMapped(input, order);
    return 0;
  }
  if (format == "generic") {
    if (auto headers = ReadHeaders(input)) (void)DetectMapping(*headers);
  }
  auto parsed = parseStatement(format, input, StatementOptions{.dateOrder = order});
  // Every format named above has a parser.
  if (!parsed) __builtin_trap();
  return 0;
}
