#pragma once

#include <span>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/nrbf/Binding.h"
#include "sdk/RecordLibrary.h"

// The one record of a gesture template file ("numbers.dat", "recognizer.dat"): the template text.
struct RecognizerData {
    std::string Content;

    // Appends one "name|x,y;...;x,y" line (see TemplateText). A name that would break the text is refused
    // with a log line and false.
    bool Add(std::string_view name, std::span<const glm::vec2> points);

    bool operator==(const RecognizerData&) const = default;
};

template <>
struct engine::nrbf::Schema<RecognizerData> {
    static constexpr auto Describe() {
        return Class<RecognizerData>("RecognizerData", Nubrisk::RECORD_LIBRARY,
                                     Field("Content", &RecognizerData::Content));
    }
};
