#pragma once
// Lets data name UI assets and bindings in a component's declaration:
//   type.Field("sprites", &SettingView::sprites);   // ["Textures/On", {"texture": "Textures/Atlas", "rect":
//   [0, 0, 64, 64]}] type.Field("onClick", &Button::onClick);         // [{"target": {"ref": 4}, "method":
//   "OnClose"}]
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIEvent.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Sprite>& out, LoadContext& ctx);
    static void Copy(const std::shared_ptr<Sprite>& s, std::shared_ptr<Sprite>& d, CloneContext&) { d = s; }
    static void Write(const std::shared_ptr<Sprite>& v, nlohmann::json& j);
};

template <>
struct FieldCodec<UIEvent> {
    static void Read(const nlohmann::json& j, UIEvent& out, LoadContext& ctx);
    // Copies bind the copy's own entities; handlers added by code stay with the original.
    static void Copy(const UIEvent& s, UIEvent& d, CloneContext& ctx);
    static void Write(const UIEvent& v, nlohmann::json& j);
};

}  // namespace engine
