/*
 * Collects injected events in a queue and turns them into one frame's view of pointer, keys and
 * text. The Inject functions append to a State shared by the whole process; BeginFrame clears the
 * per-frame results and replays the queue in order, and the getters then give the same answers
 * until it runs again. Position and held carry over from frame to frame, while down, up, keys and
 * text start afresh.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {
namespace {

using EventKind = InputEvent::Kind;
using Event = InputEvent;

Event MakeEvent(EventKind kind, glm::vec2 p = glm::vec2(0), Key key = Key::Escape,
                std::string text = {}) {
    return Event{kind, p, key, std::move(text)};
}

struct State {
    std::vector<Event> queue;
    std::vector<Event> applied;  // by the last BeginFrame
    glm::vec2 position{0};
    bool held = false;
    bool down = false;
    bool up = false;
    std::vector<Key> keys;
    std::string text;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

glm::vec2 Input::pointerPosition() {
    return S().position;
}
bool Input::GetPointerHeld() {
    return S().held;
}
bool Input::GetPointerDown() {
    return S().down;
}
bool Input::GetPointerUp() {
    return S().up;
}

bool Input::GetKeyDown(Key key) {
    const auto& keys = S().keys;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

const std::string& Input::TextEntered() {
    return S().text;
}

void Input::InjectPointerDown(glm::vec2 p) {
    S().queue.push_back(MakeEvent(EventKind::Down, p));
}
void Input::InjectPointerMove(glm::vec2 p) {
    S().queue.push_back(MakeEvent(EventKind::Move, p));
}
void Input::InjectPointerUp(glm::vec2 p) {
    S().queue.push_back(MakeEvent(EventKind::Up, p));
}
void Input::InjectKeyDown(Key key) {
    S().queue.push_back(MakeEvent(EventKind::Key, glm::vec2(0), key));
}
void Input::InjectText(const std::string& utf8) {
    // The key is filler here, as in pointer events, so readers have to check kind before using it.
    S().queue.push_back(MakeEvent(EventKind::Text, glm::vec2(0), Key::Escape, utf8));
}

void Input::Inject(const InputEvent& event) {
    S().queue.push_back(event);
}

const std::vector<InputEvent>& Input::AppliedThisFrame() {
    return S().applied;
}

void Input::BeginFrame() {
    State& s = S();
    s.down = false;
    s.up = false;
    s.keys.clear();
    s.text.clear();
    // Order matters: a press and release queued together leave down and up both true and held
    // false, so a quick tap is still seen.
    for (const Event& e : s.queue) {
        switch (e.kind) {
            case EventKind::Down:
                s.position = e.position;
                s.held = true;
                s.down = true;
                break;
            case EventKind::Move:
                s.position = e.position;
                break;
            case EventKind::Up:
                s.position = e.position;
                s.held = false;
                s.up = true;
                break;
            case EventKind::Key:
                s.keys.push_back(e.key);
                break;
            case EventKind::Text:
                s.text += e.text;
                break;
        }
    }
    // The swap keeps this frame's events for AppliedThisFrame; the clear then drops the previous
    // frame's events, which the swap moved into the queue.
    s.applied.swap(s.queue);
    s.queue.clear();
}

void Input::Reset() {
    S() = State{};
}

}  // namespace engine
