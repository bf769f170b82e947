/*
 * Spawns a crowd from a template and then directs it through the level. Spawning happens once, at
 * the first BeginGame, and wires each human's bite callback back to the flock. Bites and target
 * requests then move members between the three lists, while each update pushes apart those that
 * crowd one another. The callbacks hold a Ref to the flock, not a bare pointer, so a call that
 * arrives after the flock has gone does nothing.
 */
#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "games/OutbreakBoard/Characters.h"

ZP_COMPONENT(OutbreakBoardGame::FlockOfCharacters, "OutbreakBoardGame.FlockOfCharacters") {
    using F = OutbreakBoardGame::FlockOfCharacters;
    type.Base<OutbreakBoardGame::GameItem>();
    type.Field("maxHuman", &F::maxHuman);
    type.Field("spawnWidth", &F::spawnWidth);
    type.Field("spawnHeight", &F::spawnHeight);
    type.Field("spawnPoint", &F::spawnPoint);
    type.Field("humanTemplates", &F::humanTemplates);
    type.Field("flockTarget", &F::flockTarget);
}

namespace OutbreakBoardGame {

using namespace engine;

std::vector<Vector3> FlockOfCharacters::SpawnPositions(Vector3 center, int count, float width, float height) {
    // Rows of 1-unit spacing filled from the back-left corner of the spawn area.
    std::vector<Vector3> out;
    // k is the offset along the row and m the offset of the row itself, towards negative z.
    float k = 0, m = 0;
    for (int i = 0; i < count; ++i) {
        // With the centre at 0, a 3 x 3 area and 5 humans, the first four stand at x -1.5, -0.5,
        // 0.5 and 1.5 with z 1.5, and the fifth starts a new row at x -1.5, z 0.5.
        const Vector3 p = center + Vector3{k - width / 2, 0, height / 2 - m};
        out.push_back(p);
        // Strictly greater, so a place exactly on the right edge is still used. Only the width
        // ends a row; the height sets where the first row lies and does not limit how many follow.
        if (p.x + 1 > center.x + width / 2) {
            m += 1;
            k = 0;
        } else {
            k += 1;
        }
    }
    return out;
}

void FlockOfCharacters::BeginGame() {
    GameItem::BeginGame();
    GenerateHuman();
}

void FlockOfCharacters::GenerateHuman() {
    // Once per level: a second begin keeps the crowd it has.
    if (spawned_) return;
    spawned_ = true;
    Game* g = game.Get();
    Entity* templ = humanTemplates.Get();
    if (!g || !templ) {
        Log::Error(entity().name() +
                   "/OutbreakBoardGame.FlockOfCharacters.humanTemplates: no human template");
        return;
    }
    const Vector3 center = spawnPoint ? spawnPoint->transform().position() : transform().position();
    const auto places = SpawnPositions(center, maxHuman, spawnWidth, spawnHeight);
    humanList.reserve(places.size());
    zombieList.reserve(places.size() * 2);
    flockList.reserve(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        // The copy becomes a child of the flock, while the places are world positions; hence
        // SetPosition below and not a local offset.
        Entity* copy = Entity::Instantiate(*templ, &entity());
        // Lets the template itself stay inactive in the scene.
        copy->SetActive(true);
        HumanAI* h = copy->GetComponent<HumanAI>();
        if (!h) {
            Log::Error(entity().name() +
                       "/OutbreakBoardGame.FlockOfCharacters.humanTemplates: the template has no "
                       "OutbreakBoardGame.HumanAI");
            // The other copies would come from the same template, so the first one without the
            // component ends the spawning.
            Entity::Destroy(copy);
            return;
        }
        copy->SetName(entity().name() + "_" + std::to_string(i));
        g->AddObject(h);
        h->SetGameBoard(g->gameBoard.Get());
        h->gotBittenByZombie = [me = Ref<FlockOfCharacters>(this)](HumanAI* bitten) {
            if (FlockOfCharacters* f = me.Get()) f->OnBiteByZombie(bitten);
        };
        humanList.emplace_back(h);
        copy->transform().SetPosition(places[i]);
    }
}

HumanAI* FlockOfCharacters::CheckHitTarget(Vector3 position, float radius) const {
    // Returns the first hit in spawn order, which need not be the nearest.
    for (auto& ref : humanList)
        if (HumanAI* h = ref.Get(); h && h->CheckHit(position, radius)) return h;
    return nullptr;
}

void FlockOfCharacters::TriggerPanicMode(Vector3 zombiePosition) {
    // The vector points from the zombie to the human, the way to flee, and is not normalised.
    for (auto& ref : humanList)
        if (HumanAI* h = ref.Get()) h->SetPanic(h->transform().position() - zombiePosition);
}

void FlockOfCharacters::OnBiteByZombie(HumanAI* bitten) {
    // Taken out before any new target is sought, so that the bitten human cannot be picked as a
    // victim, by itself or by another.
    humanList.erase(std::remove_if(humanList.begin(), humanList.end(),
                                   [&](const Ref<HumanAI>& r) { return r.Get() == bitten; }),
                    humanList.end());
    bitten->requestNextTarget = [me = Ref<FlockOfCharacters>(this)](HumanAI* z) {
        if (FlockOfCharacters* f = me.Get()) f->RequestNextTarget(z);
    };
    if (Game* g = game.Get()) g->TriggerNextTarget();
}

void FlockOfCharacters::RequestNextTarget(HumanAI* z) {
    if (!z) return;
    if (HumanAI* t = GetNearestTarget(z->transform().position())) {
        z->SetHumanTarget(t);
        zombieList.emplace_back(z);
        return;
    }
    Game* g = game.Get();
    // No victim is left to give, so it follows the player's zombie.
    z->TriggerFlock(g ? g->zombie.Get() : nullptr);
    flockList.emplace_back(z);
}

HumanAI* FlockOfCharacters::GetNearestTarget(Vector3 zombiePosition) const {
    // Also the range limit: a human 1000 units away or more is not chosen.
    float best = 1000;
    HumanAI* result = nullptr;
    for (auto& ref : humanList) {
        HumanAI* h = ref.Get();
        if (!h || h->IsInfected() || h->IsMarked()) continue;
        const float d = glm::length(h->transform().position() - zombiePosition);
        if (d < best) {
            result = h;
            // Close enough to bite, so the search ends even if a later human is nearer: with a
            // radius of 0.5, one at 0.4 is taken before a later one at 0.1.
            if (d < h->attackRadius) break;
            best = d;
        }
    }
    return result;
}

void FlockOfCharacters::Separate(std::vector<Ref<HumanAI>>& members) {
    // Each member turns away from the first later one that stands too close; the last is never moved.
    const size_t count = members.size();
    // Written as i + 1 < count because count - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < count; ++i) {
        HumanAI* a = members[i].Get();
        if (!a) continue;
        const Vector3 pa = a->transform().position();
        for (size_t j = i + 1; j < count; ++j) {
            HumanAI* b = members[j].Get();
            if (!b) continue;
            const Vector3 pb = b->transform().position();
            if (glm::length(pa - pb) < a->attackRadius) {
                // The step is the whole offset from b to a: with a at x 0.3 and b at x 0 it is 0.3
                // along x. b is not moved by this pair.
                a->Move(pa - pb);
                break;
            }
        }
    }
}

void FlockOfCharacters::UpdateGame(float dt) {
    GameItem::UpdateGame(dt);
    // Humans and chasing zombies are spaced only within their own list, so a zombie can still
    // close in on a human.
    Separate(humanList);
    Separate(zombieList);
}

}  // namespace OutbreakBoardGame
