#pragma once

#include <cstdint>

namespace kestrin {

// Told by the rotary wheel what its turns give, on the main thread.
class CDCircleDelegate {
public:
    virtual ~CDCircleDelegate() = default;
    // The number on which a turn ended (the finger lifted).
    virtual void setPasswordFieldForWheel(int64_t number) = 0;
    // The number now under the marker, while the wheel turns.
    virtual void setCurrentWheelDetail(int64_t number) = 0;
};

// The wheel's data source: the wheel asks it nothing; its owner adopts it.
class CDCircleDataSource {
public:
    virtual ~CDCircleDataSource() = default;
};

}  // namespace kestrin
