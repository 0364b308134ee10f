#pragma once

// Floors measured earlier in the same run, so that a measure can be given as
// a multiple of their sum: each floor records the wall time of its
// iterations, and a later measure reads their medians. Register the floors
// before the measure (benchmarks run in registration order).
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace kestrin::bench {

class BenchFloors {
public:
    // Wall seconds since `start`.
    static double since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static void record(const std::string& floor, double seconds) { times()[floor].push_back(seconds); }
    // The median of the floor's recorded times; 0 when it has none.
    static double median(const std::string& floor) {
        auto found = times().find(floor);
        return found == times().end() ? 0 : medianOf(found->second);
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
    // `seconds` as a multiple of the floors' medians added up; 0 when one is missing.
    static double multipleOf(double seconds, const std::vector<std::string>& floors) {
        double sum = 0;
        for (const auto& floor : floors) {
            const double m = median(floor);
            if (m <= 0) return 0;
            sum += m;
        }
        return seconds / sum;
    }

private:
    static std::map<std::string, std::vector<double>>& times() {
        static std::map<std::string, std::vector<double>> recorded;
        return recorded;
    }
};

}  // namespace kestrin::bench
