#pragma once
// Lets data name UI assets in a component's declaration (bound calls such as onClick are read by Fields.h):
//   type.Field("sprites", &SettingView::sprites);
//   // ["Textures/On", {"texture": "Textures/Atlas", "rect": [0, 0, 64, 64]}]
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/Sprite.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Sprite>& out, LoadContext& ctx);
    static void Copy(const std::shared_ptr<Sprite>& s, std::shared_ptr<Sprite>& d, CloneContext&) { d = s; }
    static void Write(const std::shared_ptr<Sprite>& v, nlohmann::json& j);
};

}  // namespace engine
