/*
 * Runs a level from drawing to verdict. Touches pick a zombie, paint its stroke on the canvas and
 * record its route; when a finger lifts and no zombie lacks a path, SetState starts the run and
 * input is refused from then on. UpdateGame then advances the zombies in fixed steps until all are
 * finished, and compares targetCount, raised by HitTarget, with the number of humans. CheckRoute
 * and Report work alongside to give a partial score, and do not change the outcome.
 */
#include "games/PathDraw/PathDrawGame.h"

#include <algorithm>
#include <limits>

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/physics/Physics.h"
#include "engine/ui/PointerEventData.h"
#include "gameplay/FieldOfView.h"
#include "games/PathDraw/Character.h"
#include "games/PathDraw/DrawCanvas.h"
#include "games/PathDraw/Gunner.h"
#include "games/PathDraw/Human.h"
#include "ui/GeneralHUD.h"
#include "ui/UIManager.h"

ZP_COMPONENT(PathDrawGame::Game, "PathDrawGame.Game") {
    using G = PathDrawGame::Game;
    type.Base<BaseGame::BaseGame>();
    type.Field("canvasRenderer", &G::canvasRenderer);
    type.Field("chars", &G::chars);
    type.Field("hitDistance", &G::hitDistance);
    type.Field("humanParent", &G::humanParent);
    type.Field("startLane", &G::startLane);
    type.Field("explosion", &G::explosion);
    // The pointer handlers are registered by name because the scene binds them; renaming a string
    // here breaks that binding.
    type.Method("OnTouchDown", &G::OnTouchDown);
    type.Method("OnTouchDrag", &G::OnTouchDrag);
    type.Method("OnTouchUp", &G::OnTouchUp);
    type.Method("OnTouchEnter", &G::OnTouchEnter);
    type.Method("OnTouchExit", &G::OnTouchExit);
    type.Method("Clear", &G::Clear);
}

namespace PathDrawGame {

using namespace engine;

void Game::BeginGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
    targetCount = 0;
    gameState = GameState::DRAWING;
    selectedChar = nullptr;
    isDrawing = isTouchInside = false;
    runTicks_.Reset();
    for (auto& ref : chars)
        if (!ref) Log::Error("PathDraw: a zombie of the level's list is missing");
    if (Entity* lane = startLane.Get())
        for (auto& ref : chars)
            if (Character* c = ref.Get()) {
                Entity* mark = Entity::Instantiate(*lane, &entity());
                mark->transform().SetPosition(c->transform().position());
                mark->transform().SetRotation(Quaternion{1, 0, 0, 0});
                mark->SetActive(true);
            }
    hud_ = nullptr;
    if (UIManager* manager = UIManager::Instance()) {
        // The view may arrive after this call, so the callback holds a Ref and looks the game up
        // again when it runs.
        auto loaded = [me = Ref<Game>(this)](UIView* view) {
            if (Game* g = me.Get()) g->OnHUDLoaded(view);
        };
        // On a refresh EndGame leaves the HUD on its layer, so it is fetched from the top instead
        // of being pushed a second time.
        if (isRefresh)
            manager->GetTopView(UILayer::FOREGROUND, loaded);
        else
            manager->PushView("UI/HUD/General", UILayer::FOREGROUND, loaded);
    }
    Log::Info("PathDraw begins with " + std::to_string(chars.size()) + " zombies and " +
              std::to_string(HumanCount()) + " humans at frame " + std::to_string(Time::frameCount));
}

void Game::OnHUDLoaded(UIView* view) {
    auto* general = dynamic_cast<GeneralHUD*>(view);
    // A view of another type leaves hud_ null; HitTarget checks for that and still counts the
    // bite.
    if (!general) return;
    hud_ = general;
    general->Reset();
    general->SetTarget(HumanCount());
}

void Game::EndGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
    if (DrawCanvas* canvas = canvasRenderer.Get()) canvas->EndGame();
    hud_ = nullptr;
    if (UIManager* manager = UIManager::Instance(); manager && !isRefresh)
        manager->PopView(UILayer::FOREGROUND);
}

void Game::UpdateGame(float dt) {
    ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
    if (HasEnd() || gameState != GameState::RUNNING) return;
    // A frame of 1/30 s runs two steps. HasEnd is asked again before each one, so steps left over
    // after the verdict cannot decide the level a second time.
    for (int n = runTicks_.Advance(dt); n > 0 && !HasEnd(); --n)
        UpdateCarRunning(static_cast<float>(FrameTicks::STEP));
}

