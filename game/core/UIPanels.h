#pragma once
// The screen stack. Each panel class has one copy for the run, loaded from its template
// "Prefabs/UI/Panels/<Name>/<Name>" on first request and kept (hidden panels are only
// deactivated); the stack holds the panels shown through it, the most recent on top.
//
//     auto* home = UIManagerSystem::Instance()->Show<HomePanel>({}, ShowType::KeepCurrent);
//     if (home != nullptr) { ... }   // null when the template is missing or broken
//
// A panel that hides itself directly stays in the stack as an inactive entry: showing it again
// re-activates it without a second entry, and HideAll hides and clears everything. The device
// back action (Escape, the mouse back button, the back gesture) closes the top panel when it
// allows it. Problems are reported as "[Menu]" errors, always written.

#include <any>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/core/Panel.h"
#include "game/core/Singleton.h"

namespace game {

namespace detail {
// Makes `object` a screen-space canvas over the whole window whose reference resolution is the
// current screen size.
void AddScreenCanvas(engine::GameObject& object);
}  // namespace detail

// The class-independent part of UIPanels<T>.
class PanelStack : public engine::Component {
  public:
    // How a newly shown panel treats the panel on top of the stack.
    enum class ShowType : int {
        DissmissCurrent = 0,  // popped and hidden
        PauseCurrent = 1,     // hidden, left in the stack
        KeepCurrent = 2,      // left shown and in the stack
        Duplicate = 3,        // like KeepCurrent; a panel already in the stack gets a second copy
    };

    // Folder of the panel templates.
    std::string PrefabResourcesPath = "Prefabs/UI/Panels/";

    void HideAll();
    void Back();
    // Whether `panel` is in the stack.
    bool Activing(const Panel* panel) const;

    // One copy of every panel loaded so far, in load order.
    const std::vector<engine::Ref<Panel>>& panels() const { return loaded; }
    // The stack, bottom first.
    const std::vector<engine::Ref<Panel>>& activing() const { return stack; }

    // The device back action.
    void Update() override;

  protected:
    using Pick = std::function<Panel*(engine::GameObject&)>;
    // The loaded panel of class `name`, or a copy of its template (its `pick` component).
    Panel* FindOrLoad(const std::string& name, const Pick& pick);
    Panel* ShowPanel(Panel* panel, ShowType showType);
    void HidePanel(const std::string& name);
    // Registers the manager of class key `managerKey` in its world.
    void AwakeManager(const std::type_info& managerKey);
    // Called after the "[Menu]" error of a screen whose template at `path` is missing or holds
    // no screen of class `name`; the stack shows nothing for it, a manager may show a stand-in.
    virtual void OnPanelMissing(const std::string& /*name*/, const std::string& /*path*/) {}

  private:
    void DropDestroyed();

    std::vector<engine::Ref<Panel>> loaded;
    std::vector<engine::Ref<Panel>> stack;
};

// The screen manager base; T is the game's concrete manager (UIPanels<UIManagerSystem>).
template <class T>
class UIPanels : public PanelStack {
  public:
    using ShowType = PanelStack::ShowType;

    // The registered manager; else one found in the loaded scenes; else a new one on an object
    // named after T on a full-screen canvas of its own, scaled from the current screen size.
    static T* Instance() {
        detail::MonoSlot* slot = detail::MonoSlotOf(typeid(UIPanels<T>));
        if (slot == nullptr) {
            return nullptr;
        }
        if (!slot->instance) {
            engine::World& world = *engine::World::Current();
            T* found = world.FindObjectOfType<T>();
            if (found == nullptr) {
                engine::GameObject* object = world.CreateObject(detail::ShortTypeName(typeid(T)));
                detail::AddScreenCanvas(*object);
                found = object->AddComponent<T>();
            }
            slot->instance = found;
        }
        return static_cast<T*>(slot->instance.Get());
    }

    // Shows the panel of class P (loading it on first request); null when there is none.
    template <class P>
    P* Show(const std::any& /*data*/, ShowType showType) {
        return static_cast<P*>(ShowPanel(GetPanel<P>(), showType));
    }
    // Hides the top panel when it is of class P (else a "[Menu]" error) and re-shows the one
    // below it.
    template <class P>
    void Hide(const std::any& /*data*/) {
        HidePanel(detail::ShortTypeName(typeid(P)));
    }
    template <class P>
    P* GetPanel() {
        return static_cast<P*>(FindOrLoad(
            detail::ShortTypeName(typeid(P)),
            [](engine::GameObject& object) -> Panel* { return object.GetComponent<P>(); }));
    }

    // The first manager registers itself; a later one destroys its object at once.
    void Awake() override { AwakeManager(typeid(UIPanels<T>)); }
};

}  // namespace game
