#pragma once
// A component that writes every hook it receives into a shared journal, for order tests.

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace engine::testing {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Entries read "<object name>.<hook>".
class Recorder : public Component {
  public:
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onAwake;

    void Awake() override {
        Note("Awake");
        if (onAwake) {
            onAwake(*this);
        }
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) {
            onStart(*this);
        }
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Note(const char* hook) { Journal().push_back(gameObject().name() + "." + hook); }
};

// The journal entries of one object, in order; fixed steps left out unless asked for, since
// their count depends on the accumulated time.
inline std::vector<std::string> EntriesOf(const std::string& label, bool withFixed = false) {
    std::vector<std::string> out;
    for (const auto& e : Journal()) {
        if (!withFixed && e.find(".FixedUpdate") != std::string::npos) {
            continue;
        }
        if (e.rfind(label + ".", 0) == 0) {
            out.push_back(e.substr(label.size() + 1));
        }
    }
    return out;
}

}  // namespace engine::testing