void Game::UpdateCarRunning(float dt) {
    size_t finished = 0;
    for (auto& ref : chars)
        if (Character* c = ref.Get())
            finished += c->Run(dt) ? 1 : 0;
        else
            ++finished;  // a zombie gone from the level runs no more
    // Run has been called on each zombie present before this test, so one finishing early does not
    // hold up the others. An empty list passes at once and the level is decided on the first step.
    if (finished < chars.size()) return;
    if (targetCount < HumanCount()) {
        TriggerLose();
        SetLose();
    } else {
        TriggerWin();
        SetWin();
    }
    Log::Info(std::string("PathDraw: every zombie is finished, ") + (HasWon() ? "won" : "lost") + " with " +
              std::to_string(targetCount) + "/" + std::to_string(HumanCount()) + " humans bitten");
}

int Game::HumanCount() const {
    Entity* parent = humanParent.Get();
    // Counts the parent's children whatever components they carry, so anything else placed under
    // humanParent raises the number of bites needed to win. Without a parent the count is 0.
    return parent ? static_cast<int>(parent->childCount()) : 0;
}

namespace {
Vector3 Flat(const Entity& e) {
    // Height is dropped so that the report's distances are measured along the ground.
    const Vector3 p = e.transform().position();
    return {p.x, 0, p.z};
}
}  // namespace

bool Game::FirstFinger(const PointerEventData& data) {
    // Ids of zero and below pass; a second finger with id 1 is ignored.
    return data.pointerId <= 0;
}

bool Game::Accepts() const {
    // Once decided, nothing the player does changes the level.
    return runState == RunState::RUNNING && gameState == GameState::DRAWING;
}

Character* Game::GetClosestCharacter(Vector3 touchPos) const {
    // The first match wins, not the nearest: with zombies at 0.4 and 0.1 from the touch and
    // hitDistance 0.5, the earlier in the list is taken.
    for (auto& ref : chars)
        if (Character* c = ref.Get(); c && glm::length(c->transform().position() - touchPos) <= hitDistance)
            return c;
    return nullptr;
}

bool Game::IsAllCarsHadPath() const {
    // A missing zombie does not hold back the start, which matches UpdateCarRunning counting it as
    // finished.
    for (auto& ref : chars)
        if (Character* c = ref.Get(); c && !c->HasPath()) return false;
    return true;
}

void Game::SetState(GameState state) {
    gameState = state;
    if (state == GameState::DRAWING) {
        if (DrawCanvas* canvas = canvasRenderer.Get()) canvas->ClearImage();
    } else if (state == GameState::RUNNING) {
        // Drops any leftover fraction so each run starts on a full step.
        runTicks_.Reset();
        for (auto& ref : chars)
            if (Character* c = ref.Get()) c->SetState(Character::STATE::RUN);
    }
}

void Game::RedrawOtherRoutes(const Character* except) {
    DrawCanvas* canvas = canvasRenderer.Get();
    if (!canvas) return;
    // Clearing erased every line: the routes still recorded are painted again at once.
    for (auto& ref : chars)
        if (Character* c = ref.Get(); c && c != except && c->HasPath()) {
            canvas->SetPathColor(c->pathColor);
            canvas->DrawRoute(c->Path);
        }
}

void Game::OnTouchDown(const PointerEventData& data) {
    if (!Accepts() || !FirstFinger(data)) return;
    // The place where the finger went down is preferred; the current place stands in when the
    // press hit nothing.
    const RaycastResult& hit =
        data.pointerPressRaycast.isValid() ? data.pointerPressRaycast : data.pointerCurrentRaycast;
    if (!hit.isValid()) return;
    Character* c = GetClosestCharacter(hit.worldPosition);
    // Assigned even when null, so a touch on empty ground drops the former selection and later
    // drags do nothing.
    selectedChar = c;
    if (!c) return;
    DrawCanvas* canvas = canvasRenderer.Get();
    // The canvas can only be cleared as a whole, so replacing one route means painting the others
    // again. This has to run before ResetPath, while HasPath still tells whether there was an old
    // line.
    if (c->HasPath() && canvas) {
        canvas->ClearImage();
        RedrawOtherRoutes(c);
    }
    // Set after the redraw, which leaves the colour of the last route it painted.
    if (canvas) canvas->SetPathColor(c->pathColor);
    isDrawing = isTouchInside = true;
    hasPending_ = false;
    nextRecordAt_ = 0;
    c->ResetPath();
    lastPosition = c->transform().position();
    if (canvas) canvas->Draw(lastPosition, lastPosition);
}

