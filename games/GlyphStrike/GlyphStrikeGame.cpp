/*
 * Runs a level in which soldiers appear on a circle around the zombie, each showing a digit, and
 * drawing that digit throws a weapon at one of them. BeginGame seeds the random stream, and play
 * starts when the HUD has loaded. UpdateGame then times the spawns, while a finished stroke goes
 * through ProcessGesture to SpawnWeapon, and the landing is counted in OnWeaponHitObstacle. The
 * list activeItems holds soldiers that have been spawned but not yet thrown at. Once the state is
 * RESULT, an empty list means a win and any soldier left in it a loss.
 */
#include "games/GlyphStrike/GlyphStrikeGame.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/AssetFields.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/PointerEventData.h"
#include "gameplay/ParticleSystemLifeCheck.h"
#include "gestures/StrokeFeedback.h"
#include "sdk/UtilsGeometry.h"
#include "sdk/UtilsSerialization.h"
#include "ui/GeneralHUD.h"
#include "ui/UIManager.h"

using GlyphStrikeGame::Game;
using GlyphStrikeGame::GameItem;

ZP_ENUM(GlyphStrikeGame::GESTURES, "GlyphStrike.GESTURES") {
    e.Value("ZERO", GlyphStrikeGame::GESTURES::ZERO);
    e.Value("ONE", GlyphStrikeGame::GESTURES::ONE);
    e.Value("TWO", GlyphStrikeGame::GESTURES::TWO);
    e.Value("THREE", GlyphStrikeGame::GESTURES::THREE);
    e.Value("COUNT", GlyphStrikeGame::GESTURES::COUNT);
}

// Scene data refers to fields and pointer handlers by these strings, so a changed string has to be
// changed in the scenes too.
ZP_COMPONENT(GlyphStrikeGame::Game, "GlyphStrikeGame.Game") {
    type.Base<BaseGame::BaseGame>();
    type.Field("characterAnimator", &Game::characterAnimator);
    type.Field("ObstaclesParent", &Game::ObstaclesParent);
    type.Field("dashLineMaterial", &Game::dashLineMaterial);
    type.Field("gestureSprites", &Game::gestureSprites);
    type.Field("TouchZone", &Game::TouchZone);
    type.Field("trailObject", &Game::trailObject);
    type.Field("FXTemplate", &Game::FXTemplate);
    type.Field("WeaponTemplate", &Game::WeaponTemplate);
    type.Field("strokeFeedback", &Game::strokeFeedback);
    type.Field("numSpawn", &Game::numSpawn);
    type.Field("spawnTime", &Game::spawnTime);
    type.Field("Radius", &Game::Radius);
    type.Field("speed", &Game::speed);
    type.Field("deadRange", &Game::deadRange);
    type.Field("spawnSeed", &Game::spawnSeed);
    type.Method("OnPointerDown", &Game::OnPointerDown);
    type.Method("OnDrag", &Game::OnDrag);
    type.Method("OnPointerUp", &Game::OnPointerUp);
}

ZP_COMPONENT(GlyphStrikeGame::GameItem, "GlyphStrikeGame.GameItem") {
    type.Base<BaseGame::BaseGameItem>();
}

namespace {

void Haptic(engine::HapticPulse pulse) {
    engine::DeviceServices::Get().PlayHaptic(pulse);
}

// Without a sound system the call does nothing, so the level can run silently.
void RandomSFX(SoundIDs from, SoundIDs to) {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlayRandomSFX(from, to);
}

void SFX(SoundIDs id) {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(id);
}

// A template name read as a decimal integer; anything else (the empty name included) is 0.
int GestureValue(const std::string& name) {
    int value = 0;
    const char* end = name.data() + name.size();
    // The whole name has to be used up: "3" gives 3, but "3a" stops early and gives 0. A result of
    // 0 is therefore also a real digit and can match a soldier who shows ZERO.
    auto [at, error] = std::from_chars(name.data(), end, value);
    return error == std::errc() && at == end && !name.empty() ? value : 0;
}

}  // namespace

