/*
 * Makes the shop's component types known to the engine by name and ties each listed field name to
 * the C++ member it fills, so that loaded layouts can refer to both. RegisterShopTypes does this
 * once, after the screens module it builds on, and then adds a game scene step that hands the
 * shop's two advert rewards to their receivers. State that the components work out while running
 * is left off the field lists.
 */
#include "game/shop/ShopTypes.h"

#include "engine/core/Reflect.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/screens/PanelFields.h"
#include "game/screens/Scenes.h"
#include "game/screens/ScreensTypes.h"
#include "game/shop/ItemPremium.h"
#include "game/shop/ItemPrizeRoom.h"
#include "game/shop/ItemRegular.h"
#include "game/shop/PlayerSkin.h"
#include "game/shop/ShopContainer.h"
#include "game/shop/ShopPanel.h"
#include "game/shop/SkinManager.h"

namespace game {

namespace {

// The shop's two advert rewards are paid to their screens from the game scene's start on; a
// reward earned and left unpaid by a killed run is paid as they register.
void RegisterShopRewards(engine::World&) {
    // Both calls are static and leave the world passed to the step unused, so no shop screen or
    // premium row has to exist when the game scene starts.
    ShopPanel::RegisterRewardReceiver();
    ItemPremium::RegisterRewardReceiver();
}

}  // namespace

void RegisterShopTypes() {
    // Initialising a function-local static runs the lambda on the first call and skips it
    // afterwards, even if two threads arrive together. Nothing called inside may lead back to
    // RegisterShopTypes: entering the initialiser again before it has finished is undefined
    // behaviour in C++.
    static const bool done = [] {
        // The modules this one builds on first.
        RegisterScreensTypes();
        // The empty builder function lists no fields, so PlayerSkin can be found by name but takes
        // no values through this registration.
        engine::RegisterComponent<PlayerSkin>("PlayerSkin",
                                              [](engine::TypeBuilder<PlayerSkin>&) {});
        engine::RegisterComponent<ShopContainer>(
            "ShopContainer", [](engine::TypeBuilder<ShopContainer>& t) {
                // The quoted name and the member pointer are tied together only on this line.
                // Renaming the member in C++ leaves the quoted name as it was, while changing the
                // quoted name also means changing the data that uses it.
                t.Field("contentRegular", &ShopContainer::contentRegular);
                t.Field("contentPremium", &ShopContainer::contentPremium);
                t.Field("contentPrizeRoom", &ShopContainer::contentPrizeRoom);
                t.Field("itemRegular", &ShopContainer::itemRegular);
                t.Field("itemPremium", &ShopContainer::itemPremium);
                t.Field("itemPrizeRoom", &ShopContainer::itemPrizeRoom);
            });
        engine::RegisterComponent<ItemRegular>(
            "ItemRegular", [](engine::TypeBuilder<ItemRegular>& t) {
                t.Field("button", &ItemRegular::button);
                t.Field("icon", &ItemRegular::icon);
                t.Field("des", &ItemRegular::des);
                t.Field("value", &ItemRegular::value);
                t.Field("BG", &ItemRegular::BG);
                t.Field("iconLock", &ItemRegular::iconLock);
                t.Field("colorUnlock", &ItemRegular::colorUnlock);
                t.Field("colorLock", &ItemRegular::colorLock);
                t.Field("colorCurrent", &ItemRegular::colorCurrent);
                t.Field("current", &ItemRegular::current);
                t.Field("anim", &ItemRegular::anim);
                t.Field("id", &ItemRegular::id);
            });
        engine::RegisterComponent<ItemPremium>(
            "ItemPremium", [](engine::TypeBuilder<ItemPremium>& t) {
                // Several names here differ from those of the other two rows: iconSkin, bgMain and
                // idSkin, where those rows list icon, BG and id. A field name copied from one kind
                // of row to another may therefore match nothing.
                t.Field("button", &ItemPremium::button);
                t.Field("iconSkin", &ItemPremium::iconSkin);
                t.Field("bgMain", &ItemPremium::bgMain);
                t.Field("buttonWatch", &ItemPremium::buttonWatch);
                t.Field("conditionWatch", &ItemPremium::conditionWatch);
                t.Field("description", &ItemPremium::description);
                t.Field("valueDes", &ItemPremium::valueDes);
                t.Field("iconLock", &ItemPremium::iconLock);
                t.Field("objLock", &ItemPremium::objLock);
                t.Field("objUnlock", &ItemPremium::objUnlock);
                t.Field("anim", &ItemPremium::anim);
                t.Field("colorLock", &ItemPremium::colorLock);
                t.Field("colorCurrent", &ItemPremium::colorCurrent);
                t.Field("colorUnlock", &ItemPremium::colorUnlock);
                t.Field("idSkin", &ItemPremium::idSkin);
                t.Field("condition", &ItemPremium::condition);
            });
        engine::RegisterComponent<ItemPrizeRoom>(
            "ItemPrizeRoom", [](engine::TypeBuilder<ItemPrizeRoom>& t) {
                // These are the names ItemRegular lists, in the same order, except for current,
                // which is not listed for this row.
                t.Field("button", &ItemPrizeRoom::button);
                t.Field("icon", &ItemPrizeRoom::icon);
                t.Field("des", &ItemPrizeRoom::des);
                t.Field("value", &ItemPrizeRoom::value);
                t.Field("BG", &ItemPrizeRoom::BG);
                t.Field("iconLock", &ItemPrizeRoom::iconLock);
                t.Field("colorUnlock", &ItemPrizeRoom::colorUnlock);
                t.Field("colorLock", &ItemPrizeRoom::colorLock);
                t.Field("colorCurrent", &ItemPrizeRoom::colorCurrent);
                t.Field("anim", &ItemPrizeRoom::anim);
                t.Field("id", &ItemPrizeRoom::id);
            });
        engine::RegisterComponent<ShopPanel>("ShopPanel", [](engine::TypeBuilder<ShopPanel>& t) {
            // Adds the fields shared by panels through the same builder, ahead of the shop's own.
            // The unlock state in ShopPanel, such as listSkinLock, percentage and isRandomDone, is
            // not listed, because it is filled during a random unlock and not by a layout.
            PanelFields(t);
            t.Field("tabRegular", &ShopPanel::tabRegular);
            t.Field("tabPremium", &ShopPanel::tabPremium);
            t.Field("tabPrizeRoom", &ShopPanel::tabPrizeRoom);
            t.Field("closeButton", &ShopPanel::closeButton);
            t.Field("objRegular", &ShopPanel::objRegular);
            t.Field("objPremium", &ShopPanel::objPremium);
            t.Field("objPrizeRoom", &ShopPanel::objPrizeRoom);
            t.Field("botRegular", &ShopPanel::botRegular);
            t.Field("botPrizeRoom", &ShopPanel::botPrizeRoom);
            t.Field("btnUnlockRandom", &ShopPanel::btnUnlockRandom);
            t.Field("btnGetGemByAds", &ShopPanel::btnGetGemByAds);
            t.Field("textGemUnlockRandom", &ShopPanel::textGemUnlockRandom);
            t.Field("prizeAds", &ShopPanel::prizeAds);
            // ShopContainer lists a contentRegular as well. The two are separate references, so
            // setting one does not set the other.
            t.Field("contentRegular", &ShopPanel::contentRegular);
            t.Field("container", &ShopPanel::container);
        });
        engine::RegisterComponent<SkinManager>(
            "SkinManager", [](engine::TypeBuilder<SkinManager>& t) {
                // Five of these lists run in step: position p in players, skins, animators,
                // requiredTokenTexts and buttons belongs to skin p + 1. Moving an entry in one
                // list means moving it in the other four.
                t.Field("players", &SkinManager::players);
                t.Field("skins", &SkinManager::skins);
                t.Field("animators", &SkinManager::animators);
                t.Field("requiredTokenTexts", &SkinManager::requiredTokenTexts);
                t.Field("notEnoughTokensText", &SkinManager::notEnoughTokensText);
                t.Field("buttons", &SkinManager::buttons);
                t.Field("character", &SkinManager::character);
            });
        // Added inside the run-once block, so repeated calls to RegisterShopTypes do not queue the
        // step a second time.
        AddGameSceneStep(&RegisterShopRewards);
        return true;
    }();
    (void)done;
}

}  // namespace game
