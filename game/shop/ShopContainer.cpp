/*
 * Turns the skin catalogue into three lists and the lists into rows. Awake splits the catalogue
 * and loads the preview controllers, so it has to run before OnEnable calls InitShop. InitShop can
 * be called again later, as happens after a skin is equipped: it reuses the children of a tab,
 * copies the template where one is lacking and hides the surplus. A skin's index in its list is
 * also its row's child position, which the random unlock in ShopPanel relies on.
 */
#include "game/shop/ShopContainer.h"

#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "game/data/ResourcesData.h"
#include "game/shop/ItemPremium.h"
#include "game/shop/ItemPrizeRoom.h"
#include "game/shop/ItemRegular.h"
#include "game/shop/PlayerSkin.h"

namespace game {

void ShopContainer::Awake() {
    SkinHardData* catalogue = ResourcesData::Instance()->Skin();
    skinData = engine::Ref<SkinHardData>(catalogue);
    // The lists stay empty in this case, so InitShop later just hides whatever rows the containers
    // hold.
    if (catalogue == nullptr) {
        engine::log::Error("[Shop] no skin catalogue; the shop stays empty");
        return;
    }
    Split(*catalogue);
    animators.clear();
    for (int id = 0; id < static_cast<int>(catalogue->animators.size()); ++id) {
        // An id without an animation set still adds a null entry; skipping it would shift the
        // later previews to the wrong ids.
        animators.emplace_back(PlayerSkin::AnimationSet(*catalogue, id));
    }
}

void ShopContainer::OnEnable() {
    InitShop();
}

void ShopContainer::Split(const SkinHardData& catalogue) {
    listSkinRegular.clear();
    listSkinPremium.clear();
    listSkinPrizeRoom.clear();
    for (const SkinsData& skin : catalogue.SkinDatas()) {
        if (skin.skinType == SkinType::Premium) {
            listSkinPremium.push_back(skin);
        } else if (skin.skinType == SkinType::Regular) {
            listSkinRegular.push_back(skin);
        } else {
            listSkinPrizeRoom.push_back(skin);
        }
    }
}

engine::AnimatorController* ShopContainer::PreviewOf(int id) const {
    // Null outside the range; ShowPreview then leaves the row's animator alone.
    return id >= 0 && id < static_cast<int>(animators.size()) ? animators[id].Get() : nullptr;
}

engine::GameObject* ShopContainer::RowAt(engine::Transform* content,
                                         const engine::GameObject* rowTemplate, int index) {
    if (content == nullptr) {
        return nullptr;
    }
    engine::GameObject* row = nullptr;
    if (index < content->childCount()) {
        row = &content->GetChild(index)->gameObject();
    } else if (rowTemplate != nullptr) {
        row = engine::Instantiate(*rowTemplate, content);
    }
    if (row != nullptr) {
        // A reused row may have been hidden by an earlier HideFrom.
        row->SetActive(true);
    }
    return row;
}

void ShopContainer::HideFrom(engine::Transform* content, int count) {
    if (content == nullptr) {
        return;
    }
    // With 3 skins and 5 children, children 3 and 4 are hidden; they are kept for a later fill
    // that needs them.
    for (int i = count; i < content->childCount(); ++i) {
        content->GetChild(i)->gameObject().SetActive(false);
    }
}

void ShopContainer::InitShop() {
    engine::Transform* regular = contentRegular.Get();
    for (int i = 0; i < static_cast<int>(listSkinRegular.size()); ++i) {
        const SkinsData& s = listSkinRegular[i];
        engine::GameObject* row = RowAt(regular, itemRegular.Get(), i);
        // A row that is null or lacks the component is passed over, and the loop goes on with the
        // next skin.
        if (auto* item = row != nullptr ? row->GetComponent<ItemRegular>() : nullptr) {
            item->InitItem(s.icon, s.effectType, s.id, PreviewOf(s.id), s.valueEffect);
        }
    }
    HideFrom(regular, static_cast<int>(listSkinRegular.size()));

    engine::Transform* premium = contentPremium.Get();
    for (int i = 0; i < static_cast<int>(listSkinPremium.size()); ++i) {
        const SkinsData& s = listSkinPremium[i];
        engine::GameObject* row = RowAt(premium, itemPremium.Get(), i);
        if (auto* item = row != nullptr ? row->GetComponent<ItemPremium>() : nullptr) {
            item->InitItem(s.icon, s.effectType, s.id, s.conditionAds, PreviewOf(s.id),
                           s.valueEffect);
        }
    }
    HideFrom(premium, static_cast<int>(listSkinPremium.size()));

    engine::Transform* prize = contentPrizeRoom.Get();
    for (int i = 0; i < static_cast<int>(listSkinPrizeRoom.size()); ++i) {
        const SkinsData& s = listSkinPrizeRoom[i];
        engine::GameObject* row = RowAt(prize, itemPrizeRoom.Get(), i);
        if (auto* item = row != nullptr ? row->GetComponent<ItemPrizeRoom>() : nullptr) {
            item->InitItem(s.icon, s.effectType, s.id, PreviewOf(s.id), s.valueEffect);
        }
    }
    HideFrom(prize, static_cast<int>(listSkinPrizeRoom.size()));
}

}  // namespace game
