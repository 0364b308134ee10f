#include "common/NSNumber+progress.h"

namespace progress {

float progressForStep(double fraction, long step, long count) {
    if (count <= 0) return 0.0f;  // no steps: nothing to divide by
    return static_cast<float>((static_cast<double>(step - 1) + fraction) / static_cast<double>(count));
}

}  // namespace progress
