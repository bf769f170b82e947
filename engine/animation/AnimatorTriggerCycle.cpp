/*
 * Steps through a list of text commands on a timer and carries them out on an animator or as
 * messages to an entity. Update keeps the clock and picks the step, Parse turns its text into
 * Action records, and Run executes them. The two sides share hold_: Update sets it to the interval
 * before Run, and a "~" action overrides it for that step.
 */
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

// Strips spaces and tabs only. Blank text gives an empty string, and b is used only when a was
// found.
std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// Succeeds only if strtod consumes the whole text, so "2x" fails even though out already holds 2.
bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

}  // namespace

void AnimatorTriggerCycle::Update() {
    if (steps.empty()) return;
    ticker_ += Time::deltaTime;
    // The first step waits for startDelay, each later one for the hold the step before it left.
    float due = begun_ ? hold_ : startDelay;
    if (ticker_ < due) return;
    // Subtracting instead of zeroing carries the overshoot: at 1.6 with 1.5 due, 0.1 already
    // counts towards the next step.
    ticker_ -= due;
    begun_ = true;
    // Tested before indexing, so a list that became shorter also wraps or stops here.
    if (next_ >= steps.size()) {
        if (!loop) return;
        next_ = 0;
    }
    hold_ = interval;
    // Compared by value, so steps edited at run time are parsed again and parsed_ keeps one entry
    // per step for next_ to index.
    if (parsedFrom_ != steps) {
        parsedFrom_ = steps;
        parsed_.clear();
        for (const std::string& step : steps) parsed_.push_back(Parse(step));
    }
    Run(parsed_[next_++]);
}

// Bypasses the cache and leaves next_ alone, but a "~" in the step still changes the wait of a
// cycle that has begun.
void AnimatorTriggerCycle::RunStep(const std::string& step) {
    Run(Parse(step));
}

// For example, "send:Hips/Gun>Play=2; ~3" gives a Send with path "Hips/Gun", name "Play" and
// number 2, then a Hold of 3.
std::vector<AnimatorTriggerCycle::Action> AnimatorTriggerCycle::Parse(const std::string& step) {
    std::vector<Action> out;
    std::string_view rest = step;
    while (!rest.empty()) {
        size_t cut = rest.find(';');
        std::string action = Trim(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (action.empty()) continue;
        Action& act = out.emplace_back();
        act.text = action;
        if (action[0] == '~') {
            double seconds = 0;
            bool ok = ParseNumber(action.substr(1), seconds) && seconds >= 0;
            // A negative or unreadable time is kept as BadHold, so that Run can warn with the
            // original text.
            act.kind = ok ? Action::Kind::Hold : Action::Kind::BadHold;
            act.number = seconds;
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
            act.kind = Action::Kind::Send;
            if (size_t gt = name.find('>'); gt != std::string::npos) {
                act.path = name.substr(0, gt);
                name = name.substr(gt + 1);
            }
            double number = 0;
            // With nothing after "=", the message goes out just as it would without the "=".
            if (!value.empty()) {
                act.arg.hasArg = true;
                if (ParseNumber(value, number))
                    act.arg.number = number;
                else
                    act.arg.text = value;
            }
        } else if (verb.empty()) {
            act.kind = Action::Kind::Trigger;
        } else if (verb == "play") {
            act.kind = Action::Kind::Play;
        } else if (verb == "bool" && ParseNumber(value, act.number)) {
            act.kind = Action::Kind::Bool;
        } else if (verb == "float" && ParseNumber(value, act.number)) {
            act.kind = Action::Kind::Float;
        }
        // A bool or float without a readable number, or an unfamiliar verb, gets here with its
        // kind still Unknown, and Run reports it.
        act.name = name;
    }
    return out;
}

void AnimatorTriggerCycle::Run(const std::vector<Action>& actions) {
    Animator* a = animator ? animator.Get() : entity().GetComponent<Animator>();
    for (const Action& act : actions) {
        auto warn = [&](const char* why) {
            Log::Warning("AnimatorTriggerCycle on " + entity().name() + ": step \"" + act.text + "\" " + why);
        };
        // These kinds work without an animator, so they are dealt with before the null check
        // below.
        switch (act.kind) {
            case Action::Kind::Hold:
                hold_ = static_cast<float>(act.number);
                continue;
            case Action::Kind::BadHold:
                warn("has a bad hold time");
                continue;
            case Action::Kind::Send: {
                Entity* target = a ? &a->entity() : &entity();
                if (!act.path.empty()) target = target->Find(act.path);
                // A path that finds nothing and a message that nobody takes end in the same
                // warning.
                if (!target || target->SendMessage(act.name, act.arg) == 0) warn("reached no receiver");
                continue;
            }
            default:
                break;
        }
        if (!a) {
            warn("has no animator to act on");
            continue;
        }
        switch (act.kind) {
            case Action::Kind::Trigger:
                a->SetTrigger(act.name);
                break;
            case Action::Kind::Play:
                a->Play(act.name, -1, 0);
                break;
            case Action::Kind::Bool:
                a->SetBool(act.name, act.number != 0);
                break;
            case Action::Kind::Float:
                a->SetFloat(act.name, static_cast<float>(act.number));
                break;
            default:
                // Unknown actions get here only when there is an animator; otherwise the warning
                // above has already been given.
                warn("is not understood");
        }
    }
}

}  // namespace engine
