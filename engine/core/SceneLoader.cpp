/*
 * Builds a scene's entities from JSON text. SceneBuild parses the document once, then each Step
 * reads top-level entities until its time budget is spent; ReadEntity handles one item and
 * recurses into its children. Errors are counted in the shared LoadContext, and most skip just the
 * item at fault, so a partly wrong file still gives a partly filled scene. Deferred work runs
 * after the last entity, when the whole scene exists.
 */
#include "engine/core/SceneLoader.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/LayerField.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

using nlohmann::json;

namespace {

// Absent keys leave the current values, so a prefab copy keeps the template's transform where the
// item says nothing. A single number scales all axes: 2 gives (2, 2, 2).
void ReadTransform(Entity& e, const json& j, LoadContext& ctx) {
    Transform& t = e.transform();
    if (j.contains("position")) FieldCodec<Vector3>::Read(j["position"], t.localPosition, ctx);
    if (j.contains("rotation")) FieldCodec<Quaternion>::Read(j["rotation"], t.localRotation, ctx);
    if (j.contains("scale")) {
        if (j["scale"].is_number())
            t.localScale = Vector3(j["scale"].get<float>());
        else
            FieldCodec<Vector3>::Read(j["scale"], t.localScale, ctx);
    }
}

void ReadComponents(Entity& e, const json& list, LoadContext& ctx) {
    if (!list.is_array()) {
        ctx.Error("\"components\" of " + e.name() + " is not an array");
        return;
    }
    for (const json& cj : list) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx.Error("a component of " + e.name() + " has no \"type\"");
            continue;
        }
        std::string typeName = cj["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(typeName);
        if (!info) {
            ctx.Error("unknown component type " + typeName + " on " + e.name());
            continue;
        }
        // On a prefab copy "override" changes the component the template gave it instead of adding one.
        Component* c = nullptr;
        if (cj.value("override", false)) {
            // The type must match exactly, so a base type's name does not find a derived
            // component. If the entity has several of the type, the last one is changed.
            for (auto& owned : e.components())
                if (owned->GetTypeInfo() == info) c = owned.get();
            if (!c) {
                ctx.Error(e.name() + " has no " + typeName + " to override");
                continue;
            }
        }
        if (!c) {
            if (!info->create) {
                ctx.Error("component type " + typeName + " cannot be created (abstract)");
                continue;
            }
            c = e.AddComponentByName(typeName);
        }
        // The id, like the enabled flag below, is handled here because ReadFields passes over both
        // keys.
        if (cj.contains("id") && cj["id"].is_number_integer()) ctx.Register(cj["id"].get<int64_t>(), c);
        if (cj.contains("enabled") && cj["enabled"].is_boolean()) c->SetEnabled(cj["enabled"].get<bool>());
        LoadContext::Scope at(ctx, e.name(), "/", typeName);
        SceneLoader::ReadFields(*c, cj, ctx);
    }
}

// The part shared by entity items and overrides. Name and active stay with the callers, since
// active has to be applied after everything else.
void ReadEntitySettings(Entity& e, const json& j, LoadContext& ctx) {
    if (j.contains("id") && j["id"].is_number_integer()) ctx.Register(j["id"].get<int64_t>(), &e);
    if (j.contains("layer")) ReadLayer(j["layer"], e.layer, ctx);
    if (j.contains("tag") && j["tag"].is_string()) e.tag = j["tag"].get<std::string>();
    ReadTransform(e, j, ctx);
    if (j.contains("components")) ReadComponents(e, j["components"], ctx);
}

// Changes to parts of a prefab copy, each reached by its path below the copy's root:
//   "overrides": [ { "path": "Body/Hat", "active": false },
//                  { "path": "Sign", "components": [ { "type": "Text", "override": true, "text": "7" } ] } ]
// An override may set what an entity item sets (id, name, layer, tag, transform, components, active) except
// children.
void ReadOverrides(Entity& root, const json& list, LoadContext& ctx) {
    if (!list.is_array()) {
        ctx.Error("\"overrides\" of " + root.name() + " is not an array");
        return;
    }
    for (const json& o : list) {
        if (!o.is_object() || !o.contains("path") || !o["path"].is_string()) {
            ctx.Error("an override of " + root.name() + " has no \"path\"");
            continue;
        }
        std::string path = o["path"].get<std::string>();
        // An empty path is refused: the root's own settings belong in the entity item itself.
        Entity* part = path.empty() ? nullptr : root.Find(path);
        if (!part) {
            ctx.Error(root.name() + " has no part \"" + path + "\" to override");
            continue;
        }
        // Only the children are ignored; the rest of the override still applies.
        if (o.contains("children"))
            ctx.Error("an override cannot add children (" + root.name() + "/" + path + ")");
        if (o.contains("name") && o["name"].is_string()) part->SetName(o["name"].get<std::string>());
        ReadEntitySettings(*part, o, ctx);
        if (o.contains("active") && o["active"].is_boolean()) part->SetActive(o["active"].get<bool>());
    }
}

}  // namespace

// Each key must name a field of the component's type, apart from those the loader uses itself and
// those starting with "//", which serve as comments. An unknown key is reported and the remaining
// ones are still read.
void SceneLoader::ReadFields(Component& c, const json& j, LoadContext& ctx) {
    const TypeInfo* info = c.GetTypeInfo();
    if (!info) return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "id" || key == "enabled" || key == "override" || key.starts_with("//"))
            continue;
        const FieldInfo* f = info->FindField(key);
        if (!f) {
            ctx.Error("type " + info->name + " has no field " + key);
            continue;
        }
        LoadContext::Scope at(ctx, ".", key);
        f->read(c, it.value(), ctx);
    }
}