void Game::Awake() {
    ::BaseGame::Game<Game, GameItem>::Awake();
    // Soldiers are collected with the inactive ones included, since they wait switched off until
    // SpawnObstacles wakes them. Their order in this list is the order in which they appear.
    items.clear();
    if (ObstaclesParent)
        for (Solider* soldier : ObstaclesParent->GetComponentsInChildren<Solider>(true))
            items.push_back(soldier);
    // Either pool may be missing when its template is not set, so every use of a pool checks for
    // it first.
    if (FXTemplate) fxPool = std::make_unique<ObjectPool>(FXTemplate.Get(), 1, &entity());
    if (WeaponTemplate) weaponPool = std::make_unique<ObjectPool>(WeaponTemplate.Get(), 1, &entity());
    LoadData();
    InitDashedCircle();
}

void Game::OnDestroy() {
    // The pools' entities sit under the game's entity and go with it.
    fxPool.reset();
    weaponPool.reset();
    ::BaseGame::Game<Game, GameItem>::OnDestroy();
}

void Game::LoadData() {
    // The callback keeps a Ref and not a bare pointer, because the data may arrive after the game
    // has been destroyed.
    stroke.LoadData(*this, [self = engine::Ref<Game>(this)] {
        if (Game* game = self.Get()) game->OnDataLoaded();
    });
}

void Game::OnDataLoaded() {
    // Until this is set, strokes are ended without gesture data and Report names no next moment.
    isGestureDataLoaded = true;
}

// Draws the ring at deadRange as a dashed line on the ground. A line component builds the strip,
// its mesh is thinned out to dashes, and the line is then replaced by an ordinary mesh renderer.
void Game::InitDashedCircle() {
    engine::Entity* circle = engine::Entity::Create("DashedCircle", &entity());
    auto* line = circle->AddComponent<engine::LineRenderer>();
    const std::vector<engine::Vector3> ring =
        Nubrisk::Utils::GetCirclePoints(ZombiePosition(), {0, 0, 1}, deadRange);
    // The ring lies in the entity's plane; turned about x it lies on the ground.
    std::vector<engine::Vector3> local;
    local.reserve(ring.size());
    // The points come in world space, and the line works in local space, so the origin is taken
    // off each of them.
    const engine::Vector3 origin = entity().transform().position();
    for (const engine::Vector3& p : ring) local.push_back(p - origin);
    line->useWorldSpace = false;
    line->alignment = engine::LineAlignment::TransformZ;
    line->SetWidth(0.5f);
    line->SetPositions(std::move(local));
    auto mesh = std::make_shared<engine::Mesh>();
    line->BakeMesh(*mesh, nullptr, true);
    // Dashes: the strip holds two triangles per segment; every other segment is left out.
    const std::vector<uint32_t>& strip = mesh->GetTriangles();
    const size_t segments = line->positions.size() - 1;
    // If the strip does not have six indices per segment, it is left whole and the ring is drawn
    // solid instead of being cut in the wrong places.
    if (segments > 0 && strip.size() == segments * 6) {
        std::vector<uint32_t> dashes;
        // Half the indices plus one segment is enough for an odd count too: 5 segments give 30
        // indices, of which 3 dashes keep 18, and 21 are reserved.
        dashes.reserve(strip.size() / 2 + 6);
        for (size_t k = 0; k < segments; k += 2)
            dashes.insert(dashes.end(), strip.begin() + k * 6, strip.begin() + k * 6 + 6);
        mesh->SetTriangles(std::move(dashes));
    }
    // The mesh now holds the shape, and a line left in place would draw the full ring over the
    // dashes.
    engine::Entity::DestroyImmediate(line);
    circle->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    auto* renderer = circle->AddComponent<engine::MeshRenderer>();
    if (dashLineMaterial) renderer->sharedMaterials = {dashLineMaterial};
    circle->transform().Rotate({90, 0, 0});
    // Just above the ground, which would otherwise hide half of it.
    circle->transform().localPosition.y += 0.03f;
}

// Spawning, throwing and the ring all take the zombie's place from here, so a level without an
// animator still has a centre to play around.
engine::Vector3 Game::ZombiePosition() const {
    if (characterAnimator) return characterAnimator->entity().transform().position();
    return entity().transform().position();
}

