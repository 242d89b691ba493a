#pragma once
// The primary pointer (mouse or first touch) and keys, as one frame sees them.
//
// Platform backends and tests feed events with the Inject* functions at any time; the frame
// loop applies them at the start of the next frame (BeginFrame), so "pressed this frame" and
// "released this frame" hold for exactly one frame.

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace engine {

enum class Key {
    Escape,
    Back,  // the device back action (Android back gesture, mouse back button)
    Return,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Space,
    Tab,
};

// One event as the platform delivered it: a pointer press, move or release at `position`, a
// key, or typed text.
struct InputEvent {
    enum class Kind { Down, Move, Up, Key, Text };
    Kind kind = Kind::Move;
    glm::vec2 position{0};
    Key key = Key::Escape;
    std::string text;

    bool operator==(const InputEvent&) const = default;
};

class Input {
  public:
    // Pointer position in window pixels, origin top-left, y down.
    static glm::vec2 pointerPosition();
    static bool GetPointerHeld();
    static bool GetPointerDown();  // went down this frame
    static bool GetPointerUp();    // went up this frame
    static bool GetKeyDown(Key key);
    // Text typed this frame (UTF-8), for input fields.
    static const std::string& TextEntered();

    static void InjectPointerDown(glm::vec2 position);
    static void InjectPointerMove(glm::vec2 position);
    static void InjectPointerUp(glm::vec2 position);
    static void InjectKeyDown(Key key);
    static void InjectText(const std::string& utf8);
    static void Inject(const InputEvent& event);
    // The events the last BeginFrame applied, in order (what a session recording keeps).
    static const std::vector<InputEvent>& AppliedThisFrame();

    // Applies the queued events; called by the frame loop once per frame.
    static void BeginFrame();
    // Forgets every queued event and the held state (tests, scene restarts).
    static void Reset();
};

}  // namespace engine
