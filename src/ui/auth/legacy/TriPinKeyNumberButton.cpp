/*
 * Strip tops climb from y 82 to y 22 over x 0 to 105, while every bottom stays at 150 (82 + 68, 22
 * + 128).
 */
#include "ui/auth/legacy/TriPinKeyNumberButton.h"

namespace kestrin {
namespace {

std::vector<platform::CGRect> numberButtonZone() {
    std::vector<platform::CGRect> rects;
    for (int i = 0; i <= 20; ++i) rects.push_back(platform::CGRectMake(5 * i, 82 - 3 * i, 5, 68 + 3 * i));
    return rects;
}

}  // namespace

TriPinKeyNumberButton::TriPinKeyNumberButton() : TriPinZoneButton(numberButtonZone()) {}

}  // namespace kestrin
