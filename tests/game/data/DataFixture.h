#pragma once
// A headless world with a fresh preferences file and a clean start of every process-wide piece
// the saved data touches (run-only values, the data singleton, the event listeners).

#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "game/core/EventDispatcher.h"
#include "game/data/ResourcesData.h"
#include "game/data/SaveData.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/WorldFixture.h"

namespace game {

class DataFixture : public engine::testing::WorldFixture {
  protected:
    DataFixture() {
        engine::Prefs::Open(PrefsPath());
        SaveData::ResetRunState();
        EventDispatcher::Instance()->Dispose();
    }
    ~DataFixture() override {
        engine::Prefs::Close();
        SaveData::ResetRunState();
    }

    std::string PrefsPath() const { return scratch.File("prefs.sqlite"); }

    testing_support::ScratchDir scratch;
};

}  // namespace game
