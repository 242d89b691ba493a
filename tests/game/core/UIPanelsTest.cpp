/*
 * Drives a panel manager over small JSON templates written to a scratch folder, so that no game
 * asset is needed. The fixture registers the component types, writes the templates, points the
 * resource root at the folder and only then creates the manager; Show finds a template by the
 * panel's class name under that root. The tests watch two things that can differ: whether a
 * panel's object is active, and whether the panel is in the manager's stack. The previous root is
 * put back at the end, because it is shared by the whole process.
 */
#include "game/core/UIPanels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/WorldFixture.h"

namespace game {
namespace {

class TestMenu : public UIPanels<TestMenu> {};
class APanel : public Panel {};
class BPanel : public Panel {};
class LockedPanel : public Panel {};
class EmptyPanel : public Panel {};  // its template carries no EmptyPanel
class GhostPanel : public Panel {};  // has no template at all

// The static local's initializer runs on the first call only, so the types are registered once
// however many tests build the fixture. EmptyPanel and GhostPanel are left out because no template
// names them as a component.
void RegisterTestPanels() {
    static const bool done = [] {
        engine::RegisterComponent<TestMenu>("TestMenu", nullptr);
        engine::RegisterComponent<APanel>(
            "APanel", [](engine::TypeBuilder<APanel>& t) { t.Inherit<Panel>(); });
        engine::RegisterComponent<BPanel>(
            "BPanel", [](engine::TypeBuilder<BPanel>& t) { t.Inherit<Panel>(); });
        // Inherit brings in the fields of Panel; without it the template could not set
        // physicBackEnable, which LockedPanel does not declare itself.
        engine::RegisterComponent<LockedPanel>(
            "LockedPanel", [](engine::TypeBuilder<LockedPanel>& t) { t.Inherit<Panel>(); });
        return true;
    }();
    (void)done;
}

using ShowType = TestMenu::ShowType;

class UIPanelsTest : public engine::testing::WorldFixture {
  protected:
    // The old root is saved in the initializer list, before the body points the root elsewhere.
    UIPanelsTest() : previousRoot(engine::Resources::Root()) {
        RegisterTestPanels();
        WritePanel("APanel", R"({ "type": "APanel" })");
        WritePanel("BPanel", R"({ "type": "BPanel" })");
        WritePanel("LockedPanel", R"({ "type": "LockedPanel", "physicBackEnable": false })");
        // The file exists and loads, but the component on it is an APanel, so a search for
        // EmptyPanel on the copy fails.
        WritePanel("EmptyPanel", R"({ "type": "APanel" })");
        // Assets loaded under the old root are dropped before the root changes, so none of them
        // can be served to these tests.
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(scratch.Path());
        menu = TestMenu::Instance();
    }
    // The members are destroyed after this body, so the root has left the scratch folder before
    // the folder object goes.
    ~UIPanelsTest() override {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot(previousRoot);
    }

    // Writes for example Prefabs/UI/Panels/APanel/APanel.json. The template is inactive, so a
    // panel that is seen active was activated by Show. The temporary stream closes at the end of
    // its statement, which completes the file before anything reads it.
    void WritePanel(const std::string& name, const std::string& component) {
        const auto folder = scratch.Path() / "Prefabs/UI/Panels" / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".json"))
            << R"({ "name": ")" << name << R"(", "active": false, "components": [ )" << component
            << " ] }";
    }
    static bool Shown(const Panel* panel) { return panel->gameObject().activeSelf(); }
    int StackSize() const { return static_cast<int>(menu->activing().size()); }

    testing_support::ScratchDir scratch;
    std::filesystem::path previousRoot;
    TestMenu* menu = nullptr;
};

TEST_F(UIPanelsTest, InstanceWithoutAManagerCreatesOneNamedAfterTheClass) {
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->gameObject().name(), "TestMenu");
    auto* canvas = menu->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr) << "screens are laid out on the manager's own canvas";
    const engine::Vec2 screen = world().GetSystem<engine::RenderSystem>().ScreenSize();
    EXPECT_EQ(canvas->referenceResolution, screen) << "scaled from the current screen size";
    EXPECT_EQ(TestMenu::Instance(), menu);
    auto* second = world().CreateObject("SecondMenu")->AddComponent<TestMenu>();
    EXPECT_FALSE(second->gameObject().activeSelf()) << "a second manager is taken out at once";
    Step();
    EXPECT_EQ(world().Find("SecondMenu"), nullptr);
    EXPECT_EQ(TestMenu::Instance(), menu);
}

