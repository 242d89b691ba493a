/*
 * Describes the gift, mission and skin data to the engine's reflection: enum names first, then
 * each struct or component with its fields. Everything runs once, inside the initializer of a
 * function-local static. Structs are registered ahead of the components that follow them, and
 * MissionAction ahead of the mission classes that inherit its fields.
 */
#include "game/data/DataTypes.h"

#include "engine/core/Reflect.h"
#include "game/core/CoreTypes.h"
#include "game/data/GiftData.h"
#include "game/data/MissionAction.h"
#include "game/data/MissionData.h"
#include "game/data/SkinHardData.h"

namespace game {

void RegisterDataTypes() {
    // The language runs this initializer once, even when several threads arrive together; the
    // others wait for it. If it throws, the static stays uninitialized and the next call starts
    // over. Nothing called from inside may call RegisterDataTypes again, since re-entering the
    // initializer is undefined behaviour.
    static const bool done = [] {
        // The modules this one builds on first.
        RegisterCoreTypes();
        // The data files name the enum values, which reads better than numbers when edited by
        // hand.
        engine::RegisterEnumNames(typeid(MissionType),
                                  {"EliminateTargets", "CollectGems", "CompleteLevels",
                                   "LoginConsecutive", "CompleteALevelNoDamage", "WatchVideo"});
        engine::RegisterEnumNames(typeid(SkinType), {"Regular", "Premium", "PrizeRoom"});
        engine::RegisterEnumNames(typeid(EffectType), {"Standard", "Speed", "Health"});
        using TargetsAndPrize = MissionAction::TargetsAndPrize;
        // GiftData
        engine::RegisterComponent<GiftData>("GiftData", [](engine::TypeBuilder<GiftData>& t) {
            // The text name is independent of the C++ member: renaming the member alone leaves the
            // registered name as it was, while changing the text changes what the data has to say.
            t.Field("levelGiftSkin", &GiftData::levelGiftSkin);
            t.Field("levelGiftGems", &GiftData::levelGiftGems);
        });
        // MissionAction
        engine::RegisterStruct<TargetsAndPrize>(
            "TargetsAndPrize", [](engine::TypeBuilder<TargetsAndPrize>& t) {
                // One tier of a mission: the progress it asks for and the prize it pays.
                // MissionAction picks the tier by countTimeGet.
                t.Field("numberTarget", &TargetsAndPrize::numberTarget);
                t.Field("prize", &TargetsAndPrize::prize);
            });
        engine::RegisterComponent<MissionAction>(
            "MissionAction", [](engine::TypeBuilder<MissionAction>& t) {
                // Setup and running progress are registered side by side. The JSON written by
                // MissionAction::SaveToJson is a separate format: its keys end in an underscore,
                // and it holds neither missionType nor targetsAndPrizes.
                t.Field("missionType", &MissionAction::missionType);
                t.Field("limitTimeGet", &MissionAction::limitTimeGet);
                t.Field("targetsAndPrizes", &MissionAction::targetsAndPrizes);
                t.Field("index", &MissionAction::index);
                t.Field("numberCondition", &MissionAction::numberCondition);
                t.Field("countTimeGet", &MissionAction::countTimeGet);
                t.Field("countProgress", &MissionAction::countProgress);
                t.Field("isFinish", &MissionAction::isFinish);
            });
        // This class and the four after it register no fields beyond those inherited from
        // MissionAction, so a field added to the base above needs no change here.
        engine::RegisterComponent<EliminateXTargets>(
            "EliminateXTargets",
            [](engine::TypeBuilder<EliminateXTargets>& t) { t.Inherit<MissionAction>(); });
        engine::RegisterComponent<CollectXGems>(
            "CollectXGems",
            [](engine::TypeBuilder<CollectXGems>& t) { t.Inherit<MissionAction>(); });
        engine::RegisterComponent<CompleteXLevels>(
            "CompleteXLevels",
            [](engine::TypeBuilder<CompleteXLevels>& t) { t.Inherit<MissionAction>(); });
        // This is the class name, spelled differently from the enum name CompleteALevelNoDamage;
        // the two strings are not interchangeable.
        engine::RegisterComponent<CompleteLevelNODamage>(
            "CompleteLevelNODamage",
            [](engine::TypeBuilder<CompleteLevelNODamage>& t) { t.Inherit<MissionAction>(); });
        engine::RegisterComponent<WatchAVideoToFreeGem>(
            "WatchAVideoToFreeGem",
            [](engine::TypeBuilder<WatchAVideoToFreeGem>& t) { t.Inherit<MissionAction>(); });
        engine::RegisterComponent<LoginXConsecutiveDays>(
            "LoginXConsecutiveDays", [](engine::TypeBuilder<LoginXConsecutiveDays>& t) {
                t.Inherit<MissionAction>();
                // The check-in date belongs to this class alone. Its SaveToJson writes both values
                // too, so a new field here may need a key there as well.
                t.Field("checkinDay", &LoginXConsecutiveDays::checkinDay);
                t.Field("checkinYear", &LoginXConsecutiveDays::checkinYear);
            });
        // MissionData
        engine::RegisterComponent<MissionData>(
            "MissionData", [](engine::TypeBuilder<MissionData>& t) {
                t.Field("missionActions", &MissionData::missionActions);
                t.Field("missionType2", &MissionData::missionType2);
            });
        // SkinHardData
        engine::RegisterStruct<SkinsData>("SkinsData", [](engine::TypeBuilder<SkinsData>& t) {
            // Registers one skin record; SkinHardData, which comes next, is registered after it.
            t.Field("id", &SkinsData::id);
            t.Field("icon", &SkinsData::icon);
            t.Field("skinType", &SkinsData::skinType);
            t.Field("effectType", &SkinsData::effectType);
            t.Field("valueEffect", &SkinsData::valueEffect);
            t.Field("valuePercent", &SkinsData::valuePercent);
            t.Field("conditionAds", &SkinsData::conditionAds);
        });
        engine::RegisterComponent<SkinHardData>("SkinHardData",
                                                [](engine::TypeBuilder<SkinHardData>& t) {
                                                    t.Field("skinDatas", &SkinHardData::skinDatas);
                                                    t.Field("skins", &SkinHardData::skins);
                                                    t.Field("animators", &SkinHardData::animators);
                                                });
        // The value has no meaning of its own; it only gives the static something to hold, and the
        // cast below keeps the compiler from warning that it is unused.
        return true;
    }();
    (void)done;
}

}  // namespace game
