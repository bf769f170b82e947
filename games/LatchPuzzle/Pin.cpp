/*
 * Turns a tap or a drag into one pull of the pin and flies it out. Awake fixes the rest position
 * and the axis; the pointer handlers measure a drag against them and call PullOut, which runs the
 * wired actions and starts the flight that UpdateGame carries on. isDone is the lock: once it is
 * set, Responds refuses further input, so a drag followed by a click still runs the actions once.
 */
#include "games/LatchPuzzle/Pin.h"

#include <cmath>

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEventData.h"
#include "games/LatchPuzzle/PinMotion.h"

ZP_COMPONENT(LatchPuzzleGame::Pin, "LatchPuzzleGame.Pin") {
    using P = LatchPuzzleGame::Pin;
    type.Base<LatchPuzzleGame::GameItem>();
    type.Field("startPin", &P::startPin);
    type.Field("middlePin", &P::middlePin);
    type.Field("endPin", &P::endPin);
    type.Field("doneAction", &P::doneAction);
    type.Method("OnPointerDown", &P::OnPointerDown);
    type.Method("OnDrag", &P::OnDrag);
    type.Method("OnPointerUp", &P::OnPointerUp);
    type.Method("OnClick", &P::OnClick);
}

namespace LatchPuzzleGame {

using namespace engine;

namespace {
// Mouse or first finger; a second finger is ignored.
bool FirstFinger(const PointerEventData& data) {
    return data.pointerId <= 0;
}
}  // namespace

void Pin::Awake() {
    defaultPos = transform().position();
    Entity* from = startPin.Get();
    Entity* to = endPin.Get();
    if (!from || !to) {
        Log::Error("LatchPuzzle: pin " + entity().name() +
                   " lacks its startPin or endPin; it pulls along -x");
        return;
    }
    // The axis runs from startPin to endPin, and the pin leaves the opposite way.
    const Vector3 axis = to->transform().position() - from->transform().position();
    const float length = glm::length(axis);
    if (length > 1e-6f)
        direction = axis / length;
    else
        Log::Error("LatchPuzzle: pin " + entity().name() + " has its startPin and endPin at one point");
}

bool Pin::Responds() const {
    const Game* g = game.Get();
    // The game's ACTION state refuses input too, so the remaining pins stay put once the game has
    // left PLAYING.
    return !isDone && g && g->IsPlaying();
}

Vector3 Pin::PointUnder(Vector2 screen) const {
    const Camera* camera = Camera::main();
    if (!camera) return startPosition;
    const Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
    const float z = defaultPos.z;
    if (std::abs(ray.direction.z) < 1e-6f) return startPosition;
    const float along = (z - ray.origin.z) / ray.direction.z;
    return ray.origin + ray.direction * along;
}

void Pin::OnPointerDown(const PointerEventData& data) {
    if (!Responds() || !FirstFinger(data)) return;
    isTouchDown = true;
    startPosition = data.pointerPressRaycast.isValid() ? data.pointerPressRaycast.worldPosition
                                                       : PointUnder(data.pressPosition);
}

void Pin::OnDrag(const PointerEventData& data) {
    if (!Responds() || !FirstFinger(data) || !isTouchDown) return;
    const float pull = SignedPull(PointUnder(data.position) - startPosition, direction);
    if (pull <= 0) {
        transform().SetPosition(defaultPos);
        return;
    }
    // Moved before PullOut, which reads the current position as the start of the flight.
    transform().SetPosition(defaultPos - direction * pull);
    // Any displacement reaches MAX_DISTANCE: the pin is out.
    PullOut();
}

void Pin::OnPointerUp(const PointerEventData& data) {
    if (!Responds() || !FirstFinger(data) || !isTouchDown) return;
    isTouchDown = false;
    if (glm::length(transform().position() - defaultPos) >= MAX_DISTANCE) PullOut();
}

void Pin::OnClick(const PointerEventData& data) {
    if (!Responds() || !FirstFinger(data)) return;
    PullOut();
}

void Pin::PullOut() {
    // Set before doneAction runs, so whatever that triggers already finds this pin out.
    isDone = true;
    currentPos = transform().position();
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
    // Measured from the rest position, so a tap and a long drag end at the same place.
    destinationPos = defaultPos - direction * FLY_DISTANCE;
    Log::Info("LatchPuzzle: pin " + entity().name() + " pulled");
    doneAction.Invoke();
    isAutoRun = true;
    ticker = 0;
    isTouchDown = false;
}

void Pin::UpdateGame(float dt) {
    GameItem::UpdateGame(dt);
    if (!isAutoRun || ticker >= GOBACK_TIMER) return;
    ticker += dt;
    if (ticker >= GOBACK_TIMER) {
        // Capped so that the last step is computed for exactly the flight's end time; later frames
        // return above.
        ticker = GOBACK_TIMER;
        isAutoRun = false;
    }
    transform().SetPosition(FlyOutPosition(currentPos, destinationPos, ticker, GOBACK_TIMER));
}

}  // namespace LatchPuzzleGame
