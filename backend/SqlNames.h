#pragma once
// Event names of the app's table as SQL lists, so the dashboard's SQL never spells them itself.
#include <array>
#include <string>
#include <string_view>

namespace backend {

// ('a', 'b', ...)
template <size_t N>
std::string SqlNameList(const std::array<std::string_view, N>& names) {
    std::string list = "(";
    for (std::string_view name : names) list += (list.size() > 1 ? ", '" : "'") + std::string(name) + "'";
    return list + ")";
}

}  // namespace backend
