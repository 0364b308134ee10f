/*
 * Forty 5-point strips span x 20 to 220 and mirror about x 120: heights climb 3, 6 up to 60, then
 * fall back to 3.
 */
#include "ui/auth/legacy/TriPinColorButton.h"

namespace kestrin {
namespace {

std::vector<platform::CGRect> zone() {
    std::vector<platform::CGRect> rects;
    for (int i = 0; i < 20; ++i) rects.push_back(platform::CGRectMake(20 + 5 * i, 10, 5, 3 + 3 * i));
    for (int i = 0; i < 20; ++i) rects.push_back(platform::CGRectMake(120 + 5 * i, 10, 5, 60 - 3 * i));
    return rects;
}

}  // namespace

TriPinColorButton::TriPinColorButton() : TriPinZoneButton(zone()) {}

}  // namespace kestrin
