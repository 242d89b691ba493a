/*
 * Loads panels from their templates and shows them as a stack. FindOrLoad returns the cached copy
 * of a class or instantiates one, and ShowPanel puts it on top; hiding the top or going back pops
 * it and shows the entry below again. Panels can be destroyed while the loaded list and the stack
 * still refer to them, so the methods that dereference entries call DropDestroyed first.
 */
#include "game/core/UIPanels.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace game {

using engine::GameObject;
using engine::Ref;

namespace {

// typeid on a polymorphic reference gives the run-time class, so a panel held as a plain Panel
// still yields its concrete name.
std::string ClassName(const Panel& panel) {
    return detail::ShortTypeName(typeid(panel));
}

}  // namespace

void PanelStack::DropDestroyed() {
    std::erase_if(stack, [](const Ref<Panel>& p) { return !p; });
    std::erase_if(loaded, [](const Ref<Panel>& p) { return !p; });
}

Panel* PanelStack::FindOrLoad(const std::string& name, const Pick& pick) {
    DropDestroyed();
    for (const Ref<Panel>& panel : loaded) {
        if (ClassName(*panel) == name) {
            return panel.Get();
        }
    }
    // With the default folder, HomePanel gives "Prefabs/UI/Panels/HomePanel/HomePanel"; the
    // extension is added only for the existence check.
    const std::string path = PrefabResourcesPath + name + "/" + name;
    // Checked first so that a missing screen gives only the menu's own error line.
    const bool exists = std::filesystem::exists(engine::Resources::Root() / (path + ".json"));
    GameObject* prefab = exists ? engine::Resources::Load(path) : nullptr;
    if (prefab == nullptr) {
        engine::log::Error("[Menu] Can't find prefab at path Resources/" + PrefabResourcesPath +
                           name + "/" + name);
        OnPanelMissing(name, path);
        return nullptr;
    }
    GameObject* copy = engine::Instantiate(*prefab, &transform());
    Panel* panel = pick(*copy);
    if (panel != nullptr) {
        // Only this first copy is cached. Duplicates made by ShowPanel live in the stack alone, so
        // FindOrLoad does not return them.
        loaded.emplace_back(panel);
    } else {
        engine::Destroy(copy);  // a template without the screen is of no use
        engine::log::Error("[Menu] " + name + " is not assign");
        OnPanelMissing(name, path);
    }
    return panel;
}

Panel* PanelStack::ShowPanel(Panel* panel, ShowType showType) {
    if (panel == nullptr) {
        return nullptr;
    }
    DropDestroyed();
    bool duplicated = false;
    if (Activing(panel)) {
        // A panel already in the stack is shown again in its place: it is not moved to the top,
        // and the other entries are left as they are.
        if (showType != ShowType::Duplicate) {
            panel->Show(showType, false);
            return panel;
        }
        panel = engine::Instantiate(*panel, &transform());
        duplicated = true;
    }
    // With Home and Shop in the stack, showing Bag by DissmissCurrent leaves Home, Bag.
    // PauseCurrent leaves Home, Shop, Bag with Shop hidden, to be shown again once Bag is popped.
    if (!stack.empty()) {
        if (showType == ShowType::PauseCurrent) {
            stack.back()->Hide({});
        } else if (showType == ShowType::DissmissCurrent) {
            Panel* top = stack.back().Get();
            stack.pop_back();
            top->Hide({});
        }
    }
    panel->Show(showType, duplicated);
    stack.emplace_back(panel);
    return panel;
}

void PanelStack::HidePanel(const std::string& name) {
    DropDestroyed();
    if (stack.empty()) {
        return;
    }
    if (ClassName(*stack.back()) != name) {
        engine::log::Error("[Menu] " + name + " is not in current activing!");
        return;
    }
    // The pointer is read before pop_back destroys the reference, and the pop comes before Hide so
    // that the stack no longer lists the panel while Hide runs.
    Panel* top = stack.back().Get();
    stack.pop_back();
    top->Hide({});
    if (!stack.empty()) {
        stack.back()->Show({}, false);
    }
}

void PanelStack::HideAll() {
    DropDestroyed();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (Panel* panel = it->Get()) {
            panel->Hide({});
        }
    }
    // Only the stack is emptied; the copies stay in the loaded list, so a later request finds them
    // without reading the template again.
    stack.clear();
}

void PanelStack::Back() {
    DropDestroyed();
    if (stack.empty() || !stack.back()->PhysicBackEnable()) {
        return;
    }
    Panel* top = stack.back().Get();
    stack.pop_back();
    top->Back();
    if (!stack.empty()) {
        stack.back()->Show({}, false);
    }
}

// Compares objects, not classes, so a duplicate is distinct from its original. The null test keeps
// a null argument from matching an entry whose panel was destroyed.
bool PanelStack::Activing(const Panel* panel) const {
    return panel != nullptr &&
           std::any_of(stack.begin(), stack.end(),
                       [panel](const Ref<Panel>& p) { return p.Get() == panel; });
}

void PanelStack::Update() {
    // One condition for both keys, so that both going down in the same frame still close a single
    // panel.
    if (engine::Input::GetKeyDown(engine::Key::Escape) ||
        engine::Input::GetKeyDown(engine::Key::Back)) {
        Back();
    }
}

// The key must be the type that UIPanels::Instance looks up, or registration and lookup would use
// different slots.
void PanelStack::AwakeManager(const std::type_info& managerKey) {
    detail::MonoSlot& slot = detail::MonoSlotOf(*gameObject().world(), managerKey);
    Component* registered = slot.instance.Get();
    if (registered == nullptr) {
        slot.instance = this;
    } else if (registered != this) {
        // Out of the frame now, freed at the end of it (see ASingletonMono::Awake).
        gameObject().SetActive(false);
        engine::Destroy(&gameObject());
    } else {
        gameObject().world()->KeepAlive(&gameObject());
    }
}

namespace detail {

void AddScreenCanvas(GameObject& object) {
    object.AddComponent<engine::RectTransform>();
    auto* canvas = object.AddComponent<engine::Canvas>();
    const engine::Vec2 screen = object.world()->GetSystem<engine::RenderSystem>().ScreenSize();
    // While the screen has no size, the canvas keeps its own reference resolution instead of
    // taking a zero one.
    if (screen.x > 0 && screen.y > 0) {
        canvas->referenceResolution = screen;
    }
    canvas->matchWidthOrHeight = 0;
}

}  // namespace detail

}  // namespace game
