#pragma once
// A stack of screen states: the top one is shown, the ones under it are suspended.
#include <vector>

#include "engine/core/Object.h"
#include "sdk/IState.h"
#include "sdk/SingletonBehavior.h"

namespace Nubrisk {

class StateMachine : public Utilities::SingletonBehavior<StateMachine> {
public:
    std::vector<engine::Ref<IState<>>> stateStack;

    int Count() const { return static_cast<int>(stateStack.size()); }
    IState<>* CurrentState() const { return stateStack.empty() ? nullptr : stateStack.back().Get(); }

    void PushState(IState<>* state, bool suspendCurrState = true);
    void PopState();
    void SwitchState(IState<>* state, bool useLoading = true);
    void ReplaceState(IState<>* state);
    void RefreshWithState(IState<>* state);

private:
    void Enter(IState<>* state);
    // Pops the top state, suspending it first, then exits it.
    void PopSuspended();
};

}  // namespace Nubrisk
