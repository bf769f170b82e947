#pragma once
// Assets loaded by path, kept while anything might ask for them again; World::Reset empties the cache.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace engine {

template <class T>
class AssetCache {
public:
    std::shared_ptr<T> Find(std::string_view key) {
        Hook();
        auto it = items_.find(std::string(key));
        return it == items_.end() ? nullptr : it->second;
    }
    void Put(std::string_view key, std::shared_ptr<T> value) {
        Hook();
        items_[std::string(key)] = std::move(value);
    }
    void Clear() { items_.clear(); }

private:
    void Hook() {
        if (hooked_) return;
        hooked_ = true;
        World::Get().onReset.Add([this] { Clear(); });
    }
    std::map<std::string, std::shared_ptr<T>> items_;
    bool hooked_ = false;
};

// The file for an asset path under the assets folder: as given when it exists, else with the first extension
// that exists; empty when none does.
std::string ResolveAssetFile(std::string_view path, std::initializer_list<const char*> extensions);

}  // namespace engine
