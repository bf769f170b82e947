/*
 * Steers one armed figure frame by frame and lets it kill a zombie. BeginGame copies the game's
 * zombie list and opens the gate that UpdateGame checks; each update then moves or turns the
 * display first and looks for a target from the new position. A hit sets isShooting, which ends
 * both movement and search here and also takes the gunner out of the route check in
 * Game::CheckRoute.
 */
#include "games/PathDraw/Gunner.h"

#include <limits>

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "gameplay/FieldOfView.h"
#include "gameplay/MovingObject.h"
#include "gameplay/TurningObject.h"
#include "games/PathDraw/Character.h"

ZP_COMPONENT(PathDrawGame::Gunner, "PathDrawGame.Gunner") {
    using G = PathDrawGame::Gunner;
    type.Base<PathDrawGame::GameItem>();
    type.Field("path", &G::path);
    type.Field("turningObj", &G::turningObj);
    type.Field("display", &G::display);
    type.Field("animator", &G::animator);
    type.Field("fov", &G::fov);
    type.Field("muzzleParticle", &G::muzzleParticle);
    type.Field("zombieHitFX", &G::zombieHitFX);
    type.Field("range", &G::range);
}

namespace PathDrawGame {

using namespace engine;

void Gunner::BeginGame() {
    GameItem::BeginGame();
    if (!animator && display) animator = display->GetComponentInChildren<Animator>(true);
    // The turner gets the rotation the display starts with before Move first asks it for a new
    // one.
    if (TurningObject* turn = turningObj.Get(); turn && display)
        turn->SetupNextRotation(display->transform().rotation());
    characters.clear();
    if (Game* g = game.Get()) characters = g->chars;
    isBegin = true;
}

void Gunner::Trigger(const char* name) {
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}

void Gunner::UpdateGame(float dt) {
    if (isShooting || !isBegin || !display) return;
    Move(dt);
    LookForTarget();
}

void Gunner::Move(float dt) {
    Transform& t = display->transform();
    if (MovingObject* mover = path.Get()) {
        const Vector3 at = t.position();
        const Vector3 p = mover->GetPosition(dt, at);
        // An unchanged position means the mover is pausing. The idle trigger goes out once, on the
        // change from walking, not on each paused frame.
        if (p == at) {
            if (isWalking) {
                isWalking = false;
                Trigger("idle");
            }
            return;
        }
        // Looking at a point of the display's own height keeps it upright. A purely vertical move
        // is skipped, as it would leave no direction to face.
        if (p.x != at.x || p.z != at.z) t.LookAt({p.x, at.y, p.z});
        t.SetPosition(p);
        if (!isWalking) {
            isWalking = true;
            Trigger("walk");
        }
    } else if (TurningObject* turn = turningObj.Get()) {
        const Quaternion now = t.rotation();
        const Quaternion r = turn->GetRotation(dt, now);
        if (r != now) t.SetRotation(r);
    }
}

void Gunner::LookForTarget() {
    const Vector3 from = display->transform().position();
    Character* nearest = nullptr;
    float d = std::numeric_limits<float>::max();
    for (auto& ref : characters) {
        Character* c = ref.Get();
        if (!c) continue;
        const float di = glm::length(c->transform().position() - from);
        // Ties keep the earlier zombie.
        if (di < d) d = di, nearest = c;
    }
    FieldOfView* view = fov.Get();
    // Just the nearest zombie is tested: if it is outside the view, a farther one inside it is not
    // shot. With no zombie found, nearest is still null and the search ends here.
    if (!nearest || !(d < range) || !view || !view->CheckHit(nearest->transform().position())) return;
    const Vector3 to = nearest->transform().position();
    Trigger("shoot");
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_GUNSHOT_1, SoundIDs::SFX_GUNSHOT_2);
    if (to.x != from.x || to.z != from.z) display->transform().LookAt({to.x, from.y, to.z});
    // Dividing by a zero distance would give no usable direction, so a zombie exactly at the
    // gunner's position gets a fixed one.
    const Vector3 u = d > 0 ? (to - from) / d : Vector3{0, 0, 1};
    if (ParticleSystem* muzzle = muzzleParticle.Get()) {
        // The hit effect is placed from the muzzle, DISTANCE_OFFSET short of the full distance:
        // with d = 2 it sits 1.5 along the shot. It must be moved before it plays below.
        if (ParticleSystem* hit = zombieHitFX.Get())
            hit->transform().SetPosition(muzzle->transform().position() + u * (d - DISTANCE_OFFSET));
        muzzle->Play();
    }
    if (ParticleSystem* hit = zombieHitFX.Get()) hit->Play();
    isShooting = true;
    nearest->TriggerDeadForce(to - from);
}

}  // namespace PathDrawGame
