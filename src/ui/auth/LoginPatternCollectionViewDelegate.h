#pragma once

#include <string>

namespace kestrin {

// Told by the pattern grid when a stroke ends with at least one dot entered.
class LoginPatternCollectionViewDelegate {
public:
    virtual ~LoginPatternCollectionViewDelegate() = default;
    // The dot numbers (1 to 9) in the order the finger entered them.
    virtual void loginPatternDidDrawPathWithValue(const std::string& pathValue) = 0;
};

}  // namespace kestrin
