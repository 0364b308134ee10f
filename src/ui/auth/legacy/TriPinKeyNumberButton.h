#pragma once

#include "ui/auth/legacy/TriPinZoneButton.h"

namespace kestrin {

// The zone button over the digit zone of a key: 21 strips slanting up to the right.
class TriPinKeyNumberButton : public TriPinZoneButton {
public:
    TriPinKeyNumberButton();
};

}  // namespace kestrin