void Game::OnTouchDrag(const PointerEventData& data) {
    Character* c = selectedChar.Get();
    if (!Accepts() || !FirstFinger(data) || !c || !isDrawing || !isTouchInside) return;
    if (!data.pointerCurrentRaycast.isValid()) return;
    const Vector3 p = data.pointerCurrentRaycast.worldPosition;
    // The line is painted for each accepted drag, even one that is not recorded below, so it keeps
    // up with the finger.
    if (DrawCanvas* canvas = canvasRenderer.Get()) canvas->Draw(lastPosition, p);
    lastPosition = p;
    // The stroke's first drag is always taken; later ones once 1/60 s has passed since the last taken.
    if (c->HasPath() && Time::time < nextRecordAt_ - 1e-6) {
        pending_ = p;
        hasPending_ = true;
        return;
    }
    Record(c, p);
}

void Game::Record(Character* c, Vector3 p) {
    c->AddPoint(p);
    CheckRoute(*c);
    hasPending_ = false;
    // The first term keeps an even beat, the second stops a pause from building up credit. If the
    // next point was due at 1.025 and the drag comes at 2.0, the following one is due at about
    // 2.008, not 1.042, so a burst cannot catch up on the missed points.
    nextRecordAt_ = std::max(nextRecordAt_ + FrameTicks::STEP, Time::time + FrameTicks::STEP * 0.5);
}

void Game::OnTouchUp(const PointerEventData& data) {
    Character* c = selectedChar.Get();
    if (!Accepts() || !FirstFinger(data) || !c) return;
    // The waiting point goes in before the final one, so the route keeps the order in which the
    // finger moved.
    if (hasPending_) c->AddPoint(pending_);
    hasPending_ = false;
    if (isDrawing && isTouchInside && data.pointerCurrentRaycast.isValid()) {
        const Vector3 p = data.pointerCurrentRaycast.worldPosition;
        if (DrawCanvas* canvas = canvasRenderer.Get()) canvas->Draw(lastPosition, p);
        c->AddPoint(p);
        lastPosition = p;
    }
    // The points added above did not go through Record, so they are checked here.
    CheckRoute(*c);
    isDrawing = isTouchInside = false;
    selectedChar = nullptr;
    if (IsAllCarsHadPath()) SetState(GameState::RUNNING);
}

void Game::OnTouchEnter(const PointerEventData& data) {
    // Tracked whatever the game state. While the finger is outside, drags are ignored and
    // lastPosition stays, so on return the stroke goes on in a straight line from where it left.
    if (FirstFinger(data)) isTouchInside = true;
}

void Game::OnTouchExit(const PointerEventData& data) {
    if (FirstFinger(data)) isTouchInside = false;
}

void Game::Clear() {
    if (DrawCanvas* canvas = canvasRenderer.Get()) canvas->ClearImage();
}

void Game::HitTarget(Human* infectedPerson, Character* biter) {
    targetCount += 1;
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
    if (GeneralHUD* h = hud_.Get()) h->NextTarget();
    if (!infectedPerson) return;
    // A bite without a known biter falls back to the first zombie of the list.
    Character* leader = biter ? biter : (chars.empty() ? nullptr : chars.front().Get());
    infectedPerson->zombie = leader;
    if (leader) {
        // The trail starts at the leader's index at the moment of the bite. Raising followers
        // first gives ranks from 1, so the second human of the same zombie stays 40 points behind.
        infectedPerson->pointerIndex = leader->PointIndex();
        infectedPerson->infectedIndex = ++leader->followers;
    }
    Log::Info("PathDraw: human bitten " + std::to_string(targetCount) + "/" + std::to_string(HumanCount()));
}

void Game::TriggerWin() {
    for (auto& ref : chars)
        if (Character* c = ref.Get()) c->SetState(Character::STATE::WIN);
}

void Game::TriggerLose() {
    for (auto& ref : chars)
        if (Character* c = ref.Get()) c->SetState(Character::STATE::DIE);
}

