// The fields of one row as the data formats write it, for the fuzzers'
// checks: split at the separator outside RFC 4180's quotes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Nothing where a quote is left open.
inline std::optional<std::vector<std::string>> written_fields(std::string_view row,
                                                              char separator) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '"') {
      if (quoted && i + 1 < row.size() && row[i + 1] == '"') {
        fields.back().push_back('"');
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (row[i] == separator && !quoted) {
      fields.emplace_back();
    } else {
      fields.back().push_back(row[i]);
    }
  }
  if (quoted) {
    return std::nullopt;
  }
  return fields;
}
