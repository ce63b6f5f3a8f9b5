/*
 * Percentile sorts its own copy and takes the nearest rank: five values, p 0.5, index 2.
 */
#include "Exchanges.h"

#include <algorithm>

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(index, v.size() - 1)];
}
