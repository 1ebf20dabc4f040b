#pragma once
// In-process timing for the benchmark programs: medians of repeated runs.
#include <windows.h>

#include <algorithm>
#include <vector>

inline double BenchNowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return count.QuadPart * 1000.0 / frequency.QuadPart;
}

// Median time of `runs` calls of operation, in ms, after one warm-up call.
template <typename Operation>
double MedianMs(int runs, Operation operation) {
    operation();  // warm-up
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        double start = BenchNowMs();
        operation();
        samples.push_back(BenchNowMs() - start);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}
