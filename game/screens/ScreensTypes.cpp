/*
 * Enters the screens' components, structs and one enum into the engine's type registry, so that
 * layouts can name them and fill their fields. One function does it all, once per process: it
 * first registers the modules these types build on, then each screen type with a builder that
 * pairs field names with members. The compiler checks the member but not the text beside it, so
 * the two must be kept in step by hand. A member without an entry here is not offered to layouts.
 */
#include "game/screens/ScreensTypes.h"

#include "engine/core/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Ui.h"
#include "game/level/LevelTypes.h"
#include "game/missions/MissionsTypes.h"
#include "game/online/OnlineTypes.h"
#include "game/screens/Boot.h"
#include "game/screens/GifBoxPanel.h"
#include "game/screens/HomePanel.h"
#include "game/screens/IngamePanel.h"
#include "game/screens/ItemMissionUI.h"
#include "game/screens/NotifyPopup.h"
#include "game/screens/PanelFields.h"
#include "game/screens/PrizeBoxData.h"
#include "game/screens/PrizeBoxPanel.h"
#include "game/screens/RateUsPopup.h"
#include "game/screens/ResultPanel.h"
#include "game/screens/RippleButton.h"
#include "game/screens/SlotPrizeBox.h"
#include "game/screens/SmallWidgets.h"
#include "game/screens/Toast.h"
#include "game/screens/UIManagerSystem.h"