TEST_F(UIPanelsTest, ASecondShowOfAnOpenPanelReshowsTheSameCopy) {
    APanel* home = menu->Show<APanel>({}, ShowType::KeepCurrent);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(Shown(home));
    EXPECT_EQ(home->transform().parent(), &menu->transform());
    home->Hide({});  // a screen hiding itself stays in the stack
    EXPECT_EQ(menu->Show<APanel>({}, ShowType::KeepCurrent), home);
    EXPECT_TRUE(Shown(home));
    EXPECT_EQ(StackSize(), 1);
    EXPECT_EQ(menu->panels().size(), 1u) << "the template is loaded once";
}

TEST_F(UIPanelsTest, ShowTypesTreatTheCurrentPanelAsNamed) {
    // The expected state after APanel is shown with KeepCurrent and BPanel on top of it with the
    // case's type.
    struct Case {
        ShowType type;
        bool firstShown;
        int stackSize;
    };
    // DissmissCurrent takes APanel out of the stack, leaving 1 entry. PauseCurrent hides it but
    // keeps it, leaving 2. The last two types leave it both shown and stacked.
    const Case cases[] = {{ShowType::DissmissCurrent, false, 1},
                          {ShowType::PauseCurrent, false, 2},
                          {ShowType::KeepCurrent, true, 2},
                          {ShowType::Duplicate, true, 2}};
    for (const Case& c : cases) {
        // Empties the stack first; otherwise the panels of the previous case would count towards
        // stackSize.
        menu->HideAll();
        APanel* a = menu->Show<APanel>({}, ShowType::KeepCurrent);
        BPanel* b = menu->Show<BPanel>({}, c.type);
        const int type = static_cast<int>(c.type);
        EXPECT_TRUE(Shown(b)) << "type " << type;
        EXPECT_EQ(Shown(a), c.firstShown) << "type " << type;
        EXPECT_EQ(StackSize(), c.stackSize) << "type " << type;
        // With one entry only BPanel is left, so APanel is active in the stack exactly when there
        // are two.
        EXPECT_EQ(menu->Activing(a), c.stackSize == 2) << "type " << type;
    }
}

TEST_F(UIPanelsTest, HidingTheTopPanelReshowsTheOneBelow) {
    APanel* a = menu->Show<APanel>({}, ShowType::KeepCurrent);
    // PauseCurrent keeps APanel in the stack below, which is what lets the hide bring it back.
    menu->Show<BPanel>({}, ShowType::PauseCurrent);
    ASSERT_FALSE(Shown(a));
    menu->Hide<BPanel>({});
    EXPECT_TRUE(Shown(a));
    EXPECT_EQ(StackSize(), 1);

    // This time APanel leaves the stack, so hiding BPanel finds nothing below to show again.
    menu->Show<BPanel>({}, ShowType::DissmissCurrent);
    menu->Hide<BPanel>({});
    EXPECT_EQ(StackSize(), 0) << "the dismissed panel is no longer in the stack";
    EXPECT_FALSE(Shown(a));
}

TEST_F(UIPanelsTest, HidingAPanelThatIsNotOnTopLogsAndChangesNothing) {
    engine::LogCapture capture;
    APanel* a = menu->Show<APanel>({}, ShowType::KeepCurrent);
    BPanel* b = menu->Show<BPanel>({}, ShowType::KeepCurrent);
    // APanel lies below BPanel. Both are visible because of KeepCurrent, so a wrongly hidden panel
    // would show in the checks below.
    menu->Hide<APanel>({});
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "[Menu] APanel is not in current activing!"));
    EXPECT_TRUE(Shown(a));
    EXPECT_TRUE(Shown(b));
    EXPECT_EQ(StackSize(), 2);
}

