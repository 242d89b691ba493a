/*
 * Fills the parts of a row that the three shop tabs have in common and handles the tap on an owned
 * skin. The functions keep no state: they write to the references a row passes in and skip those
 * that are empty. EquipSkin closes the loop, since the choice it saves is read back when the
 * container refills the rows.
 */
#include "game/shop/ItemCommon.h"

#include "game/data/SaveData.h"
#include "game/level/AudioManager.h"
#include "game/shop/ShopContainer.h"

namespace game::shop_rows {

std::string EffectValueText(EffectType type, int valueEffect) {
    if (type == EffectType::Standard) {
        return {};
    }
    return "+" + std::to_string(valueEffect) + "%";
}

void ShowEffect(const engine::Ref<engine::Text>& name, const engine::Ref<engine::Text>& value,
                EffectType type, int valueEffect) {
    if (name) {
        name->SetText(EffectTypeName(type));
    }
    if (value) {
        value->SetText(EffectValueText(type, valueEffect));
    }
}

void ShowPreview(const engine::Ref<engine::Animator>& anim,
                 engine::AnimatorController* animatorController) {
    engine::Animator* a = anim.Get();
    if (a == nullptr || animatorController == nullptr) {
        return;
    }
    a->SetController(animatorController);
    a->SetFloat("Velocity", 1.0f);
}

void Rebind(const engine::Ref<RippleButton>& button, std::function<void()> handler) {
    if (RippleButton* b = button.Get()) {
        // Rows are filled again on each InitShop, so without the removal one tap would run a
        // handler per refill.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(handler));
    }
}

void SetSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (image) {
        image->SetSprite(sprite);
    }
}

void EquipSkin(engine::Component& row, int id) {
    if (auto* audio = AudioManager::Instance()) {
        audio->SkinSwitchSound();
    }
    // Saved before the refill, because InitShop picks the current row from this record.
    SaveData::SetCurrentSkin(id);
    if (auto* container = row.gameObject().GetComponentInParent<ShopContainer>()) {
        container->InitShop();
    }
}

}  // namespace game::shop_rows
