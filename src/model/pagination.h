// Paging of long lists: the requested page and the "pagination" member of paged answers.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace tallyfox::model {

inline constexpr int64_t kDefaultPerPage = 50;

// A requested page, counted from 1, of `perPage` items; both at least 1.
struct PageRequest {
  int64_t page = 1;
  int64_t perPage = kDefaultPerPage;

  // Items before the page: (page - 1) * perPage, held at the largest 64-bit value when the
  // product would not fit, so a huge page number is simply past the end.
  int64_t offset() const;
};

// Page below 1 or absent means 1; per page below 1 or absent means 50. No upper limit.
PageRequest pageRequest(std::optional<int64_t> page, std::optional<int64_t> perPage);

// {"page", "per_page", "total"}.
nlohmann::ordered_json paginationJSON(const PageRequest& request, int64_t total);

// The paging envelope: {"data": data, "pagination": ...}.
nlohmann::ordered_json paginatedResponse(nlohmann::ordered_json data, const PageRequest& request,
                                         int64_t total);

}  // namespace tallyfox::model
