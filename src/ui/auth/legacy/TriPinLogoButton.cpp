/*
 * Strip tops sink from y 22 to y 82 over x 15 to 120, while every bottom stays at 150.
 */
#include "ui/auth/legacy/TriPinLogoButton.h"

namespace kestrin {
namespace {

std::vector<platform::CGRect> logoButtonZone() {
    std::vector<platform::CGRect> rects;
    for (int i = 0; i <= 20; ++i) rects.push_back(platform::CGRectMake(15 + 5 * i, 22 + 3 * i, 5, 128 - 3 * i));
    return rects;
}

}  // namespace

TriPinLogoButton::TriPinLogoButton() : TriPinZoneButton(logoButtonZone()) {}

}  // namespace kestrin
