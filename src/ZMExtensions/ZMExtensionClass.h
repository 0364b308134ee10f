#pragma once

namespace zm {

// Marks the library's code: the library's bundle is the one that holds this
// class (see ZMExtensionsBundle). It has no state and no behaviour.
class ZMExtensionClass {
public:
    ZMExtensionClass() = default;
};

}  // namespace zm
