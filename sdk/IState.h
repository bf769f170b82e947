#pragma once
// One screen state of the SDK's state stack: its user-interface root is shown while the state is on top.
// IState<> is the plain state; IState<T> also keeps the state of type T found on its own entity as
// Instance().
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace Nubrisk {

template <class T = void>
class IState;

template <>
class IState<void> : public engine::Component {
public:
    engine::Ref<engine::Entity> guiMain;

    virtual void onSuspend() { Show(false); }
    virtual void onResume() { Show(true); }
    virtual void onEnter() { Show(true); }
    virtual void onExit() { Show(false); }

private:
    void Show(bool value) {
        if (engine::Entity* root = guiMain.Get()) root->SetActive(value);
    }
};

template <class T>
class IState : public IState<void> {
public:
    static T* Instance() { return _instance.Get(); }

    // A destroyed state reads as none through the handle, so nothing needs clearing on destruction.
    void Awake() override { _instance = entity().GetComponent<T>(); }

protected:
    static inline engine::Ref<T> _instance;
};

}  // namespace Nubrisk
