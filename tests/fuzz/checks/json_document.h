// Properties of JsonDocument on arbitrary text: parsing, the path reads on the result, the
// independence of sub-documents, and a few writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks/check.h"
#include "json/json_document.h"

namespace corvane::fuzz {

namespace detail {

// A member name that a path can address on its own.
inline bool IsPathName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (!(b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
          b == '_' || b == '$')) {
      return false;
    }
  }
  return true;
}

// A number beyond a double's range (1e400) reads as Infinity: it exists, its text is
// "Infinity", and JSON text writes it as null, as the script's JSON writer does.
inline bool IsInfinity(const json::JsonDocument& document, std::string_view path) {
  return document.GetType(path) == json::JsonDocument::kTypeNumber &&
         document.GetJson(path) == "null";
}

// What every read of one path must agree on.
inline void CheckPathReads(const json::JsonDocument& document, std::string_view path) {
  // An empty path addresses the root for GetType and GetKeys, but GetJson, GetText and Exists
  // join it to the root with "." and so read nothing.
  if (path.empty()) {
    CORVANE_CHECK(document.GetType(path) == document.GetType());
    CORVANE_CHECK(document.GetJson(path).empty() && document.GetText(path).empty());
    CORVANE_CHECK(!document.Exists(path));
    return;
  }
  const int type = document.GetType(path);
  CORVANE_CHECK(type == 0 || type == 2 || type == 4 || type == 5 || type == 6);
  const std::string json = document.GetJson(path);
  const bool exists = document.Exists(path);
  const bool infinity = IsInfinity(document, path);
  if (exists && !infinity) CORVANE_CHECK(!json.empty() && json != "null");
  if (document.IsObject(path)) CORVANE_CHECK(type == 4 && json.starts_with("{"));
  std::vector<std::string> keys;
  document.GetKeys(keys, path);
  if (type == 5) {
    CORVANE_CHECK(static_cast<int>(keys.size()) == document.GetArrayLength(path));
    CORVANE_CHECK(json.starts_with("["));
  }
  if (type == 2 && !infinity) CORVANE_CHECK(document.GetText(path) == json);
  (void)document.GetText(path, true);
  (void)document.GetNumber(path);
  (void)document.GetArrayItemText(0, path, true);
  // A sub-document made from an object or an array reads as its JSON text does.
  if (type == 4 || type == 5) {
    const json::JsonDocument sub = document.GetObject(path);
    if (sub.GetType() == 4 || sub.GetType() == 5) CORVANE_CHECK(sub.ToJson() == json);
  }
}

}  // namespace detail

// Input: the document's text, then optionally a zero byte and one more path to read and write.
inline void CheckJsonDocument(std::string_view input) {
  const auto [text, extraPath, hasPath] = SplitAtZero(input);
  json::JsonDocument document;
  const bool parsed = document.Parse(text);
  const std::string whole = document.ToJson();
  const int rootType = document.GetType();
  CORVANE_CHECK(parsed == (rootType != 0));

  // An object or array root comes back the same through its own JSON text.
  if (rootType == 4 || rootType == 5) {
    json::JsonDocument again;
    CORVANE_CHECK(again.Parse(whole) || whole.empty());
    CORVANE_CHECK(again.ToJson() == whole);
  }

  // The root's members and elements, each read every way, a bounded number of them.
  std::vector<std::string> keys;
  document.GetKeys(keys);
  if (rootType == 5) CORVANE_CHECK(static_cast<int>(keys.size()) == document.GetArrayLength());
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < keys.size() && i < 32; ++i) {
    if (rootType == 5) {
      const int index = static_cast<int>(i);
      const json::JsonDocument item = document.GetArrayItem(index);
      const std::string itemJson = document.GetArrayItemText(index, {}, true);
      if (item.GetType() == 4 || item.GetType() == 5) CORVANE_CHECK(item.ToJson() == itemJson);
      CORVANE_CHECK(document.GetText("[" + keys[i] + "]") == document.GetArrayItemText(index));
    } else if (detail::IsPathName(keys[i])) {
      paths.push_back(keys[i]);
      CORVANE_CHECK(document.Exists(keys[i]) ==
                    (document.GetJson(keys[i]) != "null" || detail::IsInfinity(document, keys[i])));
    }
  }
  for (const char* fixed : {"data", "data.pageList", "data.pageList[0]", "data.pageList[0].title",
                            "data.paginator.pages", "ok", "info.message", "length"}) {
    paths.emplace_back(fixed);
  }
  if (hasPath) paths.emplace_back(extraPath);
  for (const auto& path : paths) detail::CheckPathReads(document, path);

  // A sub-document and its parent never see each other's changes.
  const std::string firstPath = paths.front();
  json::JsonDocument sub = rootType == 5 ? document.GetArrayItem(0) : document.GetObject(firstPath);
  sub.SetText("fuzzWritten", "x");
  sub.AppendToArray("1", {}, true);
  CORVANE_CHECK(document.ToJson() == whole);
  json::JsonDocument copy = document;  // copies share the tree
  copy.SetNumber("fuzzNumber", 42);
  const std::string subAfter = sub.ToJson();
  copy.SetJson(firstPath, "[1,2]");
  CORVANE_CHECK(sub.ToJson() == subAfter);
  CORVANE_CHECK(document.ToJson() == copy.ToJson());

  // A write either lands where the path says or changes nothing.
  for (const auto& path : paths) {
    json::JsonDocument target;
    target.Parse(text);
    const std::string before = target.ToJson();
    target.SetText(path, "\xD6\xB5");  // "值"
    CORVANE_CHECK(target.GetText(path) == "\xD6\xB5" || target.ToJson() == before);
    const std::string afterText = target.ToJson();
    target.SetNumber(path, 12.5);
    CORVANE_CHECK(target.GetNumber(path) == 12.5 || target.ToJson() == afterText);
    const std::string afterNumber = target.ToJson();
    target.SetJson(path, "{\"a\":[1,\"b\"]}");
    CORVANE_CHECK(target.GetJson(path) == "{\"a\":[1,\"b\"]}" || target.ToJson() == afterNumber);
    const bool landed = target.GetJson(path) == "{\"a\":[1,\"b\"]}";
    target.SetJson(path, "");  // removes a member, nulls an element
    if (landed) CORVANE_CHECK(!target.Exists(path));
  }

  // Array edits on the root: an append and a removal from the end leave the array as it was.
  if (rootType == 5) {
    json::JsonDocument array;
    array.Parse(whole);
    const int length = array.GetArrayLength();
    array.AppendToArray(text.substr(0, 16), {}, true);
    array.AppendToArray(text.substr(0, 16));
    CORVANE_CHECK(array.GetArrayLength() >= length + 1);
    while (array.GetArrayLength() > length) array.RemoveArrayItem(-1);
    CORVANE_CHECK(array.ToJson() == whole);
  }
}

}  // namespace corvane::fuzz
