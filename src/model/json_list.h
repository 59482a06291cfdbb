// JSON lists of API records; include from .cpp files only (it needs the full JSON library).
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace tallyfox::model {

// The records' JSON forms in order, or null when there are none: the form of the lists nested
// in report records.
template <class T>
nlohmann::ordered_json listOrNull(const std::vector<T>& items) {
  if (items.empty()) return nullptr;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& item : items) list.push_back(toJSON(item));
  return list;
}

}  // namespace tallyfox::model
