// GetObject and GetArrayItem done literally, as a script engine would: the selected value is
// written as JSON text and parsed into a new document. Same results as the real operations,
// at the cost of a copy; the baseline of the result-rows benchmark and a check of the
// documents' shared trees.
#pragma once

#include <string_view>

#include "json/json_document.h"

namespace corvane::testing {

inline json::JsonDocument GetObjectBySerialising(const json::JsonDocument& document,
                                                 std::string_view path) {
  json::JsonDocument copy;
  copy.Parse(document.GetText(path, true));
  return copy;
}

inline json::JsonDocument GetArrayItemBySerialising(const json::JsonDocument& document, int index,
                                                    std::string_view path = {}) {
  json::JsonDocument copy;
  copy.Parse(document.GetArrayItemText(index, path, true));
  return copy;
}

}  // namespace corvane::testing
