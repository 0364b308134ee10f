#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// A key that tells its parts by number: 0 colour, 1 shape, 2 digit (the key
// of the earlier TriPin classes).
class TriPinPropertyKey {
public:
    virtual ~TriPinPropertyKey() = default;
    // Nothing for a number other than 0, 1 or 2.
    virtual std::optional<std::string> valueForProperty(long property) const = 0;
};

// The reading of four keys that answer valueForProperty, generic over the
// key and over the checks. The 81 readings run over property numbers 0 to 2
// in nested order (key 1 outermost), so they start with the four colours.
// Stateless.
class TriPinUtils {
public:
    using Keys = std::vector<std::shared_ptr<const TriPinPropertyKey>>;
    // A check of one reading; true when the reading passes.
    using Check = std::function<bool(const std::string&)>;

    static std::string passwordForButtonProperties(long p1, long p2, long p3, long p4, const Keys& keys);
    // The 81 readings of four keys; an empty list for any other number of keys.
    static std::vector<std::string> allTripinPasswordsToCheckWithTripinArray(const Keys& keys);
    // The first reading, in order, that one of the checks (tried in order)
    // passes; "" when none does or there is no reading.
    static std::string goodTripinPasswordFromPasswordsArray(const std::vector<std::string>& passwords,
                                                            const std::vector<Check>& checks);
    // The same with the readings joined by ",".
    static std::string goodTripinPasswordFromPasswords(const std::string& passwords, const std::vector<Check>& checks);
};

}  // namespace kestrin
