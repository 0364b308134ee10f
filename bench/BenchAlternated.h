#pragma once

// A measure and its floor run in turn, repeated, so that a change of the
// machine's load between them shows in both: each round times the floor,
// then the measure, and the result is the median of the per-round ratios
// beside the medians of each. The one-minute load average is read before
// and after, for the report to show what the machine was doing.
#include "BenchFloors.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kestrin::bench {

struct AlternatedFigures {
    double floorSeconds = 0;    // median of the floor's rounds
    double measureSeconds = 0;  // median of the measure's rounds
    double ratio = 0;           // median of measure / floor, round by round
    double loadBefore = 0;
    double loadAfter = 0;
};

class BenchAlternated {
public:
    // The system's one-minute load average; 0 when it cannot be read.
    static double loadAverage() {
        double load = 0;
        if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
            if (std::fscanf(file, "%lf", &load) != 1) load = 0;
            std::fclose(file);
        }
        return load;
    }

    // `floor` and `measure` each do one round of their work and answer the
    // seconds it took (so that each leaves out its own set-up).
    template <class Floor, class Measure>
    static AlternatedFigures run(int rounds, Floor&& floor, Measure&& measure) {
        AlternatedFigures figures;
        figures.loadBefore = loadAverage();
        std::vector<double> floors, measures, ratios;
        for (int round = 0; round < rounds; ++round) {
            const double f = floor();
            const double m = measure();
            floors.push_back(f);
            measures.push_back(m);
            if (f > 0) ratios.push_back(m / f);
        }
        figures.floorSeconds = BenchFloors::medianOf(floors);
        figures.measureSeconds = BenchFloors::medianOf(measures);
        figures.ratio = BenchFloors::medianOf(ratios);
        figures.loadAfter = loadAverage();
        return figures;
    }

    // The figures as the benchmark's counters, under names the report shows.
    static void report(benchmark::State& state, const AlternatedFigures& figures) {
        state.counters["floor_ms"] = figures.floorSeconds * 1e3;
        state.counters["measure_ms"] = figures.measureSeconds * 1e3;
        state.counters["x_floor"] = figures.ratio;
        state.counters["load_before"] = figures.loadBefore;
        state.counters["load_after"] = figures.loadAfter;
    }
};

}  // namespace kestrin::bench
