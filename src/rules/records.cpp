/*
 * Turns enumerators into text by using their numeric value as an index into the matching EnumNames
 * table, and supplies the default bets.
 */
#include "rules/records.h"

namespace common {

template <class E>
static std::string_view NameOf(E v) {
    const auto& names = EnumNames<E>::names;
    auto i = static_cast<size_t>(v);
    // A value past the table reads "?", and so does a negative one, which the cast to size_t makes
    // huge.
    return i < names.size() ? names[i] : std::string_view("?");
}

std::string_view Name(IconType v) {
    return NameOf(v);
}
std::string_view Name(Frequency v) {
    return NameOf(v);
}
std::string_view Name(LineNumbersInfo::slot v) {
    return NameOf(v);
}
std::string_view Name(ButtonInfo::FunctionType v) {
    return NameOf(v);
}
std::string_view Name(DisplayInfo::FunctionType v) {
    return NameOf(v);
}
std::string_view Name(PayoutOrder v) {
    return NameOf(v);
}

std::string DisplayOperation(DisplayInfo::FunctionType v) {
    return "Update" + std::string(Name(v));
}

const std::vector<Coins>& DefaultBetAmounts() {
    // Built on the first call; later calls return a reference to the same vector.
    static const std::vector<Coins> table{0.1, 0.25, 0.5, 1,   2,   5,   10,  15,  20,
                                          25,  50,   100, 150, 200, 250, 300, 500, 1000};
    return table;
}

}  // namespace common
