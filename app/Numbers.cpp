/*
 * Turns a whole word into a number through one std::from_chars template, which each overload calls
 * with its own target type.
 */
#include "app/Numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace {

template <class T>
NumberParse Parse(std::string_view word, T& out) {
    T value{};
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Out of range counts only when the whole word was a number: "1e400" gives OutOfRange, while
    // "1e400x" falls through to NotANumber.
    if (ec == std::errc::result_out_of_range && end == word.data() + word.size())
        return NumberParse::OutOfRange;
    if (ec != std::errc() || end != word.data() + word.size()) return NumberParse::NotANumber;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return NumberParse::NotANumber;
    // Reached only on success, so a refused word leaves the caller's value untouched.
    out = value;
    return NumberParse::Ok;
}

}  // namespace

NumberParse ParseNumber(std::string_view word, double& out) {
    return Parse(word, out);
}
NumberParse ParseNumber(std::string_view word, float& out) {
    return Parse(word, out);
}
NumberParse ParseNumber(std::string_view word, long& out) {
    return Parse(word, out);
}
NumberParse ParseNumber(std::string_view word, uint64_t& out) {
    return Parse(word, out);
}
