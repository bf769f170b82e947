#pragma once
// The simple (unqualified) name of a class, as the single-instance accessors name the entities they create.
#include <string>
#include <typeinfo>

namespace Nubrisk::Utilities {

std::string SimpleClassName(const std::type_info& type);

template <class T>
const std::string& ClassName() {
    static const std::string name = SimpleClassName(typeid(T));
    return name;
}

}  // namespace Nubrisk::Utilities
