#include "tools/levelgen/LevelPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Resources.h"
#include "tests/support/ScratchDir.h"
#include "tools/levelcheck/LevelCheck.h"

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Count(const levelgen::LevelPlan& plan, levelgen::GuardKind kind) {
    int n = 0;
    for (const levelgen::Guard& g : plan.guards) {
        n += g.kind == kind ? 1 : 0;
    }
    return n;
}

TEST(LevelPlan, TheSameSpecGivesTheSameMapAndAnotherSeedAnother) {
    levelgen::LevelRecipe recipe;
    recipe.layout = levelgen::Layout::Rooms;
    recipe.seed = 42;
    recipe.guards = 4;
    recipe.keys = 1;
    const std::string a = levelgen::ToTemplateJson(levelgen::Generate(recipe));
    EXPECT_EQ(a, levelgen::ToTemplateJson(levelgen::Generate(recipe)));
    recipe.seed = 43;
    EXPECT_NE(a, levelgen::ToTemplateJson(levelgen::Generate(recipe)));
    EXPECT_NE(a, levelgen::ToTemplateJson(levelgen::Generate(recipe, 1)));
}

TEST(LevelPlan, PlacesWhatTheRecipeAsksFor) {
    levelgen::LevelRecipe recipe;
    recipe.layout = levelgen::Layout::Pillars;
    recipe.difficulty = 0.6f;
    recipe.guards = 4;
    recipe.shielded = 1;
    recipe.keys = 2;
    recipe.enemyCondition = 4;
    recipe.sign = "Mind the pillars on the way up";
    const levelgen::LevelPlan plan = levelgen::Generate(recipe);
    ASSERT_TRUE(plan.shortfalls.empty()) << plan.shortfalls[0];
    // The sign stands by the start, in lines short enough for the screen.
    ASSERT_TRUE(plan.sign.has_value());
    EXPECT_LT(glm::distance(*plan.sign, plan.player), 9.0f);
    const std::string json = levelgen::ToTemplateJson(plan);
    EXPECT_NE(json.find("\"Mind the pillars\""), std::string::npos);
    EXPECT_NE(json.find("\"on the way up\""), std::string::npos);
    EXPECT_EQ(Count(plan, levelgen::GuardKind::Regular), 4);
    EXPECT_EQ(Count(plan, levelgen::GuardKind::Shielded), 1);
    EXPECT_EQ(plan.keys.size(), 2u);
    EXPECT_EQ(plan.enemyCondition, 4);
    // Asking for more eliminations than guards gives every guard.
    recipe.enemyCondition = 20;
    EXPECT_EQ(levelgen::Generate(recipe).enemyCondition, 5);
    // Regular guards never start next to the character.
    for (const levelgen::Guard& g : plan.guards) {
        EXPECT_GE(glm::distance(g.position, plan.player), 9.0f);
    }
}

// More guards than a map can hold fairly: the plan says what it could not place rather than
// crowding them where the character could never get through.
TEST(LevelPlan, ReportsGuardsItCannotPlaceFairly) {
    levelgen::LevelRecipe recipe;
    recipe.layout = levelgen::Layout::Pillars;
    recipe.guards = 30;
    const levelgen::LevelPlan plan = levelgen::Generate(recipe);
    ASSERT_FALSE(plan.shortfalls.empty());
    EXPECT_NE(plan.shortfalls[0].find("no fair place"), std::string::npos) << plan.shortfalls[0];
    EXPECT_LT(Count(plan, levelgen::GuardKind::Regular), 30);
}

TEST(HintLines, BreaksBetweenWordsWithinTheWidth) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Walk into the guard to take it down", {"Walk into the", "guard to take it", "down"}},
        {"Short", {"Short"}},
        {"", {}},
        {"  spaced   out  words ", {"spaced out words"}},
        {"Unbreakablewordlongerthanwidth ok", {"Unbreakablewordlongerthanwidth", "ok"}},
        {"exactly sixteen! x", {"exactly sixteen!", "x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levelgen::HintLines(c.text, 16), c.lines) << c.text;
    }
}

