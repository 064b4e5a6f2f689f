#include "text/humidity_list.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "physics/rounded_once.hpp"
#include "text/number_text.hpp"

namespace permittivity {
namespace {

std::string quoted(std::string_view text) { return '"' + printable_excerpt(text) + '"'; }

// Humidities are read as whole millionths of a percent, so that a range steps
// exactly and each humidity is the double nearest to its decimal: the
// quotient of two doubles that hold integers exactly is rounded once.
constexpr std::int64_t per_percent = 1000000;
constexpr int max_humidity_decimals = 6;
constexpr std::int64_t highest_humidity = 100 * per_percent;
// Beyond this a value only has to stay too high to be refused.
constexpr std::int64_t far_too_high = 1000 * per_percent;

// A decimal number such as 75.3 or -10, in millionths; or what is wrong.
std::optional<std::int64_t> millionths(std::string_view text, std::string& wrong) {
  std::size_t pos = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
  const bool negative = pos == 1 && text[0] == '-';
  std::int64_t value = 0;
  std::size_t digit_count = 0;
  int decimals = -1;  // none until the full stop
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (text[pos] < '0' || text[pos] > '9') {
      break;
    }
    if (decimals == max_humidity_decimals) {
      wrong = quoted(text) + " has more than 6 decimals";
      return std::nullopt;
    }
    value = std::min<std::int64_t>(value * 10 + (text[pos] - '0'), far_too_high);
    ++digit_count;
    decimals += decimals >= 0 ? 1 : 0;
  }
  if (digit_count == 0 || pos != text.size()) {
    wrong = quoted(text) + " is not a number";
    return std::nullopt;
  }
  for (int scaled = std::max(decimals, 0); scaled < max_humidity_decimals; ++scaled) {
    value = std::min<std::int64_t>(value * 10, far_too_high);
  }
  return negative ? -value : value;
}

std::optional<std::int64_t> humidity_millionths(std::string_view text, std::string& wrong) {
  const auto value = millionths(text, wrong);
  if (value && *value < 0) {
    wrong = printable_excerpt(text) + " is below 0";
  } else if (value && *value > highest_humidity) {
    wrong = printable_excerpt(text) + " is above 100";
  } else {
    return value;
  }
  return std::nullopt;
}

double percent(std::int64_t humidity) {
  return static_cast<double>(humidity) / static_cast<double>(per_percent);
}

// FROM:TO:STEP, in either direction, appended to `humidities`; or what is
// wrong.
bool append_range(std::string_view text, std::vector<double>& humidities, std::string& wrong) {
  const std::size_t colon = text.find(':');
  const std::size_t second = text.find(':', colon + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos) {
    wrong = "FROM:TO:STEP takes three numbers";
    return false;
  }
  const auto from = humidity_millionths(text.substr(0, colon), wrong);
  const auto to =
      from ? humidity_millionths(text.substr(colon + 1, second - colon - 1), wrong) : std::nullopt;
  const auto step = to ? millionths(text.substr(second + 1), wrong) : std::nullopt;
  if (!step) {
    return false;
  }
  if (*step == 0) {
    wrong = "step 0";
    return false;
  }
  if (*to != *from && (*to > *from) != (*step > 0)) {
    wrong = "the step goes away from TO";
    return false;
  }
  const std::int64_t count = (*to - *from) / *step + 1;
  if (count > max_range_humidities) {
    wrong =
        std::to_string(count) + " humidities, more than " + std::to_string(max_range_humidities);
    return false;
  }
  for (std::int64_t i = 0; i < count; ++i) {
    humidities.push_back(percent(*from + i * *step));
  }
  return true;
}

// A list of humidities and ranges, in the order given; or what is wrong.
std::optional<std::vector<double>> humidities_of(std::string_view text, std::string& wrong) {
  std::vector<double> humidities;
  for (std::size_t start = 0;;) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    if (item.find(':') != std::string_view::npos) {
      if (!append_range(item, humidities, wrong)) {
        return std::nullopt;
      }
    } else if (const auto humidity = humidity_millionths(item, wrong)) {
      humidities.push_back(percent(*humidity));
    } else {
      return std::nullopt;
    }
    if (comma == text.size()) {
      return humidities;
    }
    start = comma + 1;
  }
}

}  // namespace

HumidityList read_humidity_list(std::string_view text) {
  std::string wrong;
  if (auto humidities = humidities_of(text, wrong)) {
    return {std::move(*humidities), {}};
  }
  return {{},
          quoted(text) + ": " + wrong +
              "; expected percents from 0 to 100, as FROM:TO:STEP (0:100:5, 100:0:-10) or as a "
              "list (35,65,75.3)"};
}

}  // namespace permittivity
