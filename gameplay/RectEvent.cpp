#include "gameplay/RectEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(RectEventListener, "RectEventListener") {
    type.Field("Event", &RectEventListener::Event);
    type.Field("Response", &RectEventListener::Response);
}
