#pragma once

#include <memory>
#include <string>

namespace kestrin {

class BreakInCamera;

// Records one wrong main code in the break-in report: the moment it was typed,
// the code and, when the camera takes one, a photo. A failed capture still
// records the attempt, without a photo and without any alert over the lock
// screen. The code is copied at once, so the caller may start a new code
// while the photo is taken. Main thread.
class BreakInRecorder {
public:
    // `camera` may be null or unavailable: the record is then written at once.
    static void recordWrongCode(const std::shared_ptr<const BreakInCamera>& camera, const std::string& code);
};

}  // namespace kestrin
