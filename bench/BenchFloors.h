#pragma once

// The statistics the floors and their measures share: the wall time of a
// piece of work, and the median of a set of times.
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace kestrin::bench {

class BenchFloors {
public:
    // Wall seconds since `start`.
    static double since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The median of `seconds` (the mean of the middle two of an even count):
    // the statistic the floors report, for a measure to report the same; 0
    // when empty.
    static double medianOf(std::vector<double> seconds) {
        if (seconds.empty()) return 0;
        std::sort(seconds.begin(), seconds.end());
        const std::size_t n = seconds.size();
        return n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    }
    // The same median in milliseconds, as the counters print it.
    static double medianMsOf(std::vector<double> seconds) { return medianOf(std::move(seconds)) * 1e3; }
};

}  // namespace kestrin::bench
