#pragma once
// A holder of a self-contained panel that removes itself when closed (the fortune wheel): each
// time the holder is shown and holds no copy, a copy of the template at `prefab` (a resource
// path, loaded then: the panel's module need not be loaded with the online panels) is made
// inside it; when the copy is gone, the holder hides, so the online panels know it closed.

#include <string>

#include "engine/core/Core.h"

namespace game {

class PanelSpawner : public engine::Component {
  public:
    std::string prefab;

    // The copy shown now; null while none is.
    engine::GameObject* spawned() const { return copy.Get(); }

    void OnEnable() override;
    void Update() override;

  private:
    engine::Ref<engine::GameObject> copy;
    bool hadCopy = false;
};

}  // namespace game
