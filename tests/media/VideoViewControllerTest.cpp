// The time texts of the video page.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/VideoViewController.h"

namespace kestrin {
namespace {

// Fractions are cut, not rounded: 59.99 stays 00:59 and 3599.9 stays 59:59, so the hour first
// appears at 3600 as 1:00:00. The hour gets no leading zero. A negative or NaN duration gives
// 00:00.
TEST(VideoViewControllerTest, TimeTextsShowHoursOnlyFromOneHour) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "00:00"},          {75.9, "01:15"},     {59.99, "00:59"},
        {10, "00:10"},         {3599.9, "59:59"},   {3600, "1:00:00"},
        {3725, "1:02:05"},     {36000 + 61, "10:01:01"},
        {-5, "00:00"},         {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(VideoViewController::timeDurationForDuration(seconds), text);
    }
}

}  // namespace
}  // namespace kestrin
