/*
 * Screen changes are carried out by moving states on and off one vector and telling them through
 * their callbacks. The vector is changed before onEnter, onExit and onResume run, so a callback
 * that asks for CurrentState already sees the new top.
 */
#include "sdk/StateMachine.h"

#include "engine/core/Fields.h"

namespace Nubrisk {

ZP_COMPONENT(StateMachine, "Nubrisk.StateMachine") {}
ZP_COMPONENT(IState<>, "Nubrisk.IState") {
    type.Field("guiMain", &IState<>::guiMain);
}

// States destroyed while on the stack read as none and are passed over.

void StateMachine::Enter(IState<>* state) {
    stateStack.emplace_back(state);
    if (state) state->onEnter();
}

void StateMachine::PushState(IState<>* state, bool suspendCurrState) {
    if (!stateStack.empty() && suspendCurrState)
        if (IState<>* top = CurrentState()) top->onSuspend();
    Enter(state);
}

void StateMachine::PopState() {
    if (stateStack.empty()) return;
    IState<>* top = CurrentState();
    stateStack.pop_back();
    if (top) top->onExit();
    if (IState<>* now = CurrentState()) now->onResume();
}

// The stack must not be empty, as pop_back would be undefined; both callers check.
void StateMachine::PopSuspended() {
    IState<>* top = CurrentState();
    stateStack.pop_back();
    if (top) {
        top->onSuspend();
        top->onExit();
    }
}

// With A under B, B is suspended and exited, then A, and only then does the new state enter.
void StateMachine::SwitchState(IState<>* state, bool) {
    while (!stateStack.empty()) PopSuspended();
    Enter(state);
}

void StateMachine::ReplaceState(IState<>* state) {
    if (!stateStack.empty()) PopSuspended();
    Enter(state);
}

void StateMachine::RefreshWithState(IState<>* state) {
    // Unlike SwitchState, states leave here with onExit alone, without onSuspend before it.
    while (!stateStack.empty()) {
        IState<>* top = CurrentState();
        stateStack.pop_back();
        if (top) top->onExit();
    }
    Enter(state);
}

}  // namespace Nubrisk
