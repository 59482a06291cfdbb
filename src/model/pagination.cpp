/*
 * Normalizes paging parameters and builds the paging envelope; offset is the only arithmetic, and
 * it saturates rather than overflowing.
 */
#include "model/pagination.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace tallyfox::model {

int64_t PageRequest::offset() const {
  int64_t items = 0;
  // Page 3 with 50 per page gives 100; a product past 64 bits returns the maximum instead.
  if (__builtin_mul_overflow(page - 1, perPage, &items)) return std::numeric_limits<int64_t>::max();
  return items;
}

PageRequest pageRequest(std::optional<int64_t> page, std::optional<int64_t> perPage) {
  PageRequest request;
  // Zero, negatives and absence keep the defaults; no upper bound is applied.
  if (page && *page >= 1) request.page = *page;
  if (perPage && *perPage >= 1) request.perPage = *perPage;
  return request;
}

nlohmann::ordered_json paginationJSON(const PageRequest& request, int64_t total) {
  return {{"page", request.page}, {"per_page", request.perPage}, {"total", total}};
}

nlohmann::ordered_json paginatedResponse(nlohmann::ordered_json data, const PageRequest& request,
                                         int64_t total) {
  return {{"data", std::move(data)}, {"pagination", paginationJSON(request, total)}};
}

}  // namespace tallyfox::model
