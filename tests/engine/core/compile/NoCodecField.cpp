// Must not compile: a field whose type has no codec stops the build with one readable line.
#include <map>

#include "engine/core/Fields.h"

struct Scores : engine::Component {
    std::map<int, int> byLevel;
};

ZP_COMPONENT(Scores, "Test.Scores") {
    type.Field("byLevel", &Scores::byLevel);
}
