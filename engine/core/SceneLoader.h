#pragma once
// Builds entities from the JSON data format of scenes, prefabs and view templates (documented in the README).
// An entity with "prefab" is a copy of the template; its "components" with "override": true change the
// copy's component of that type (a load error when it has none), and its "overrides" change parts of the copy
// reached by path:
//   "overrides": [ { "path": "Body/Hat", "active": false },
//                  { "path": "Sign", "components": [ { "type": "Text", "override": true, "text": "7" } ] } ]
// A path that names no part is a load error. Messages name the place in the data: "Guard/Turner.turns[1]".
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Entity;
class Scene;
class LoadContext;
class Component;

// A scene file built over several calls, so a background load can spread it over frames: the text is parsed
// up front, each Step builds root entities (each with all its children) until its time is up, and the step
// that builds the last one resolves the references between them. Errors are as Populate's.
class SceneBuild {
public:
    SceneBuild(Scene& scene, std::string_view json, std::string_view source);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Builds root entities until budgetMs has passed (at least one; budgetMs <= 0 builds them all). True once
    // the scene is complete.
    bool Step(double budgetMs);
    bool done() const;
    float progress() const;  // share of the root entities built, 0 to 1
    int errors() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

class SceneLoader {
public:
    // Creates the file's entities in scene (not yet live); returns the number of errors (each logged).
    static int Populate(Scene& scene, std::string_view json, std::string_view source);
    // Creates one entity tree described by an "entities" item; parent may be null (a root of scene).
    static Entity* ReadEntity(const nlohmann::json& j, Scene& scene, Entity* parent, LoadContext& ctx);
    // Applies a component's members ("type", "id", "enabled" excluded) to its fields.
    static void ReadFields(Component& c, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace engine
