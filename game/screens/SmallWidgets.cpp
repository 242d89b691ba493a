/*
 * Drives three independent menu widgets: a gem total, a typewriter text and a slider that copies
 * another. The gem total changes when a GemChange event arrives, while the other two do their work
 * in Update.
 */
#include "game/screens/SmallWidgets.h"

#include "engine/time/Time.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"

namespace game {

void CurrencyGem::Start() {
    Display(SaveData::Gem());
    EventDispatcher::Instance()->AddListener<EventKey::GemChange>(this, &CurrencyGem::OnGemChange);
    // Tells OnDestroy that Start ran, so a widget destroyed earlier removes no listener.
    listening = true;
}

void CurrencyGem::OnDestroy() {
    if (listening) {
        EventDispatcher::Instance()->RemoveListener<EventKey::GemChange>(this,
                                                                         &CurrencyGem::OnGemChange);
    }
}

void CurrencyGem::OnGemChange(EventKey::GemChange data) {
    Display(data.gem);
}

void CurrencyGem::Display(int gem) {
    if (gemValue) {
        gemValue->SetText(std::to_string(gem));
    }
    if (gemAnim) {
        gemAnim->SetTrigger("Changed");
    }
}

void TextAnimation::Start() {
    if (textComponent) {
        fullText = textComponent->text;
    } else if (textmeshComponent) {
        fullText = textmeshComponent->text;
    }
    // Blanked only after the full text has been captured above.
    Write("");
}

void TextAnimation::Write(const std::string& value) {
    if (textComponent) {
        textComponent->SetText(value);
    } else if (textmeshComponent) {
        textmeshComponent->text = value;
    }
}

void TextAnimation::Update() {
    if (currentText == fullText) {
        return;
    }
    timeElapsed += engine::Time::deltaTime();
    // At most one character appears per update, and the time left over is dropped: with 0.02 s
    // frames and a 0.05 s delay, one appears every 0.06 s.
    if (timeElapsed <= delayBetweenCharacters) {
        return;
    }
    timeElapsed = 0;
    // One whole UTF-8 character: its lead byte and the continuation bytes after it.
    std::size_t end = static_cast<std::size_t>(characterIndex) + 1;
    while (end < fullText.size() && (static_cast<unsigned char>(fullText[end]) & 0xC0) == 0x80) {
        ++end;
    }
    // A byte offset, not a count of characters: after a leading two-byte "é" it is 2.
    characterIndex = static_cast<int>(end);
    currentText = fullText.substr(0, end);
    Write(currentText);
}

void ValueSliderConstraint::Update() {
    if (isActive && slider && sourceSlider) {
        slider->SetValue(sourceSlider->value);
    }
}

}  // namespace game