// Returns null when nothing could be created, and the item's children are then not read either.
// Otherwise the order is fixed: create or copy, name, settings, children, overrides, active.
Entity* SceneLoader::ReadEntity(const json& j, Scene& scene, Entity* parent, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("an entity is not an object");
        return nullptr;
    }
    Entity* e = nullptr;
    if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) {
            ctx.Error("\"prefab\" must be a path");
            return nullptr;
        }
        Entity* original = Prefabs::Load(j["prefab"].get<std::string>());
        if (!original) {
            ctx.Error("prefab " + j["prefab"].get<std::string>() + " is missing");
            return nullptr;
        }
        // The loaded prefab serves as a template: the item's changes go to this copy, not to the
        // original.
        e = Entity::InstantiateInto(*original, scene, parent);
    } else {
        e = scene.CreateEntity(j.value("name", "Entity"));
        // CreateEntity makes every entity a root at first, so a child has to be moved under its
        // parent.
        if (parent) e->SetParent(parent, false);
    }
    if (j.contains("name") && j["name"].is_string()) e->SetName(j["name"].get<std::string>());
    ReadEntitySettings(*e, j, ctx);
    if (j.contains("children")) {
        if (j["children"].is_array())
            for (const json& child : j["children"]) ReadEntity(child, scene, e, ctx);
        else
            ctx.Error("\"children\" of " + e->name() + " is not an array");
    }
    if (j.contains("overrides")) {
        if (j.contains("prefab"))
            ReadOverrides(*e, j["overrides"], ctx);
        else
            ctx.Error("\"overrides\" of " + e->name() + " need a \"prefab\" to change");
    }
    // Applied last, so that components and children are in place before the entity is switched on
    // or off.
    if (j.contains("active") && j["active"].is_boolean()) e->SetActive(j["active"].get<bool>());
    return e;
}

struct SceneBuild::State {
    Scene& scene;
    LoadContext ctx;
    json doc;
    // Points into doc, which must therefore stay unchanged until the build is done.
    const json* entities = nullptr;
    size_t next = 0;
    bool done = false;
    State(Scene& s, std::string_view source) : scene(s), ctx(std::string(source)) {}
};

SceneBuild::SceneBuild(Scene& scene, std::string_view text, std::string_view source)
    : state_(std::make_unique<State>(scene, source)) {
    State& s = *state_;
    // The flags turn exceptions off and allow comments in the text; a syntax error then shows as a
    // discarded value, tested next.
    s.doc = json::parse(text, nullptr, false, true);
    if (s.doc.is_discarded() || !s.doc.is_object()) {
        s.ctx.Error("not a JSON object");
        s.done = true;
    } else if (!s.doc.contains("entities") || !s.doc["entities"].is_array()) {
        s.ctx.Error("no \"entities\" array");
        s.done = true;
    } else {
        s.entities = &s.doc["entities"];
    }
}

SceneBuild::~SceneBuild() = default;

// Returns true once the build is finished, also after a failure. The clock is read between
// top-level entities, so each call builds at least one, and a large subtree can overrun the
// budget. With five entities of 3 ms each and a budget of 4 ms, successive calls build 2, 2 and 1.
// A budget of zero or less builds everything in one call.
bool SceneBuild::Step(double budgetMs) {
    State& s = *state_;
    if (s.done) return true;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    try {
        do {
            // Skipped for an empty array, which goes straight to the deferred work.
            if (s.next < s.entities->size())
                SceneLoader::ReadEntity((*s.entities)[s.next++], s.scene, nullptr, s.ctx);
            if (s.next >= s.entities->size()) {
                // Runs in the same call as the last entity, so what was put off can rely on items
                // that come later in the file.
                s.ctx.RunDeferred();
                s.done = true;
            }
        } while (!s.done &&
                 (budgetMs <= 0 ||
                  std::chrono::duration<double, std::milli>(Clock::now() - start).count() < budgetMs));
    } catch (const std::exception& e) {
        // A value of the wrong kind deep in a field; what was built so far stays.
        s.ctx.Error(std::string("malformed data: ") + e.what());
        // Ends the build for good: later calls return at once, and the remaining entities are not
        // read.
        s.done = true;
    }
    return s.done;
}

bool SceneBuild::done() const {
    return state_->done;
}

// Counts top-level entities alone, whatever the size of their subtrees: one of four read gives
// 0.25. A failed or empty build reports 1, so a caller waiting for completion is not held up.
float SceneBuild::progress() const {
    const State& s = *state_;
    if (s.done || !s.entities || s.entities->empty()) return 1;
    return static_cast<float>(s.next) / static_cast<float>(s.entities->size());
}

int SceneBuild::errors() const {
    return state_->ctx.errors();
}

// Builds the whole scene in one call and returns the number of errors. A result above zero does
// not mean an empty scene, as the entities already built remain.
int SceneLoader::Populate(Scene& scene, std::string_view text, std::string_view source) {
    SceneBuild build(scene, text, source);
    build.Step(0);
    return build.errors();
}

}  // namespace engine