// Every layout, easy to hard, gives maps that pass the checks within a few draws.
TEST(LevelPlan, EveryLayoutPassesTheChecks) {
    testing_support::ScratchDir scratch;
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(scratch.Path());
    std::filesystem::create_directories(scratch.Path() / "Levels");
    // The maps are made of the shipped templates and pictures.
    const auto shipped = std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources";
    for (const char* folder : {"Prefabs", "Sprites"}) {
        std::filesystem::create_directory_symlink(shipped / folder, scratch.Path() / folder);
    }
    for (const levelgen::Layout layout :
         {levelgen::Layout::Open, levelgen::Layout::Rooms, levelgen::Layout::Corridors,
          levelgen::Layout::Courtyard, levelgen::Layout::Pillars, levelgen::Layout::Arena,
          levelgen::Layout::Warehouse, levelgen::Layout::Offices}) {
        for (const float difficulty : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::string(levelgen::LayoutName(layout)) + " at " +
                         std::to_string(difficulty));
            levelgen::LevelRecipe recipe;
            recipe.layout = layout;
            recipe.difficulty = difficulty;
            recipe.seed = 5;
            // The open floor is for the first lessons, the arena for the guards that never
            // shoot; the other layouts hold more shooting guards the harder they are.
            if (layout == levelgen::Layout::Open) {
                recipe.tutorial = 2;
                recipe.guards = 0;
            } else if (layout == levelgen::Layout::Arena) {
                recipe.bonus = 6;
                recipe.guards = 0;
            } else {
                recipe.guards = 3 + static_cast<int>(std::round(3.0f * difficulty));
                recipe.shielded = 1;
            }
            recipe.keys = 1;
            bool passed = false;
            levelcheck::Report last;
            for (int attempt = 0; attempt < 5 && !passed; ++attempt) {
                const levelgen::LevelPlan plan = levelgen::Generate(recipe, attempt);
                if (!plan.shortfalls.empty()) {
                    last.problems = plan.shortfalls;
                    continue;
                }
                scratch.Write("Levels/Try.json", levelgen::ToTemplateJson(plan));
                engine::Resources::UnloadAll();
                std::string error;
                ASSERT_TRUE(levelcheck::BakeLevel("Levels/Try", &error)) << error;
                engine::Resources::UnloadAll();
                last = levelcheck::CheckLevel("Levels/Try");
                passed = last.Ok();
            }
            EXPECT_TRUE(passed) << (last.problems.empty() ? "" : last.problems[0]);
        }
    }
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources");
}

// The checked-in maps are the generator's output for the level table: editing the table or
// the generator without writing the maps again fails here.
TEST(AuthoredLevels, CheckedInMapsMatchTheTable) {
    const auto folder =
        std::filesystem::path(VANTREL_SOURCE_DIR) / "assets" / "Resources" / "Levels";
    ASSERT_EQ(levelgen::AuthoredLevels().size(), 50u);
    for (const levelgen::LevelRecipe& recipe : levelgen::AuthoredLevels()) {
        const std::string name = levelgen::LevelName(recipe.number);
        const std::string shipped = ReadFile(folder / (name + ".json"));
        bool found = false;
        for (int attempt = 0; attempt < 40 && !found; ++attempt) {
            found = levelgen::ToTemplateJson(levelgen::Generate(recipe, attempt)) == shipped;
        }
        EXPECT_TRUE(found) << name << " differs from what levelgen writes; run levelgen";
    }
}

// The table as a player meets it: harder by steps, a new layout every level, and keys often
// enough that the prize box (three keys) opens every few levels.
TEST(AuthoredLevels, RiseInStepsWithVariedLayoutsAndFrequentPrizeBoxes) {
    const std::vector<levelgen::LevelRecipe>& levels = levelgen::AuthoredLevels();
    const levelgen::LevelRecipe* previous = nullptr;
    int keys = 0, sinceBox = 0, longestWait = 0;
    for (const levelgen::LevelRecipe& r : levels) {
        SCOPED_TRACE(levelgen::LevelName(r.number));
        keys += r.keys;
        ++sinceBox;
        if (keys >= 3) {
            keys = 0;
            longestWait = std::max(longestWait, sinceBox);
            sinceBox = 0;
        }
        if (r.bonus > 0 || r.number <= 3) {
            continue;
        }
        if (previous != nullptr) {
            EXPECT_GE(r.guards + r.shielded, previous->guards + previous->shielded);
            EXPECT_GE(r.difficulty, previous->difficulty);
            EXPECT_NE(r.layout, previous->layout);
        }
        previous = &r;
    }
    EXPECT_GT(previous->guards + previous->shielded, 2 * (levels[3].guards + levels[3].shielded));
    EXPECT_LE(longestWait, 5);
}

TEST(AuthoredLevels, BonusMapsAreFullOfBonusGuards) {
    for (const int n : {11, 21, 31, 41}) {
        const levelgen::LevelRecipe& recipe =
            levelgen::AuthoredLevels()[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(recipe.number, n);
        EXPECT_GE(recipe.bonus, 6);
        EXPECT_EQ(recipe.guards + recipe.shielded, 0);
    }
}

}  // namespace
