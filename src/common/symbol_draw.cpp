#include "common/symbol_draw.h"

namespace common {

SymbolDraw::SymbolDraw(std::span<const IconInfo> kinds)
    : kindCount_(static_cast<int>(kinds.size())) {
    thresholds_.reserve(kinds.size());
    for (const IconInfo& kind : kinds) thresholds_.push_back(AcceptanceThreshold(kind.frequency));
}

}  // namespace common
