#include "game/online/OnlineTypes.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Ui.h"
#include "game/core/CoreTypes.h"
#include "game/data/DataTypes.h"
#include "game/online/HomeScreen.h"
#include "game/online/HouseAdNetwork.h"
#include "game/online/ImageFillController.h"

namespace game {

void RegisterOnlineTypes() {
    static const bool done = [] {
        // The modules this one builds on first.
        engine::RegisterUiTypes();
        RegisterCoreTypes();
        RegisterDataTypes();
        engine::RegisterComponent<HomeScreen>("HomeScreen", [](engine::TypeBuilder<HomeScreen>& t) {
            t.Field("isBannerShowing", &HomeScreen::isBannerShowing);
            t.Field("isMRecShowing", &HomeScreen::isMRecShowing);
        });
        engine::RegisterComponent<HouseAdNetwork>("HouseAdNetwork", nullptr);
        engine::RegisterComponent<ImageFillController>(
            "ImageFillController", [](engine::TypeBuilder<ImageFillController>& t) {
                t.Field("fillSlider", &ImageFillController::fillSlider);
                t.Field("targetFillValue", &ImageFillController::targetFillValue);
                t.Field("fillingTime", &ImageFillController::fillingTime);
            });
        return true;
    }();
    (void)done;
}

}  // namespace game
