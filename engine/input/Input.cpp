#include "engine/input/Input.h"

#include <algorithm>

namespace engine {
namespace {

enum class EventKind { Down, Move, Up, Key, Text };

struct Event {
    explicit Event(EventKind k, glm::vec2 p = glm::vec2(0), Key k2 = Key::Escape,
                   std::string t = {})
        : kind(k), position(p), key(k2), text(std::move(t)) {}
    EventKind kind;
    glm::vec2 position{0};
    Key key = Key::Escape;
    std::string text;
};

struct State {
    std::vector<Event> queue;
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
    S().queue.emplace_back(EventKind::Down, p);
}
void Input::InjectPointerMove(glm::vec2 p) {
    S().queue.emplace_back(EventKind::Move, p);
}
void Input::InjectPointerUp(glm::vec2 p) {
    S().queue.emplace_back(EventKind::Up, p);
}
void Input::InjectKeyDown(Key key) {
    S().queue.emplace_back(EventKind::Key, glm::vec2(0), key);
}
void Input::InjectText(const std::string& utf8) {
    S().queue.emplace_back(EventKind::Text, glm::vec2(0), Key::Escape, utf8);
}

void Input::BeginFrame() {
    State& s = S();
    s.down = false;
    s.up = false;
    s.keys.clear();
    s.text.clear();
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
    s.queue.clear();
}

void Input::Reset() {
    S() = State{};
}

}  // namespace engine
