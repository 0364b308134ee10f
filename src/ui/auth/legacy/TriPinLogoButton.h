#pragma once

#include "ui/auth/legacy/TriPinZoneButton.h"

namespace kestrin {

// The zone button over the shape zone of a key: 21 strips slanting down to the right.
class TriPinLogoButton : public TriPinZoneButton {
public:
    TriPinLogoButton();
};

}  // namespace kestrin
