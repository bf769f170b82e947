#pragma once
// Templates (prefabs and view templates) read from assets/<path>.json once and kept, not live, for copying.
#include <string>
#include <string_view>

namespace engine {

class Entity;

class Prefabs {
public:
    // The template's root entity (not live: instantiate it), or null with an error line.
    static Entity* Load(std::string_view path);
    static void Clear();
};

}  // namespace engine
