#pragma once

#include "ui/auth/legacy/TriPinZoneButton.h"

namespace kestrin {

// The zone button over the colour band of a key: strips hanging from y 10, deepening to 60 points in the middle.
class TriPinColorButton : public TriPinZoneButton {
public:
    TriPinColorButton();
};

}  // namespace kestrin
