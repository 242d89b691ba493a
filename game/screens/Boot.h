#pragma once
// The boot scene and the scene loaders: a splash that moves on to the game scene after 1 s, or
// a loading bar that fills over `fillDuration` while the game scene is loaded after
// `loadDelay` seconds; and two components that load a scene by its build position.

#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game {

class SplashHandler : public engine::Component {
  public:
    static constexpr float kWaitSeconds = 1.0f;
    void Start() override;

  private:
    engine::Coroutine LoadLater();
};

class Loadingsplash : public engine::Component {
  public:
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::Text> barText;
    std::string sceneName = "GameScene";
    int loadDelay = 2;       // [s] before the next scene is loaded
    float fillDuration = 2;  // [s] for the bar to fill
    float fillAmount = 0;
    float fillSpeed = 0;  // fill per second

    // The label for a fill in 0..1: the rounded percentage without leading zeros and nothing
    // for 0, then "%" ("%", "50%", "100%").
    static std::string PercentLabel(float fill);

    void Start() override;
    void Update() override;

  private:
    engine::Coroutine LoadScene();
    engine::Coroutine Fill();
};

class MenuManager : public engine::Component {
  public:
    // Loads the scene at build position `levelNo` in place of the current one.
    void Load(int levelNo);
};

class HomeBtn : public engine::Component {
  public:
    void Load(int levelNo);
};

}  // namespace game