void Game::CheckRoute(Character& c) const {
    // Once blocked, the count is final for this route: points drawn beyond the obstacle or gunner
    // add nothing.
    if (c.safeBlocked) return;
    std::vector<const Gunner*> gunners;
    // A gunner that has fired no longer threatens a route. Gunners are judged where they stand and
    // look now, so one that patrols may give another result for later points.
    for (const GameItem* item : gameItems)
        if (auto* g = dynamic_cast<const Gunner*>(item); g && !g->isShooting && g->display && g->fov)
            gunners.push_back(g);
    // Turns the layer number into a mask: layer 3 gives 8. A negative layer gives 0, which skips
    // the obstacle test.
    const int obstacles = c.obstacleLayer >= 0 ? 1 << c.obstacleLayer : 0;
    for (size_t i = c.safePoints; i < c.Path.size(); ++i) {
        const Vector3 p = c.Path[i];
        for (const Gunner* g : gunners) {
            const Vector3 from = g->display->transform().position();
            if (glm::length(p - from) < g->range && g->fov->CheckHit(p)) c.safeBlocked = true;
        }
        if (i > 0 && obstacles && !c.safeBlocked) {
            // The segment is tested with three parallel rays raised by 0.3: one in the middle and
            // one 0.14 to each side. For dir = (0, 0, 1) side is (0.14, 0, 0), so the rays span a
            // width of 0.28.
            const Vector3 a = c.Path[i - 1] + Vector3{0, 0.3f, 0}, b = p + Vector3{0, 0.3f, 0};
            const float d = glm::length(b - a);
            const Vector3 dir = d > 0 ? (b - a) / d : Vector3{0, 0, 1},
                          side = Vector3{dir.z, 0, -dir.x} * 0.14f;
            RaycastHit hit;
            for (const Vector3& off : {Vector3{0, 0, 0}, side, -side})
                if (d > 0 &&
                    Physics::Raycast(a + off, dir, hit, d, obstacles, QueryTriggerInteraction::Ignore))
                    c.safeBlocked = true;
        }
        // Returns before the count moves, so it stays at the blocked point's index: if point 6 is
        // blocked, safePoints is 6 and points 0 to 5 count.
        if (c.safeBlocked) return;
        c.safePoints = i + 1;
    }
}

::BaseGame::PlayReport Game::Report() const {
    ::BaseGame::PlayReport r = ::BaseGame::BaseGame::Report();
    Entity* parent = humanParent.Get();
    if (!parent) return r;
    if (gameState == GameState::DRAWING && !r.decided) {
        r.nextMoment = Time::time;
        // Each human adds up to one for the route point that passes nearest to it, counting each route only
        // up to where it would first meet an obstacle or a gunner's view.
        for (Entity* child : parent->children()) {
            float nearest = std::numeric_limits<float>::max();
            const Vector3 at = Flat(*child);
            for (auto& ref : chars)
                if (const Character* c = ref.Get()) {
                    // Both limits are checked, so a count larger than the path cannot read past
                    // its end.
                    for (size_t i = 0; i < c->safePoints && i < c->Path.size(); ++i) {
                        const Vector3 p = c->Path[i];
                        nearest = std::min(nearest, glm::length(Vector3{p.x, 0, p.z} - at));
                    }
                }
            // A route right over the human gives 1, one passing at 0.25 gives 0.5. With no point
            // to measure from, the human adds nothing.
            if (nearest < std::numeric_limits<float>::max()) r.progress += 1.0f / (1.0f + 4.0f * nearest);
        }
        return r;
    }
    // Each bite counts one, and the nearest zombie still going to a human not yet bitten adds up to one more.
    float nearest = std::numeric_limits<float>::max();
    for (Entity* child : parent->children()) {
        const Human* h = child->GetComponent<Human>();
        if (!h || h->IsInfected()) continue;
        const Vector3 at = Flat(*child);
        for (auto& ref : chars)
            if (const Character* c = ref.Get(); c && !c->killed)
                nearest = std::min(nearest, glm::length(Flat(c->entity()) - at));
    }
    // With three bitten and the nearest open pair 1 apart, progress is 3.5. When no human or
    // zombie is left to pair up, the bites stand alone.
    r.progress = static_cast<float>(targetCount) +
                 (nearest < std::numeric_limits<float>::max() ? 1.0f / (1.0f + nearest) : 0.0f);
    return r;
}

}  // namespace PathDrawGame