TEST_F(UIPanelsTest, TheBackActionClosesTheTopPanelOnlyWhenItAllows) {
    APanel* a = menu->Show<APanel>({}, ShowType::KeepCurrent);
    LockedPanel* locked = menu->Show<LockedPanel>({}, ShowType::PauseCurrent);
    menu->Back();
    EXPECT_TRUE(Shown(locked)) << "a panel without back enabled stays";
    EXPECT_EQ(StackSize(), 2);
    // The template's flag limits only the back action; a direct Hide still closes the panel.
    menu->Hide<LockedPanel>({});
    menu->Show<BPanel>({}, ShowType::PauseCurrent);
    // An injected key has no effect until the step in which the manager reads it.
    engine::Input::InjectKeyDown(engine::Key::Escape);
    Step();
    EXPECT_EQ(StackSize(), 1) << "Escape is the back action on the desktop";
    EXPECT_TRUE(Shown(a)) << "the panel below is shown again";
    // The back action may close the last panel too, which leaves the stack empty.
    engine::Input::InjectKeyDown(engine::Key::Back);
    Step();
    EXPECT_EQ(StackSize(), 0);
    EXPECT_FALSE(Shown(a));
}

TEST_F(UIPanelsTest, ADuplicateIsASecondCopyThatIsDestroyedWhenHidden) {
    APanel* a = menu->Show<APanel>({}, ShowType::KeepCurrent);
    APanel* copy = menu->Show<APanel>({}, ShowType::Duplicate);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_TRUE(copy->duplicated);
    EXPECT_FALSE(a->duplicated);
    EXPECT_EQ(StackSize(), 2);
    EXPECT_EQ(menu->panels().size(), 1u) << "the copy is not one of the loaded panels";
    const engine::Ref<APanel> copyRef(copy);
    // Both entries are of type APanel. Hide works on the top one, which is the copy, so the first
    // panel stays.
    menu->Hide<APanel>({});
    Step();
    EXPECT_FALSE(copyRef) << "hiding the copy destroyed it";
    EXPECT_TRUE(Shown(a));
    EXPECT_EQ(StackSize(), 1);
}

TEST_F(UIPanelsTest, HideAllHidesEverythingInTheStackAndEmptiesIt) {
    APanel* a = menu->Show<APanel>({}, ShowType::KeepCurrent);
    BPanel* b = menu->Show<BPanel>({}, ShowType::KeepCurrent);
    // Hides itself and so stays in the stack: HideAll must also cope with an entry that is already
    // hidden.
    b->Hide({});
    menu->HideAll();
    EXPECT_FALSE(Shown(a));
    EXPECT_FALSE(Shown(b));
    EXPECT_EQ(StackSize(), 0);
    EXPECT_EQ(menu->Show<BPanel>({}, ShowType::KeepCurrent), b) << "the copy is kept";
}

TEST_F(UIPanelsTest, AMissingOrUnusableTemplateLogsOneMenuErrorAndGivesNoPanel) {
    struct Case {
        const char* name;
        // Show takes the panel class as a template argument, so each row wraps its call in a
        // function to fit in one table.
        Panel* (*show)(TestMenu&);
        const char* error;
    };
    const Case cases[] = {
        {"missing",
         [](TestMenu& m) -> Panel* { return m.Show<GhostPanel>({}, ShowType::KeepCurrent); },
         "[Menu] Can't find prefab at path Resources/Prefabs/UI/Panels/GhostPanel/GhostPanel"},
        {"no screen on it",
         [](TestMenu& m) -> Panel* { return m.Show<EmptyPanel>({}, ShowType::KeepCurrent); },
         "[Menu] EmptyPanel is not assign"},
    };
    for (const Case& c : cases) {
        // A new capture for each case starts the error count at zero.
        engine::LogCapture capture;
        EXPECT_EQ(c.show(*menu), nullptr) << c.name;
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1) << c.name;
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, c.error)) << c.name;
        EXPECT_EQ(StackSize(), 0) << c.name;
    }
    // The failed calls must leave the manager usable for a panel with a good template.
    EXPECT_NE(menu->Show<APanel>({}, ShowType::KeepCurrent), nullptr) << "the game goes on";
}

}  // namespace
}  // namespace game
