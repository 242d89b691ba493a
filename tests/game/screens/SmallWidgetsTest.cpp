// The small widgets of the menus: the gem display, the typewriter text and the slider mirror.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/Prefs.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/core/EventDispatcher.h"
#include "game/data/SaveData.h"
#include "game/screens/SmallWidgets.h"
#include "tests/support/WorldFixture.h"

namespace game::testing {
namespace {

class SmallWidgetsTest : public engine::testing::WorldFixture {
  protected:
    SmallWidgetsTest() {
        engine::Prefs::OpenInMemory();
        SaveData::ResetRunState();
        // The dispatcher is shared by the whole process, so it is emptied here and again in the
        // destructor, to keep one test's listeners away from the next.
        EventDispatcher::Instance()->Dispose();
        world().GetSystem<engine::RenderSystem>().Init({engine::RenderBackend::Headless, 540, 960});
        world().GetSystem<engine::UiSystem>();
        canvas = world().CreateObject("Canvas");
        canvas->AddComponent<engine::RectTransform>()->SetFill();
        canvas->AddComponent<engine::Canvas>();
    }
    ~SmallWidgetsTest() override { EventDispatcher::Instance()->Dispose(); }

    engine::Text* Label(const std::string& text) {
        engine::GameObject* go = world().CreateObject("Label", &canvas->transform());
        go->AddComponent<engine::RectTransform>();
        auto* label = go->AddComponent<engine::Text>();
        label->text = text;
        return label;
    }
    // The display sits on the same object as the text it writes, so destroying that object takes
    // both away. The text is assigned before any frame is stepped, in time for the first one.
    CurrencyGem* GemDisplay() {
        engine::Text* value = Label("");
        auto* display = value->gameObject().AddComponent<CurrencyGem>();
        display->gemValue = value;
        return display;
    }
    engine::Slider* NewSlider() {
        engine::GameObject* go = world().CreateObject("Slider", &canvas->transform());
        go->AddComponent<engine::RectTransform>();
        return go->AddComponent<engine::Slider>();
    }

    engine::GameObject* canvas = nullptr;
};

TEST_F(SmallWidgetsTest, GemDisplayShowsTheTotalAndFollowsEveryChangeUntilDestroyed) {
    SaveData::SetGem(1200);
    CurrencyGem* kept = GemDisplay();
    CurrencyGem* dropped = GemDisplay();
    Step();
    EXPECT_EQ(kept->gemValue->text, "1200") << "the first frame shows the saved total";
    // No frame is stepped after this, so the new total has to reach both displays during the call
    // itself.
    SaveData::SetGem(1450);
    EXPECT_EQ(kept->gemValue->text, "1450");
    EXPECT_EQ(dropped->gemValue->text, "1450");

    world().DestroyImmediate(&dropped->gameObject());
    SaveData::SetGem(1500);  // must not reach the destroyed display
    EXPECT_EQ(kept->gemValue->text, "1500");
    // The saved total is still 1500, so showing 77 proves that the display takes the number from
    // the event and does not read the save again.
    EventDispatcher::Instance()->Dispatch(EventKey::GemChange(77));
    EXPECT_EQ(kept->gemValue->text, "77") << "the event's value is shown, as sent";
}

TEST_F(SmallWidgetsTest, TypewriterAddsAtMostOneWholeCharacterPerFrame) {
    engine::Text* label = Label("Ké 7");  // the é is two bytes
    auto* typewriter = label->gameObject().AddComponent<TextAnimation>();
    typewriter->textComponent = label;
    Step(1, 0.02);
    EXPECT_EQ(label->text, "") << "the first frame takes the text and empties the label";
    EXPECT_EQ(typewriter->fullText, "Ké 7");
    // 0.02 s frames against the 0.05 s delay: a character on every third frame.
    const char* expected[] = {"", "K", "K", "K", "Ké", "Ké", "Ké", "Ké ", "Ké ", "Ké ", "Ké 7"};
    // K appears on the second of these frames: with the frame that took the text, that makes 3 x
    // 0.02 = 0.06 s, the first sum past 0.05 s. The others follow on frames 5, 8 and 11. The é
    // must arrive with both its bytes at once, never as half a character.
    for (const char* text : expected) {
        Step(1, 0.02);
        EXPECT_EQ(label->text, text);
    }
    // Another 0.1 s, time enough for one more character if the typewriter ran past the end.
    Step(5, 0.02);
    EXPECT_EQ(label->text, "Ké 7") << "it stops at the full text";

    // A long frame still adds only one character.
    engine::Text* other = Label("abc");
    auto* slow = other->gameObject().AddComponent<TextAnimation>();
    slow->textComponent = other;
    Step(1, 0.02);
    // 0.3 s holds six delays of 0.05 s, yet only the "a" may appear.
    Step(1, 0.3);
    EXPECT_EQ(other->text, "a");
}

TEST_F(SmallWidgetsTest, TypewriterWritesIntoAWorldTextWhenNoLabelIsSet) {
    auto* mesh = world().CreateObject("Hint")->AddComponent<engine::TextMesh>();
    mesh->text = "Go";
    auto* typewriter = mesh->gameObject().AddComponent<TextAnimation>();
    typewriter->textmeshComponent = mesh;
    Step(1, 0.02);
    EXPECT_EQ(mesh->text, "");
    // At this frame length the second character is due on the fifth frame after the text is taken,
    // so six frames complete "Go".
    Step(6, 0.02);
    EXPECT_EQ(mesh->text, "Go");
}

TEST_F(SmallWidgetsTest, SliderMirrorFollowsItsSourceOnlyWhileActive) {
    engine::Slider* source = NewSlider();
    engine::Slider* mirror = NewSlider();
    auto* constraint = mirror->gameObject().AddComponent<ValueSliderConstraint>();
    constraint->sourceSlider = source;
    constraint->slider = mirror;
    // The mirror is compared after a step because it copies its source as frames run, not inside
    // SetValue.
    source->SetValue(0.4f);
    Step();
    EXPECT_FLOAT_EQ(mirror->value, 0.4f);
    constraint->isActive = false;
    source->SetValue(0.9f);
    Step();
    EXPECT_FLOAT_EQ(mirror->value, 0.4f) << "an inactive mirror keeps its value";
    // Switched on again so that the missing source really is looked up. The source held 0.9 but is
    // destroyed before another frame runs, so the mirror has to stay at 0.4.
    constraint->isActive = true;
    world().DestroyImmediate(&source->gameObject());
    Step();  // a source gone is no fault
    EXPECT_FLOAT_EQ(mirror->value, 0.4f);
}

}  // namespace
}  // namespace game::testing
