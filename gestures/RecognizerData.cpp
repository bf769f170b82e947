/*
 * Adds template lines to the record's text through TemplateText::AppendLine.
 */
#include "gestures/RecognizerData.h"

#include "gestures/TemplateText.h"

bool RecognizerData::Add(std::string_view name, std::span<const glm::vec2> points) {
    return TemplateText::AppendLine(Content, name, points);
}
