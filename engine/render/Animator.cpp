/*
 * Plays sprite animations as a small state machine: a controller supplies states, transitions and
 * parameter defaults, while the animator keeps its own parameter values, current state name and
 * seconds spent in it. Advance takes at most one transition, moves the clock on and ends in
 * ShowFrame, which passes a frame name to a SpriteTarget component of the same object. The
 * setters, Play, Start and Advance begin with EnsureParameters, which starts afresh when the
 * controller has changed; the const getters do not, so they read what the last binding left.
 */
#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/render/Render.h"

namespace engine {

// The pointer leads into `states`, so it holds only until that vector changes. Where two states
// share a name the first one wins.
const AnimatorState* AnimatorController::FindState(const std::string& name) const {
    for (const AnimatorState& s : states) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

namespace {

// Length in seconds, kept above zero because normalizedTime divides by it: 8 frames at 4 per
// second last 2 s, and a state with no frames and no rate counts as 1 s.
float StateLength(const AnimatorState& s) {
    float fps = s.framesPerSecond > 0 ? s.framesPerSecond : 1.0f;
    return std::max(static_cast<float>(s.frames.size()), 1.0f) / fps;
}

}  // namespace

Animator::Value* Animator::Find(const std::string& name) {
    for (Value& v : values) {
        if (v.name == name) {
            return &v;
        }
    }
    return nullptr;
}

const Animator::Value* Animator::Find(const std::string& name) const {
    for (const Value& v : values) {
        if (v.name == name) {
            return &v;
        }
    }
    return nullptr;
}

void Animator::SetController(AnimatorController* value) {
    controller = Ref<AnimatorController>(value);
    EnsureParameters();
}

void Animator::EnsureParameters() {
    const AnimatorController* c = controller.Get();
    // Compared by address: setting the same controller again keeps the parameter values and the
    // running state.
    if (c == boundController) {
        return;
    }
    boundController = c;
    values.clear();
    stateName.clear();
    // Forgotten so that ShowFrame passes on the new controller's first frame even if it has the
    // same name as the last one shown.
    frameShown.clear();
    stateTime = 0;
    if (c == nullptr) {
        return;
    }
    for (const AnimatorParameter& p : c->parameters) {
        values.push_back({p.name, p.kind, p.defaultValue});
    }
    std::string first = c->defaultState;
    if (first.empty() && !c->states.empty()) {
        first = c->states.front().name;
    }
    if (!first.empty()) {
        Enter(first, 0);
    }
}

void Animator::SetFloat(const std::string& name, float value) {
    EnsureParameters();
    // A name the controller does not declare is ignored; setters never add parameters.
    if (Value* v = Find(name)) {
        v->value = value;
    }
}

void Animator::SetInteger(const std::string& name, int value) {
    // All kinds of parameter share one float store, so whole numbers beyond 16777216 may be
    // rounded.
    SetFloat(name, static_cast<float>(value));
}

void Animator::SetBool(const std::string& name, bool value) {
    SetFloat(name, value ? 1.0f : 0.0f);
}

// The trigger stays at 1 until Advance takes a transition that tests it, or ResetTrigger clears
// it.
void Animator::SetTrigger(const std::string& name) {
    SetFloat(name, 1.0f);
}

void Animator::ResetTrigger(const std::string& name) {
    SetFloat(name, 0.0f);
}

float Animator::GetFloat(const std::string& name) const {
    const Value* v = Find(name);
    return v != nullptr ? v->value : 0.0f;
}

int Animator::GetInteger(const std::string& name) const {
    // Rounds to the nearest whole number, halves away from zero: 2.6 reads as 3.
    return static_cast<int>(std::lround(GetFloat(name)));
}

bool Animator::GetBool(const std::string& name) const {
    return GetFloat(name) != 0.0f;
}

// `normalized` is a fraction of the state's length: 0.5 in a 2 s state starts at 1 s. The frame
// changes at once, without waiting for Advance, and an unknown name leaves the current state
// running.
bool Animator::Play(const std::string& state, float normalized) {
    EnsureParameters();
    const AnimatorController* c = controller.Get();
    if (c == nullptr || c->FindState(state) == nullptr) {
        log::Warning("[Animator] " + gameObject().Path() + ": no state '" + state + "' to play");
        return false;
    }
    Enter(state, normalized);
    ShowFrame();
    return true;
}

// Not wrapped for looping states: 5 s into a 2 s loop gives 2.5, so an exit time above 1 waits for
// further rounds.
float Animator::normalizedTime() const {
    const AnimatorController* c = controller.Get();
    const AnimatorState* s = c != nullptr ? c->FindState(stateName) : nullptr;
    return s != nullptr ? stateTime / StateLength(*s) : 0.0f;
}

void Animator::Enter(const std::string& state, float normalized) {
    stateName = state;
    const AnimatorController* c = controller.Get();
    const AnimatorState* s = c != nullptr ? c->FindState(state) : nullptr;
    stateTime = s != nullptr ? normalized * StateLength(*s) : 0.0f;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& cond : t.conditions) {
        const Value* v = Find(cond.parameter);
        // A missing parameter counts as 0, so IfNot holds for it and If does not.
        float x = v != nullptr ? v->value : 0.0f;
        bool ok = false;
        switch (cond.mode) {
            case AnimatorConditionMode::If:
                ok = x != 0.0f;
                break;
            case AnimatorConditionMode::IfNot:
                ok = x == 0.0f;
                break;
            case AnimatorConditionMode::Greater:
                ok = x > cond.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = x < cond.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = x == cond.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = x != cond.threshold;
                break;
        }
        if (!ok) {
            return false;
        }
    }
    // Measured in the state now playing, also for transitions from "Any".
    if (t.hasExitTime && normalizedTime() < t.exitTime) {
        return false;
    }
    return true;
}

void Animator::Start() {
    EnsureParameters();
    ShowFrame();
}

void Animator::Update() {
    Advance(Time::deltaTime());
}

void Animator::Advance(float dt) {
    EnsureParameters();
    const AnimatorController* c = controller.Get();
    if (c == nullptr) {
        return;
    }
    // Transitions from any state are checked before those of the current state; the first
    // whose conditions hold is taken, and the triggers it tested are used up.
    for (int pass = 0; pass < 2; ++pass) {
        bool moved = false;
        for (const AnimatorTransition& t : c->transitions) {
            bool fromHere = pass == 0 ? t.from == "Any" : t.from == stateName;
            // A transition into the current state is passed over; otherwise a lasting condition on
            // an "Any" transition would restart the state on every call.
            if (!fromHere || t.to == stateName || !ConditionsHold(t)) {
                continue;
            }
            for (const AnimatorCondition& cond : t.conditions) {
                Value* v = Find(cond.parameter);
                if (v != nullptr && v->type == AnimatorParameterType::Trigger) {
                    v->value = 0;
                }
            }
            if (c->FindState(t.to) == nullptr) {
                log::Warning("[Animator] " + gameObject().Path() +
                             ": transition to unknown state '" + t.to + "'");
                continue;
            }
            Enter(t.to, 0);
            moved = true;
            break;
        }
        if (moved) {
            break;
        }
    }
    const AnimatorState* s = c->FindState(stateName);
    if (s != nullptr) {
        // Added after the transitions, so exit times are judged on the time reached by the
        // previous call, and a state just entered receives the whole of this `dt`.
        stateTime += dt * speed * s->speed;
    }
    ShowFrame();
}

void Animator::ShowFrame() {
    const AnimatorController* c = controller.Get();
    const AnimatorState* s = c != nullptr ? c->FindState(stateName) : nullptr;
    if (s == nullptr || s->frames.empty()) {
        return;
    }
    int n = static_cast<int>(s->frames.size());
    // At 10 frames per second, 0.65 s gives index 6; with 4 frames a loop shows frame 2 and a
    // state that does not loop holds frame 3. Negative time, possible with a negative speed, shows
    // frame 0.
    int index = static_cast<int>(std::floor(std::max(stateTime, 0.0f) * s->framesPerSecond));
    index = s->loop ? index % n : std::min(index, n - 1);
    const std::string& frame = s->frames[static_cast<size_t>(index)];
    if (frame == frameShown) {
        return;
    }
    frameShown = frame;
    for (const auto& comp : gameObject().components()) {
        if (auto* target = dynamic_cast<SpriteTarget*>(comp.get())) {
            target->SetAnimatedSprite(frame);
            return;
        }
    }
}

}  // namespace engine
