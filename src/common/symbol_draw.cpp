#include "common/symbol_draw.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace common {

SymbolDraw::SymbolDraw(std::span<const IconInfo> kinds)
    : kindCount_(static_cast<int>(kinds.size())) {
    bounds_.reserve(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int value = static_cast<int>(kinds[i].frequency);
        if (value < 0 || value > 3) {
            throw std::invalid_argument("symbol kind " + std::to_string(i) + " has frequency " +
                                        std::to_string(value) + ", expected 0 to 3");
        }
        const double threshold = AcceptanceThreshold(kinds[i].frequency);
        bounds_.push_back(static_cast<uint32_t>(std::ceil(threshold * 16777216.0)));
    }
}

}  // namespace common
