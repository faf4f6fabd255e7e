// Shared by the host benchmarks: a stopwatch, the median of a round's figures,
// and a check that stops a benchmark whose operation failed.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::bench {

inline void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// Wall-clock seconds that `body` takes.
inline double seconds(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace korvel::bench
