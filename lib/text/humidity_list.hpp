// The relative humidities a user asks for, as text: a range FROM:TO:STEP in
// either direction (0:100:10, 100:0:-25), a list (35,65,75.3), or both
// (0:50:10,75.3), in the order given. The same rules and messages for every
// front end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace permittivity {

// Each humidity is a decimal from 0 to 100 with at most 6 decimals, read as
// whole millionths of a percent: a range steps exactly (0:0.3:0.1 gives 0,
// 0.1, 0.2 and 0.3), and every humidity is the double nearest to its
// decimal. A range gives at most max_range_humidities.
inline constexpr int max_range_humidities = 10001;

struct HumidityList {
  std::vector<double> humidities;  // in percent; empty when refused
  // What is wrong, when refused: the text as typed, why, and what is
  // expected, such as "\"0:100:0\": step 0; expected percents from 0 to
  // 100, ..."; empty when read.
  std::string refusal;
};

[[nodiscard]] HumidityList read_humidity_list(std::string_view text);

}  // namespace permittivity
