#pragma once
// Small widgets of the menus: the gem total display, a typewriter text effect and a slider
// that mirrors another.

#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/core/EventKey.h"

namespace game {

// Shows the saved gem total and follows every change of it.
class CurrencyGem : public engine::Component {
  public:
    engine::Ref<engine::Text> gemValue;
    // Played on every change (a "Changed" trigger), when set.
    engine::Ref<engine::Animator> gemAnim;

    void Start() override;
    void OnDestroy() override;

  private:
    void OnGemChange(EventKey::GemChange data);
    void Display(int gem);
    bool listening = false;
};

// Types the text of `textComponent` out one character at a time.
class TextAnimation : public engine::Component {
  public:
    float delayBetweenCharacters = 0.05f;  // [s]
    engine::Ref<engine::Text> textComponent;
    engine::Ref<engine::TextMesh> textmeshComponent;
    std::string fullText;
    std::string currentText;
    float timeElapsed = 0;
    int characterIndex = 0;

    void Start() override;
    void Update() override;

  private:
    void Write(const std::string& value);
};

// Keeps `slider` at the value of `sourceSlider` while active.
class ValueSliderConstraint : public engine::Component {
  public:
    engine::Ref<engine::Slider> sourceSlider;
    engine::Ref<engine::Slider> slider;
    bool isActive = true;

    void Update() override;
};

}  // namespace game
