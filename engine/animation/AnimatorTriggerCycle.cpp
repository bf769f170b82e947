#include "engine/animation/AnimatorTriggerCycle.h"

#include <cstdlib>

#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

ZP_COMPONENT(AnimatorTriggerCycle, "AnimatorTriggerCycle") {
    type.Field("animator", &AnimatorTriggerCycle::animator);
    type.Field("steps", &AnimatorTriggerCycle::steps);
    type.Field("interval", &AnimatorTriggerCycle::interval);
    type.Field("startDelay", &AnimatorTriggerCycle::startDelay);
    type.Field("loop", &AnimatorTriggerCycle::loop);
}

namespace {

std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

}  // namespace

void AnimatorTriggerCycle::Update() {
    if (steps.empty()) return;
    ticker_ += Time::deltaTime;
    float due = begun_ ? hold_ : startDelay;
    if (ticker_ < due) return;
    ticker_ -= due;
    begun_ = true;
    if (next_ >= steps.size()) {
        if (!loop) return;
        next_ = 0;
    }
    hold_ = interval;
    RunStep(steps[next_++]);
}

void AnimatorTriggerCycle::RunStep(const std::string& step) {
    Animator* a = animator ? animator.Get() : entity().GetComponent<Animator>();
    std::string_view rest = step;
    while (!rest.empty()) {
        size_t cut = rest.find(';');
        std::string action = Trim(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (action.empty()) continue;
        auto warn = [&](const char* why) {
            Log::Warning("AnimatorTriggerCycle on " + entity().name() + ": step \"" + action + "\" " + why);
        };
        if (action[0] == '~') {
            double seconds = 0;
            if (ParseNumber(action.substr(1), seconds) && seconds >= 0)
                hold_ = static_cast<float>(seconds);
            else
                warn("has a bad hold time");
            continue;
        }
        size_t colon = action.find(':');
        std::string verb = colon == std::string::npos ? std::string() : action.substr(0, colon);
        std::string arg = colon == std::string::npos ? action : action.substr(colon + 1);
        std::string name = arg, value;
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (verb == "send") {
            Entity* target = a ? &a->entity() : &entity();
            if (size_t gt = name.find('>'); gt != std::string::npos) {
                target = target->Find(name.substr(0, gt));
                name = name.substr(gt + 1);
            }
            MethodArg m;
            double number = 0;
            if (!value.empty()) {
                m.hasArg = true;
                if (ParseNumber(value, number))
                    m.number = number;
                else
                    m.text = value;
            }
            if (!target || target->SendMessage(name, m) == 0) warn("reached no receiver");
            continue;
        }
        if (!a) {
            warn("has no animator to act on");
            continue;
        }
        double number = 0;
        if (verb.empty())
            a->SetTrigger(name);
        else if (verb == "play")
            a->Play(name, -1, 0);
        else if (verb == "bool" && ParseNumber(value, number))
            a->SetBool(name, number != 0);
        else if (verb == "float" && ParseNumber(value, number))
            a->SetFloat(name, static_cast<float>(number));
        else
            warn("is not understood");
    }
}

}  // namespace engine
