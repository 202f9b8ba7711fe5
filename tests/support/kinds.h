#pragma once
// Symbol kinds made in code: a name, a type, how often it is drawn and what runs of two to five
// of it pay (in line bets). What a test does not name is the kind's default.
#include <string>
#include <utility>

#include "rules/records.h"

namespace support {

inline common::IconInfo Kind(std::string name, common::IconType type,
                             common::Frequency frequency = common::Frequency::MostCommon,
                             float x2 = 0, float x3 = 0, float x4 = 0, float x5 = 0) {
    common::IconInfo k;
    k.Name = std::move(name);
    k.iconType = type;
    k.frequency = frequency;
    k.xTwo = x2;
    k.xThree = x3;
    k.xFour = x4;
    k.xFive = x5;
    return k;
}

}  // namespace support