void Game::BeginGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
    // A seed set in the scene gives the same places and digits on every run. Zero means a new seed
    // each time, drawn from 1 upwards.
    SeedSpawns(spawnSeed != 0 ? static_cast<uint64_t>(spawnSeed)
                              : static_cast<uint64_t>(engine::Random::Range(1, 1 << 30)));
    // Comes after seeding and before the first spawn, as it reads ahead from the stream's present
    // position.
    LogComingSoldiers();
    RandomSFX(SoundIDs::SFX_NEUTRAL_1, SoundIDs::SFX_NEUTRAL_3);
    // A view kept from an earlier round may no longer be on screen. It is set again when the HUD
    // arrives.
    hud = nullptr;
    UIManager* manager = UIManager::Instance();
    if (!manager) return;
    auto loaded = [self = engine::Ref<Game>(this)](UIView* view) {
        if (Game* game = self.Get()) game->OnHUDLoaded(view);
    };
    // On a refresh the HUD was left in place by EndGame, so it is picked up again and not pushed a
    // second time.
    if (isRefresh)
        manager->GetTopView(UILayer::FOREGROUND, loaded);
    else
        manager->PushView("UI/HUD/General", UILayer::FOREGROUND, loaded);
}

void Game::EndGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
    hud = nullptr;
    // Pops the view only when the next BeginGame will push a new one. The two conditions have to
    // stay in step, or HUDs would pile up or go missing.
    if (UIManager* manager = UIManager::Instance(); manager && !isRefresh)
        manager->PopView(UILayer::FOREGROUND);
}

// Starts play once the HUD request has been answered. A view of another kind, or none, leaves hud
// null, and play starts all the same.
void Game::OnHUDLoaded(UIView* view) {
    if (auto* general = dynamic_cast<GeneralHUD*>(view)) {
        hud = general;
        general->Reset();
        general->SetTarget(static_cast<int>(items.size()));
    }
    // The timer starts at zero, so the first soldiers come one full spawnTime after this. If play
    // is already running, its timer is left alone.
    if (state != STATE::PLAYING) {
        state = STATE::PLAYING;
        ticker = 0.0f;
        engine::Log::Info("[GlyphStrike] playing at " + std::to_string(engine::Time::time) + " s");
    }
}

void Game::UpdateGame(float dt) {
    ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
    switch (state) {
        case STATE::PLAYING:
            // One ticker serves two purposes, the time since the last spawn here and the wait
            // after a result below. SetState clears it when it changes to either state.
            ticker += dt;
            if (ticker >= spawnTime) {
                // Subtracting keeps the remainder, so spawns do not drift with the frame rate:
                // with a spawnTime of 2, a ticker of 2.01 goes on from 0.01.
                ticker -= spawnTime;
                SpawnObstacles();
            }
            break;
        case STATE::RESULT:
            // Once the ticker has passed WAIT_TIMER this test fails on later frames, so the win or
            // loss is announced only once.
            if (ticker < WAIT_TIMER) {
                ticker += dt;
                if (ticker >= WAIT_TIMER) {
                    if (activeItems.empty())
                        SetWin();
                    else
                        SetLose();
                }
            }
            break;
        case STATE::PREPARING:
            break;
    }
}

::BaseGame::PlayReport Game::Report() const {
    ::BaseGame::PlayReport r = ::BaseGame::BaseGame::Report();
    // Play stops with a result: nobody left is a win, anybody left a loss.
    if (state == STATE::RESULT) {
        // The outcome is reported as soon as the state changes, while SetWin and SetLose still
        // wait for WAIT_TIMER.
        r.decided = true;
        r.won = r.won || activeItems.empty();
    }
    // Soldiers leave the active list when they are thrown at, so with 5 spawned and 2 still active
    // the progress is 3.
    r.progress = static_cast<float>(obstacleCount - static_cast<int>(activeItems.size()));
    if (r.decided || state != STATE::PLAYING || !isGestureDataLoaded) return r;
    const double now = engine::Time::time;
    // Looks for the earliest time at which another soldier can be thrown at, which is when one has
    // finished appearing. A negative value means that none is expected.
    double next = -1;
    for (const Solider* soldier : activeItems)
        if (soldier->state == Solider::STATE::APPEAR && (next < 0 || now + soldier->ticker < next))
            next = now + soldier->ticker;
    // A soldier still to be spawned needs the rest of the interval and then its appearing time.
    // With a spawnTime of 3 and a ticker at 1, that is 2 s plus APPEAR_TIME from now.
    if (obstacleCount < static_cast<int>(items.size())) {
        const double spawned = now + std::max(0.0f, spawnTime - ticker) + Solider::APPEAR_TIME;
        if (next < 0 || spawned < next) next = spawned;
    }
    r.nextMoment = next;
    return r;
}

