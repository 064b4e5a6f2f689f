/*
 * Checks how the text of a humidity list becomes either doubles or a refusal, never both. Accepted
 * lists must come with an empty refusal and exactly the expected doubles. Refused ones must come
 * with no humidities and a message made of the case's own cause followed by a hint common to them
 * all.
 */
#include "text/humidity_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace permittivity {
namespace {

struct ListCase {
  const char* text;
  std::vector<double> humidities;
};

// GoogleTest finds this overload by the argument's namespace and names a failing case by its
// quoted text.
void PrintTo(const ListCase& list, std::ostream* os) { *os << testing::PrintToString(list.text); }

class ReadHumidityList : public testing::TestWithParam<ListCase> {};

TEST_P(ReadHumidityList, GivesEachHumidityAsTheDoubleNearestItsDecimal) {
  const HumidityList list = read_humidity_list(GetParam().text);
  EXPECT_EQ(list.refusal, "");
  // Compared with == and no tolerance, so a humidity one unit in the last place off fails, as does
  // a changed order.
  EXPECT_EQ(list.humidities, GetParam().humidities);
}

// Commas join single numbers and ranges in the order written, and a range includes TO when a step
// lands on it: 100:90:-10 gives 100 and 90.
INSTANTIATE_TEST_SUITE_P(Lists, ReadHumidityList,
                         testing::Values(ListCase{"0.000001,99.999999", {0.000001, 99.999999}},
                                         ListCase{".5,1.", {0.5, 1}},
                                         // Stops before TO where the step does not reach it.
                                         ListCase{"0:10:4", {0, 4, 8}}, ListCase{"5:5:-1", {5}},
                                         // Each step's humidity is its own decimal: 99.95, not
                                         // 100 - 0.05 rounded.
                                         ListCase{"100:99.9:-0.05", {100, 99.95, 99.9}},
                                         ListCase{"0:20:10,75.3,100:90:-10",
                                                  {0, 10, 20, 75.3, 100, 90}}));

TEST(ReadHumidityList, TakesTheLongestRange) {
  const HumidityList list = read_humidity_list("0:100:0.01");
  // 100 / 0.01 steps and the starting 0 make 10001 humidities. ASSERT ends the test on a wrong
  // size, before the indexing below.
  ASSERT_EQ(list.humidities.size(), std::size_t{max_range_humidities});
  EXPECT_EQ(list.humidities[3], 0.03);  // 3 * 0.01 would be 0.030000000000000002
  EXPECT_EQ(list.humidities[2873], 28.73);
  EXPECT_EQ(list.humidities.back(), 100.0);
}

struct RefusedListCase {
  const char* text;
  std::string refusal;
};

void PrintTo(const RefusedListCase& list, std::ostream* os) {
  *os << testing::PrintToString(list.text);
}

class RefuseHumidityList : public testing::TestWithParam<RefusedListCase> {};

// The tail of each refusal; a case states just the part before it.
const std::string expected =
    "; expected percents from 0 to 100, as FROM:TO:STEP (0:100:5, 100:0:-10) or as a list "
    "(35,65,75.3)";

TEST_P(RefuseHumidityList, SaysWhatIsWrongAndWhatIsExpected) {
  const HumidityList list = read_humidity_list(GetParam().text);
  EXPECT_EQ(list.refusal, GetParam().refusal + expected);
  // One bad item refuses the whole list: "50,1e1" does not keep the 50.
  EXPECT_TRUE(list.humidities.empty());
}

// A cause quotes the whole text first, then the item at fault where it names one. The count is
// worked out from the range: 100 / 0.0099 is 10101.01, so 10101 steps and the start make 10102.
INSTANTIATE_TEST_SUITE_P(
    Refused, RefuseHumidityList,
    testing::Values(
        RefusedListCase{"0:100:0.0099", "\"0:100:0.0099\": 10102 humidities, more than 10001"},
        RefusedListCase{"100.0000001", "\"100.0000001\": \"100.0000001\" has more than 6 decimals"},
        RefusedListCase{"1:2:3:4", "\"1:2:3:4\": FROM:TO:STEP takes three numbers"},
        RefusedListCase{"0:-1:1", "\"0:-1:1\": -1 is below 0"},
        RefusedListCase{"0:100:-0", "\"0:100:-0\": step 0"},
        RefusedListCase{"50,1e1", "\"50,1e1\": \"1e1\" is not a number"},
        RefusedListCase{" 5", "\" 5\": \" 5\" is not a number"},
        // What would drive a terminal is shown, not sent.
        RefusedListCase{"\x1b[2J", "\"\\x1b[2J\": \"\\x1b[2J\" is not a number"}));

}  // namespace
}  // namespace permittivity
