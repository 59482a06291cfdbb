// JSON lists of API records, written and read; include from .cpp files only (it needs the full
// JSON library).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "model/json_reader.h"

namespace tallyfox::model {

// The records' JSON forms in order, [] when there are none.
template <class Items>
nlohmann::ordered_json listOf(const Items& items) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& item : items) list.push_back(toJSON(item));
  return list;
}

// The same, or null when there are none: the form of the lists nested in report records.
template <class Items>
nlohmann::ordered_json listOrNull(const Items& items) {
  if (items.empty()) return nullptr;
  return listOf(items);
}

// Reads every element of the array member `key` (absent or null: none) with `readOne`.
// An element must be an object (null reads as an empty one); nullopt when one is not or
// holds a member of the wrong type.
template <class ReadOne>
auto readList(FieldReader& fields, std::string_view key, ReadOne readOne)
    -> std::optional<std::vector<decltype(readOne(fields))>> {
  std::vector<decltype(readOne(fields))> records;
  const auto* list = fields.array(key);
  if (list == nullptr) return records;
  records.reserve(list->size());
  for (const auto& element : *list) {
    if (!element.is_object() && !element.is_null()) return std::nullopt;
    FieldReader member(element);
    records.push_back(readOne(member));
    if (!member.ok()) return std::nullopt;
  }
  return records;
}

}  // namespace tallyfox::model
