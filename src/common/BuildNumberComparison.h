#pragma once

#include <string>

// Compares build numbers and versions as people read them: runs of digits
// compare as numbers ("10" after "9", "1.10" after "1.9", leading zeros
// ignored), other characters one by one.
class BuildNumberComparison {
public:
    // Negative, zero or positive as `a` sorts before, with or after `b`.
    static int compare(const std::string& a, const std::string& b);
};
