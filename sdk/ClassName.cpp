#include "sdk/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Nubrisk::Utilities {

std::string SimpleClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Template arguments may hold "::" themselves; the simple name is the last part before them.
    std::string head = name.substr(0, name.find('<'));
    size_t colon = head.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace Nubrisk::Utilities
