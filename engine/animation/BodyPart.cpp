/*
 * Registers a body part's mesh and material slot as named, loadable data fields.
 */
#include "engine/animation/BodyPart.h"

#include "engine/core/Fields.h"
#include "engine/render/AssetFields.h"

namespace engine {

ZP_COMPONENT(BodyPart, "BodyPart") {
    type.Field("mesh", &BodyPart::mesh);
    type.Field("slot", &BodyPart::slot);
}

}  // namespace engine
