/*
 * Lists the possible readings of four keys and finds the one that opens. Each reading joins one
 * property per key, and the search hands the readings to the checks until one passes. The joined
 * form is split at the commas and then takes the same search.
 */
#include "ui/auth/tripin/TriPinUtils.h"

namespace kestrin {

std::string TriPinUtils::passwordForButtonProperties(long p1, long p2, long p3, long p4, const Keys& keys) {
    if (keys.size() < 4) return {};
    std::string reading;
    const long properties[4] = {p1, p2, p3, p4};
    for (std::size_t i = 0; i < 4; ++i) {
        // A null key or an absent property adds nothing, so the reading gets shorter instead of
        // failing.
        if (keys[i]) reading += keys[i]->valueForProperty(properties[i]).value_or("");
    }
    return reading;
}

std::vector<std::string> TriPinUtils::allTripinPasswordsToCheckWithTripinArray(const Keys& keys) {
    std::vector<std::string> readings;
    if (keys.size() != 4) return readings;
    // The last key changes fastest, so a reading stands at 27a + 9b + 3c + d: properties 1, 0, 2,
    // 1 are at position 34.
    for (long a = 0; a < 3; ++a)
        for (long b = 0; b < 3; ++b)
            for (long c = 0; c < 3; ++c)
                for (long d = 0; d < 3; ++d) readings.push_back(passwordForButtonProperties(a, b, c, d, keys));
    return readings;
}

std::string TriPinUtils::goodTripinPasswordFromPasswordsArray(const std::vector<std::string>& passwords,
                                                              const std::vector<Check>& checks) {
    for (const auto& password : passwords) {
        for (const auto& check : checks) {
            if (check && check(password)) return password;
        }
    }
    return {};
}

std::string TriPinUtils::goodTripinPasswordFromPasswords(const std::string& passwords, const std::vector<Check>& checks) {
    std::vector<std::string> split;
    std::size_t start = 0;
    while (true) {
        const auto comma = passwords.find(',', start);
        split.push_back(passwords.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Splitting "" yields one empty piece; dropping it keeps the checks from being run on an empty
    // passcode.
    if (passwords.empty()) split.clear();
    return goodTripinPasswordFromPasswordsArray(split, checks);
}

}  // namespace kestrin
