#pragma once
// std::from_chars, with the overload for double that the libc++ of the browser build lacks. There
// it is given under the standard name, with the standard's rules for the general format: no
// leading space or '+', no hex prefix, the longest number that parses, nothing read on failure.
#include <charconv>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const char* p = first + (first != last && *first == '-');
    const bool hex = last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (first == last || p == last ||
        !(isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
          *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    const string text(first, hex ? p + 1 : last);  // "0x1p3" reads as the 0 before the x
    char* end = nullptr;
    errno = 0;
    const double v = strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc{}};
}
}  // namespace std
#endif