namespace game {

// May be called from several places: the first call registers everything and later ones return at
// once. It has to run before a layout that uses one of these types is loaded.
void RegisterScreensTypes() {
    // A local static is initialised once, even with several threads calling. Nothing called inside
    // may call RegisterScreensTypes again, since entering the initialisation a second time from
    // within is undefined behaviour.
    static const bool done = [] {
        // The modules this one builds on first.
        engine::RegisterUiTypes();
        engine::RegisterTweenTypes();
        RegisterLevelTypes();
        // The home screen's balance header, profile and advert manager come from the online module.
        RegisterOnlineTypes();
        // The last of the base modules. Everything below belongs to the screens, and its fields
        // can refer to any type registered up to here.
        RegisterMissionsTypes();
        // Boot
        engine::RegisterComponent<SplashHandler>("SplashHandler",
                                                 [](engine::TypeBuilder<SplashHandler>&) {});
        // The type name and field names here, as in the rest of the function, repeat the C++
        // identifiers letter for letter. Renaming a member therefore means changing its text too,
        // along with the layouts that use it.
        engine::RegisterComponent<Loadingsplash>(
            "Loadingsplash", [](engine::TypeBuilder<Loadingsplash>& t) {
                t.Field("bar", &Loadingsplash::bar);
                t.Field("barText", &Loadingsplash::barText);
                // From here on the entries are settings rather than widgets, so the target scene
                // and both timings can be changed in the layout without a rebuild.
                t.Field("sceneName", &Loadingsplash::sceneName);
                t.Field("loadDelay", &Loadingsplash::loadDelay);
                t.Field("fillDuration", &Loadingsplash::fillDuration);
            });
        // An empty builder still makes the type known: a layout can place the component by name
        // but has no field to set on it. The same goes for SplashHandler and HomeBtn.
        engine::RegisterComponent<MenuManager>("MenuManager",
                                               [](engine::TypeBuilder<MenuManager>&) {});
        engine::RegisterComponent<HomeBtn>("HomeBtn", [](engine::TypeBuilder<HomeBtn>&) {});
        // GifBoxPanel
        engine::RegisterComponent<GifBoxPanel>(
            "GifBoxPanel", [](engine::TypeBuilder<GifBoxPanel>& t) {
                // Adds the fields shared by the panels to this type's own list. Each panel calls
                // it for itself, and a new panel has to do the same or its shared fields stay
                // unknown to layouts.
                PanelFields(t);
                t.Field("buttonOpen", &GifBoxPanel::buttonOpen);
                t.Field("buttonNoThank", &GifBoxPanel::buttonNoThank);
                t.Field("valueGift", &GifBoxPanel::valueGift);
                t.Field("iconSkin", &GifBoxPanel::iconSkin);
                t.Field("bgSkin", &GifBoxPanel::bgSkin);
                t.Field("spriteEquip", &GifBoxPanel::spriteEquip);
                t.Field("iconLock", &GifBoxPanel::iconLock);
                t.Field("objSkin", &GifBoxPanel::objSkin);
                t.Field("objGemBonus", &GifBoxPanel::objGemBonus);
                t.Field("textEffect", &GifBoxPanel::textEffect);
                t.Field("textEffectValue", &GifBoxPanel::textEffectValue);
                // The capital belongs to the name, as it does in the member; capBox on the next
                // line is a separate field.
                t.Field("Box", &GifBoxPanel::Box);
                t.Field("capBox", &GifBoxPanel::capBox);
                t.Field("anim", &GifBoxPanel::anim);
                t.Field("gemTarget", &GifBoxPanel::gemTarget);
                t.Field("effectCoin", &GifBoxPanel::effectCoin);
            });
        // PrizeBoxPanel, SlotPrizeBox and the prize box's chances
        engine::RegisterEnumNames(typeid(ClassifyPrizeBox), {"Gem", "Box"});
        // A struct is plain data held inside a field and cannot sit on an object by itself, unlike
        // the components around it. The inner types come first here and the component that carries
        // them last.
        engine::RegisterStruct<PrizeBoxData>("PrizeBoxData",
                                             [](engine::TypeBuilder<PrizeBoxData>& t) {
                                                 t.Field("TypePrize", &PrizeBoxData::TypePrize);
                                                 t.Field("Value", &PrizeBoxData::Value);
                                             });
        engine::RegisterStruct<TimeOpenPrizeBox>(
            "TimeOpenPrizeBox", [](engine::TypeBuilder<TimeOpenPrizeBox>& t) {
                t.Field("PercentLastBox", &TimeOpenPrizeBox::PercentLastBox);
                t.Field("PercentFirstTimeOpen", &TimeOpenPrizeBox::PercentFirstTimeOpen);
            });
        // Wraps the table of chances in a component, so that it can sit on an object and be loaded
        // like any prefab.
        engine::RegisterComponent<PrizeBoxTimes>(
            "PrizeBoxTimes",
            [](engine::TypeBuilder<PrizeBoxTimes>& t) { t.Field("times", &PrizeBoxTimes::times); });
        engine::RegisterComponent<PrizeBoxPanel>("PrizeBoxPanel",
                                                 [](engine::TypeBuilder<PrizeBoxPanel>& t) {
                                                     PanelFields(t);
                                                     t.Field("iconSkin", &PrizeBoxPanel::iconSkin);
                                                     // The order in the layout counts, because chests are
                                                     // also addressed by index: the screenshot run opens
                                                     // 1, 5 and 6.
                                                     t.Field("slots", &PrizeBoxPanel::slots);
                                                     t.Field("keyObj", &PrizeBoxPanel::keyObj);
                                                     t.Field("groupKey", &PrizeBoxPanel::groupKey);
                                                     t.Field("getKey", &PrizeBoxPanel::getKey);
                                                     t.Field("noThanks", &PrizeBoxPanel::noThanks);
                                                 });
        // One chest of the prize box. Its parts are bound per chest, so each chest in the layout
        // needs its own set of references.
        engine::RegisterComponent<SlotPrizeBox>(
            "SlotPrizeBox", [](engine::TypeBuilder<SlotPrizeBox>& t) {
                t.Field("btn", &SlotPrizeBox::btn);
                t.Field("background", &SlotPrizeBox::background);
                t.Field("open", &SlotPrizeBox::open);
                t.Field("reward", &SlotPrizeBox::reward);
                t.Field("gem", &SlotPrizeBox::gem);
                t.Field("numberGem", &SlotPrizeBox::numberGem);
                t.Field("rewardBox", &SlotPrizeBox::rewardBox);
                t.Field("boxClose", &SlotPrizeBox::boxClose);
            });
        // HomePanel
        engine::RegisterComponent<HomePanel>("HomePanel", [](engine::TypeBuilder<HomePanel>& t) {
            PanelFields(t);
            t.Field("buttonPlay", &HomePanel::buttonPlay);
            t.Field("buttonShop", &HomePanel::buttonShop);
            t.Field("buttonSetting", &HomePanel::buttonSetting);
            t.Field("groupSetting", &HomePanel::groupSetting);
            // The mission rows are bound here as a list, though their type is registered only
            // further down: the order among the screens' own types is free for such references.
            t.Field("itemMissionUIs", &HomePanel::itemMissionUIs);
            t.Field("sliderGem", &HomePanel::sliderGem);
            t.Field("valueSlider", &HomePanel::valueSlider);
            t.Field("levelTxt", &HomePanel::levelTxt);
            t.Field("gemTarget", &HomePanel::gemTarget);
            t.Field("gemMission", &HomePanel::gemMission);
            t.Field("effectCoin", &HomePanel::effectCoin);
            // Sound and vibration each have one widget for on and another for off, so a layout has
            // to bind all four.
            t.Field("btnSoundOn", &HomePanel::btnSoundOn);
            t.Field("btnSoundOff", &HomePanel::btnSoundOff);
            t.Field("btnVibrateOn", &HomePanel::btnVibrateOn);
            t.Field("btnVibrateOff", &HomePanel::btnVibrateOff);
        });
        // ItemMissionUI
        engine::RegisterComponent<ItemMissionUI>(
            "ItemMissionUI", [](engine::TypeBuilder<ItemMissionUI>& t) {
                t.Field("des", &ItemMissionUI::des);
                t.Field("progress", &ItemMissionUI::progress);
                t.Field("gemPrize", &ItemMissionUI::gemPrize);
                t.Field("buttonClaim", &ItemMissionUI::buttonClaim);
                // A plain number among references: it tells the rows of one layout apart, so each
                // row needs its own value.
                t.Field("index", &ItemMissionUI::index);
                t.Field("spriteLock", &ItemMissionUI::spriteLock);
                t.Field("spriteClaim", &ItemMissionUI::spriteClaim);
                t.Field("iconTarget", &ItemMissionUI::iconTarget);
                t.Field("iconAds", &ItemMissionUI::iconAds);
            });
        // IngamePanel
        engine::RegisterComponent<IngamePanel>(
            "IngamePanel", [](engine::TypeBuilder<IngamePanel>& t) {
                PanelFields(t);
                t.Field("homeButton", &IngamePanel::homeButton);
                t.Field("fixLightButton", &IngamePanel::fixLightButton);
                t.Field("groupTarget", &IngamePanel::groupTarget);
                t.Field("countEnemy", &IngamePanel::countEnemy);
                t.Field("levelTxt", &IngamePanel::levelTxt);
                t.Field("groupKey", &IngamePanel::groupKey);
                // The single keys are a list beside groupKey, their common group, and both are
                // bound separately.
                t.Field("keys", &IngamePanel::keys);
                t.Field("hack", &IngamePanel::hack);
                t.Field("input", &IngamePanel::input);
                t.Field("groupElectric", &IngamePanel::groupElectric);
                t.Field("bgElectric", &IngamePanel::bgElectric);
                t.Field("ropeBlue", &IngamePanel::ropeBlue);
                t.Field("ropeRed", &IngamePanel::ropeRed);
            });
        // NotifyPopup
        engine::RegisterComponent<NotifyPopup>(
            "NotifyPopup", [](engine::TypeBuilder<NotifyPopup>& t) {
                PanelFields(t);
                t.Field("notifyContent", &NotifyPopup::notifyContent);
                t.Field("group", &NotifyPopup::group);
            });
        // RateUsPopup
        engine::RegisterComponent<RateUsPopup>(
            "RateUsPopup", [](engine::TypeBuilder<RateUsPopup>& t) {
                PanelFields(t);
                t.Field("closeButton", &RateUsPopup::closeButton);
                t.Field("laterButton", &RateUsPopup::laterButton);
                t.Field("stars", &RateUsPopup::stars);
                t.Field("starButtons", &RateUsPopup::starButtons);
                t.Field("popupLowRate", &RateUsPopup::popupLowRate);
                t.Field("mainRate", &RateUsPopup::mainRate);
                t.Field("link", &RateUsPopup::link);
            });
        // ResultPanel
        engine::RegisterComponent<ResultPanel>(
            "ResultPanel", [](engine::TypeBuilder<ResultPanel>& t) {
                PanelFields(t);
                // One panel serves both outcomes, with a separate content object for a won and a
                // lost level; the buttons of both are bound on this same component.
                t.Field("winContent", &ResultPanel::winContent);
                t.Field("loseContent", &ResultPanel::loseContent);
                t.Field("keyObj", &ResultPanel::keyObj);
                t.Field("buttonCollect", &ResultPanel::buttonCollect);
                t.Field("buttonCollectX2", &ResultPanel::buttonCollectX2);
                t.Field("gemTxt", &ResultPanel::gemTxt);
                t.Field("levelTxt", &ResultPanel::levelTxt);
                t.Field("buttonRetry", &ResultPanel::buttonRetry);
                t.Field("buttonNoThank", &ResultPanel::buttonNoThank);
                t.Field("timeRemainContinue", &ResultPanel::timeRemainContinue);
                t.Field("slider", &ResultPanel::slider);
            });
        // RippleButton
        engine::RegisterComponent<RippleButton>(
            "RippleButton", [](engine::TypeBuilder<RippleButton>& t) {
                // Only settings are listed. baseScale is taken from the transform, invoked is
                // cleared whenever the button is enabled and the handlers of onClick are added in
                // code, so a layout value for any of them would be overwritten or have no meaning.
                t.Field("invokeOnce", &RippleButton::invokeOnce);
                // Relative to the resting scale, so one value suits buttons of different sizes:
                // 0.9 takes a widget at scale 2 to 1.8.
                t.Field("activeScale", &RippleButton::activeScale);
                t.Field("interactable", &RippleButton::interactable);
                t.Field("playSoundClick", &RippleButton::playSoundClick);
            });
        // SmallWidgets
        engine::RegisterComponent<CurrencyGem>("CurrencyGem",
                                               [](engine::TypeBuilder<CurrencyGem>& t) {
                                                   t.Field("gemValue", &CurrencyGem::gemValue);
                                                   t.Field("gemAnim", &CurrencyGem::gemAnim);
                                               });
        engine::RegisterComponent<TextAnimation>(
            "TextAnimation", [](engine::TypeBuilder<TextAnimation>& t) {
                t.Field("delayBetweenCharacters", &TextAnimation::delayBetweenCharacters);
                t.Field("textComponent", &TextAnimation::textComponent);
                t.Field("textmeshComponent", &TextAnimation::textmeshComponent);
            });
        engine::RegisterComponent<ValueSliderConstraint>(
            "ValueSliderConstraint", [](engine::TypeBuilder<ValueSliderConstraint>& t) {
                t.Field("sourceSlider", &ValueSliderConstraint::sourceSlider);
                t.Field("slider", &ValueSliderConstraint::slider);
                t.Field("isActive", &ValueSliderConstraint::isActive);
            });
        // Toast
        engine::RegisterComponent<ToastUI>("ToastUI", [](engine::TypeBuilder<ToastUI>& t) {
            // The leading underscore is part of the registered name, so layouts have to write it
            // as well.
            t.Field("_infoMessage", &ToastUI::_infoMessage);
            t.Field("showSeconds", &ToastUI::showSeconds);
        });
        // The toast parts form a chain: Toast refers to its controller, and the controller to the
        // views. They are registered from the inside out.
        engine::RegisterComponent<ToastUIController>(
            "ToastUIController", [](engine::TypeBuilder<ToastUIController>& t) {
                t.Field("toastUI", &ToastUIController::toastUI);
                t.Field("PopUpUI", &ToastUIController::PopUpUI);
            });
        engine::RegisterComponent<Toast>("Toast", [](engine::TypeBuilder<Toast>& t) {
            t.Field("controller", &Toast::controller);
        });
        // UIManagerSystem
        engine::RegisterComponent<UIManagerSystem>(
            "UIManagerSystem", [](engine::TypeBuilder<UIManagerSystem>& t) {
                // The field's type is spelled out here, while the other entries let it follow from
                // the member. BuildGameScene adds this component in code rather than from a
                // layout, so there the path keeps the value the class gives it unless code changes
                // it.
                t.Field<std::string>("PrefabResourcesPath", &UIManagerSystem::PrefabResourcesPath);
            });
        // Reached only when every registration went through. If one throws, the static stays
        // uninitialised and the next call starts again from the top.
        return true;
    }();
    (void)done;
}

}  // namespace game