void Game::SetState(STATE s) {
    // Setting the same state again does nothing, so the closing animations are triggered once even
    // if the level is ended twice.
    if (s == state) return;
    state = s;
    if (s == STATE::PLAYING) ticker = 0.0f;
    if (s != STATE::RESULT) return;
    ticker = 0.0f;
    // With nobody left the zombie celebrates, otherwise the remaining soldiers do.
    if (activeItems.empty()) {
        if (characterAnimator) characterAnimator->SetTrigger("win");
    } else {
        for (Solider* soldier : activeItems) soldier->TriggerWin();
    }
}

void Game::SpawnObstacles() {
    const int total = static_cast<int>(items.size());
    if (obstacleCount >= total) return;
    // The last group may be smaller: 7 soldiers with a numSpawn of 3 come as 3, 3 and 1.
    const int n = std::min(numSpawn, total - obstacleCount);
    for (int i = 0; i < n; ++i) {
        const engine::Vector3 p = GetRandomPosition();
        // The counter is both the index of the next soldier and, after the increment, the number
        // spawned so far.
        Solider* soldier = items[static_cast<size_t>(obstacleCount++)];
        soldier->SetInfo(p, ZombiePosition(), speed, deadRange);
        // The place is drawn before the digit, and LogComingSoldiers repeats exactly this order. A
        // further draw from the stream here has to be added there, or the log will name the wrong
        // digits.
        const int g = std::uniform_int_distribution<int>(0, 3)(spawnRandom);
        // A digit without a sprite in the list is passed on as its own number.
        const std::string sign =
            static_cast<size_t>(g) < gestureSprites.size() ? gestureSprites[g] : std::to_string(g);
        soldier->SetGesture(sign, static_cast<GESTURES>(g));
        if (!soldier->entity().activeSelf()) soldier->entity().SetActive(true);
        activeItems.push_back(soldier);
        AddObject(soldier);
        engine::Log::Info("[GlyphStrike] soldier " + std::to_string(obstacleCount) + " shows " +
                          std::to_string(g) + " at " + std::to_string(engine::Time::time) + " s");
    }
}

// The digits the level's soldiers will show, drawn from a copy of the stream in the order spawning draws them
// (a place, then a digit): what the level's scripts are planned from.
void Game::LogComingSoldiers() const {
    std::mt19937_64 ahead = spawnRandom;
    std::string digits;
    for (size_t i = 0; i < items.size(); ++i) {
        (void)std::uniform_real_distribution<float>(0.0f, TWO_PI)(ahead);
        // The range has to be the one used in SpawnObstacles. The distributions are made anew for
        // each draw in both places, so no state is carried over that could set them apart.
        digits += (i ? " " : "") + std::to_string(std::uniform_int_distribution<int>(0, 3)(ahead));
    }
    engine::Log::Info("[GlyphStrike] soldiers to come: " + digits);
}

engine::Vector3 Game::GetRandomPosition() {
    // Only the direction is random, as every soldier starts at the same distance. An angle of a
    // quarter turn, for example, puts it at Radius along z from the game's entity.
    const float a = std::uniform_real_distribution<float>(0.0f, TWO_PI)(spawnRandom);
    return entity().transform().position() + Radius * engine::Vector3(std::cos(a), 0.0f, std::sin(a));
}

// Throws at the first active soldier who is chasing and shows the digit. The list is in spawn
// order, so of two soldiers showing 2 the earlier one is taken. A soldier still appearing cannot
// be picked, and false means that nobody matched.
bool Game::ProcessGesture(const std::string& gestureName) {
    const int value = GestureValue(gestureName);
    auto it = std::find_if(activeItems.begin(), activeItems.end(), [value](Solider* soldier) {
        return soldier->state == Solider::STATE::CHASING && static_cast<int>(soldier->Gesture()) == value;
    });
    if (it == activeItems.end()) return false;
    Solider* target = *it;
    SpawnWeapon(target);
    target->LockOn();
    // Removed at the throw and not at the hit, so drawing the same digit again goes to another
    // soldier while the weapon is still flying.
    activeItems.erase(it);
    return true;
}

