#pragma once
// The store page of this app: "market://details?id={0}" with the package identifier.
#include <string>

#include "engine/core/Application.h"

inline std::string StoreLink() {
    return "market://details?id=" + engine::Application::identifier;
}