void Game::SpawnWeapon(Solider* target) {
    if (!weaponPool) return;
    engine::Entity* entity = weaponPool->Get();
    WeaponItem* weapon = entity ? entity->GetComponent<WeaponItem>() : nullptr;
    if (!weapon) return;
    Haptic(engine::HapticPulse::ImpactLight);
    RandomSFX(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
    RandomSFX(SoundIDs::SFX_PUKE_1, SoundIDs::SFX_PUKE_2);
    AddObject(weapon);
    entity->transform().SetPosition(ZombiePosition());
    weapon->SetTarget(target);
    if (!entity->activeSelf()) entity->SetActive(true);
    const engine::Vector3 at = target->entity().transform().position();
    if (characterAnimator) {
        // The body turns by the animator's parent. Its own height is used for the point looked at,
        // so it turns about the vertical only and does not tilt.
        if (engine::Entity* body = characterAnimator->entity().parent()) {
            const engine::Vector3 from = body->transform().position();
            body->transform().LookAt({at.x, from.y, at.z});
        }
        characterAnimator->SetTrigger("spit");
    }
    // The weapon, unlike the body, is aimed at the soldier's real position, height included.
    entity->transform().LookAt(at);
}

void Game::OnWeaponHitObstacle(Solider* item, WeaponItem* weaponItem) {
    Haptic(engine::HapticPulse::ImpactMedium);
    RandomSFX(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
    if (item) {
        GenerateFXAt(item->fxPoint ? item->fxPoint->transform().position()
                                   : item->entity().transform().position());
        item->SetState(Solider::STATE::DEAD);
    }
    if (weaponItem && weaponPool) {
        RemoveObject(weaponItem);
        // The weapon will be used again from the pool and must not carry its old target into the
        // next throw.
        weaponItem->target = nullptr;
        weaponPool->Deactive(&weaponItem->entity());
    }
    CountNextTarget();
}

void Game::CountNextTarget() {
    if (hud) hud->NextTarget();
    ++targetCount;
    // Counts weapons that have landed, so the result waits for the last hit and not the last
    // throw.
    if (targetCount >= static_cast<int>(items.size())) SetState(STATE::RESULT);
}

void Game::HitTarget() {
    SFX(SoundIDs::SFX_HISS);
    if (characterAnimator) characterAnimator->SetTrigger("die");
    GenerateFXAt(ZombiePosition());
    Haptic(engine::HapticPulse::ImpactHeavy);
    // The outcome is not chosen here: SetState and UpdateGame read it from the soldiers still
    // active.
    SetState(STATE::RESULT);
}

void Game::GenerateFXAt(engine::Vector3 position) {
    // The effect is handed back to the pool when it has finished playing, and the Ref covers a
    // game destroyed before then.
    PlayPooledEffect(fxPool.get(), position, [self = engine::Ref<Game>(this)](engine::Entity* done) {
        if (Game* game = self.Get()) game->OnFXDonePlaying(done);
    });
}

void Game::OnFXDonePlaying(engine::Entity* fx) {
    if (fx && fxPool) fxPool->Deactive(fx);
}

void Game::OnPointerDown(const engine::PointerEventData& eventData) {
    // A stroke can begin only during play, so a press before the HUD has loaded or after the
    // result draws nothing.
    if (state != STATE::PLAYING) return;
    stroke.feedback = strokeFeedback;
    stroke.Begin(TouchZone.Get(), eventData, trailObject.Get());
}

void Game::OnDrag(const engine::PointerEventData& eventData) {
    stroke.Extend(TouchZone.Get(), eventData, trailObject.Get());
}

void Game::OnPointerUp(const engine::PointerEventData& /*eventData*/) {
    // The release of a press that began no stroke ends here.
    if (!stroke.down) return;
    const std::optional<std::string> name = stroke.End(trailObject.Get(), isGestureDataLoaded);
    // No name at all means the stroke was too small to judge, which is different from an empty
    // name. It costs nothing and shows no outcome.
    if (!name) {
        engine::Log::Info("[GlyphStrike] stroke of " + std::to_string(stroke.points.size()) +
                          " points is too small to be a digit");
        return;
    }
    engine::Log::Info("[GlyphStrike] stroke of " + std::to_string(stroke.points.size()) + " points reads \"" +
                      *name + "\"");
    // What the throw went by is the name as a digit (an empty name counts as 0).
    const bool thrown = ProcessGesture(*name);
    // After a throw the digit that was matched is shown, so an empty name that hit a soldier
    // showing 0 appears as "0". After a miss the name is shown as it was read.
    stroke.ShowOutcome(thrown, thrown ? std::to_string(GestureValue(*name)) : *name);
}
