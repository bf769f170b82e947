/*
 * Checks particle emission, ageing, billboards and trails by advancing time in chosen steps, which
 * lets the tests state particle counts as plain numbers. OneShot builds a stopped system that a
 * test then adjusts and starts with Play or Emit; Frames(n, dt) moves the clock. Particles are
 * born at the end of the frame that emits them, so their age runs behind the time since Play by
 * that first step.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/render/Mesh.h"

using namespace engine;

namespace {

class ParticleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Test");
    }
    // A one-shot burst of 20 particles living 0.45 s, as hit effects are made.
    ParticleSystem* OneShot(Entity* e, float lifetime = 0.45f) {
        auto* p = e->AddComponent<ParticleSystem>();
        // A new system plays on awake by default, so it is stopped and emptied before the settings
        // below replace the defaults.
        p->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        p->looping = false;
        p->duration = 0.2f;
        p->rateOverTime = 0;
        // Start time, count, rounds and the gap between rounds: 20 particles at once, with a gap
        // that has no effect as there is just one round.
        p->bursts = {{0, 20, 1, 0.01f}};
        p->startLifetime = lifetime;
        p->playOnAwake = false;
        return p;
    }
};

TEST_F(ParticleTest, OneShotBurstDiesAfterItsLifetime) {
    ParticleSystem* p = OneShot(Entity::Create("Hit"));
    EXPECT_FALSE(p->IsAlive());
    p->Play();
    EXPECT_TRUE(p->IsAlive());
    Frames(1, 0.1f);
    EXPECT_EQ(p->particleCount(), 20);
    Frames(3, 0.1f);  // 0.4 s: still flying
    // Born at 0.1 s, the particles are 0.3 s old here. They reach 0.45 s between the frames ending
    // at 0.5 s and 0.6 s, so the count drops to 0 at the second check.
    EXPECT_EQ(p->particleCount(), 20);
    EXPECT_TRUE(p->IsAlive());
    EXPECT_FALSE(p->isEmitting());  // the 0.2 s cycle is over
    Frames(2, 0.1f);                // born at the end of the first frame, they die 0.45 s later
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->IsAlive());
    EXPECT_TRUE(p->isStopped());
    Frames(10, 0.1f);  // a one-shot does not start again by itself
    EXPECT_EQ(p->particleCount(), 0);

    p->Play();  // replays the same burst
    Frames(1, 0.1f);
    EXPECT_EQ(p->particleCount(), 20);
}

TEST_F(ParticleTest, IsAliveWithChildrenWaitsForTheLongestChild) {
    Entity* root = Entity::Create("FX");
    Entity* child = Entity::Create("Sparks", root);
    Entity* hidden = Entity::Create("Hidden", root);
    ParticleSystem* parent = OneShot(root, 0.2f);
    ParticleSystem* sparks = OneShot(child, 0.75f);
    // A lifetime longer than the whole test: if the hidden child counted, the last IsAlive(true)
    // would still be true.
    ParticleSystem* off = OneShot(hidden, 5.0f);
    parent->Play();  // plays the children too
    EXPECT_TRUE(sparks->IsAlive());
    EXPECT_TRUE(off->isPlaying());
    hidden->SetActive(false);  // an inactive child is not running and does not hold the effect alive
    // At 0.4 s the parent's particles, born at 0.1 s with 0.2 s to live, are gone, while the
    // sparks last until 0.85 s. The seven frames after that reach 1.1 s, past both.
    Frames(4, 0.1f);
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive(true));
    Frames(7, 0.1f);
    EXPECT_FALSE(sparks->IsAlive());
    EXPECT_FALSE(parent->IsAlive(true));

    parent->Play(false);  // only the parent
    EXPECT_FALSE(sparks->IsAlive());
    EXPECT_TRUE(parent->IsAlive());
}

TEST_F(ParticleTest, LoopingEmitterRunsUntilStoppedThenDrains) {
    Entity* e = Entity::Create("Smoke");
    auto* p = e->AddComponent<ParticleSystem>();  // plays on awake
    p->rateOverTime = 20;
    p->startLifetime = 1;
    p->duration = 0.5f;
    Frames(40, 0.05f);  // 2 s: four cycles, steady state of about 20 live particles
    EXPECT_TRUE(p->IsAlive());
    // 20 a second living 1 s each gives 20; the tolerance of 1 allows for a birth or death that
    // falls right on a frame's edge.
    EXPECT_NEAR(p->particleCount(), 20, 1);
    p->Stop();
    EXPECT_TRUE(p->IsAlive());  // still draining
    // 21 frames make 1.05 s, just longer than the 1 s lifetime, so even a particle born right
    // before Stop has died.
    Frames(21, 0.05f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->IsAlive());
    p->Play();
    p->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(p->IsAlive());
}

TEST_F(ParticleTest, BurstsRepeatEveryLoopAndPauseFreezes) {
    Entity* e = Entity::Create("Pulse");
    // Lives 10 s, so no particle dies during the test and the count is the running total of the
    // bursts.
    ParticleSystem* p = OneShot(e, 10);
    p->looping = true;
    p->duration = 0.5f;
    p->bursts = {{0.25f, 3, 2, 0.125f}};  // 3 at 0.25 s and 3 at 0.375 s of every cycle
    p->Play();
    // Steps of 0.125 s are exact in binary, so the burst times and the end of the cycle meet frame
    // ends without rounding error.
    Frames(4, 0.125f);  // 0.5 s: one cycle
    EXPECT_EQ(p->particleCount(), 6);
    p->Pause();
    Frames(8, 0.125f);
    EXPECT_EQ(p->particleCount(), 6);
    EXPECT_TRUE(p->IsAlive());
    p->Play();  // resumes
    Frames(4, 0.125f);
    EXPECT_EQ(p->particleCount(), 12);
}

TEST_F(ParticleTest, GravityStartValuesAndOverLifetimeCurves) {
    Entity* e = Entity::Create("Drop");
    e->transform().localPosition = {0, 10, 0};
    ParticleSystem* p = OneShot(e, 2);
    p->bursts = {{0, 1, 1, 0}};
    p->shape = ParticleShape::Point;
    p->startSpeed = 0;
    p->startSize = 2;
    p->gravityModifier = 1;
    p->simulationSpace = ParticleSimulationSpace::World;
    p->startColor = Color{1, 0, 0, 1};
    p->colorOverLifetime = {{0, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}};
    p->sizeOverLifetime = {{0, 1}, {1, 0}};
    p->Play();
    Frames(1, 0.5f);  // born at the end of this frame at the emitter
    ASSERT_EQ(p->particleCount(), 1);
    EXPECT_NEAR(p->particles()[0].position.y, 10, 1e-4f);
    Frames(1, 1.0f);
    const Particle& q = p->particles()[0];
    EXPECT_NEAR(q.velocity.y, -9.81f, 1e-3f);
    // The drop passes 9 only if the step moves the particle with the velocity it has after
    // gravity: 9.81 x 1 s. The exact parabola would give about 4.9.
    EXPECT_LT(q.position.y, 10 - 9);
    // The particle is 1 s into its 2 s life, so both curves are read half-way: alpha 1 x 0.5, and
    // size 2 x 0.5 = 1 below. The red start colour is multiplied by the curve's white, which
    // leaves green at 0.
    EXPECT_NEAR(p->ColorOf(q).a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(p->ColorOf(q).r, 1);
    EXPECT_FLOAT_EQ(p->ColorOf(q).g, 0);
    EXPECT_NEAR(p->SizeOf(q), 1, 1e-4f);
}

TEST_F(ParticleTest, SameSeedSameParticlesAndMaxParticlesCaps) {
    auto run = [&](uint32_t seed) {
        World::Reset();
        World::Get().scenes().CreateScene("Test");
        ParticleSystem* p = OneShot(Entity::Create("FX"));
        p->randomSeed = seed;
        // The random speed range and the sphere give the seed something to change; with a fixed
        // speed from a single point, different seeds could look alike.
        p->startSpeed = MinMaxFloat(1, 5);
        p->shape = ParticleShape::Sphere;
        // Below the burst's 20, so the cap decides how many are born.
        p->maxParticles = 12;
        p->Play();
        Frames(2, 0.1f);
        std::vector<float> xs;
        for (const Particle& q : p->particles()) xs.push_back(q.position.x);
        return xs;
    };
    auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a.size(), 12u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleTest, BillboardsFaceTheCameraAndAreDrawnFarthestFirst) {
    Entity* e = Entity::Create("FX");
    ParticleSystem* p = OneShot(e, 10);
    p->shape = ParticleShape::Point;
    p->startSpeed = 0;
    p->startSize = 0.5f;
    p->simulationSpace = ParticleSimulationSpace::World;
    auto* r = e->AddComponent<ParticleSystemRenderer>();
    // Emitted out of depth order on purpose. In world space the earlier particles stay where they
    // were born when the emitter moves on.
    for (float z : {0.0f, 5.0f, 2.0f}) {
        e->transform().localPosition = {0, 0, z};
        p->Emit(1);
    }
    Mesh mesh;
    // From z = -10 the distances are 10, 15 and 12, so the order to draw is z = 5, 2, 0. Three
    // quads give 3 x 4 vertices and 3 x 6 indices.
    r->BuildMesh({0, 0, -10}, Quaternion(1, 0, 0, 0), mesh);  // looking along +z
    ASSERT_EQ(mesh.vertexCount(), 12u);
    EXPECT_EQ(mesh.GetTriangles().size(), 18u);
    const float expectedZ[] = {5, 2, 0};
    for (int q = 0; q < 3; ++q)
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(mesh.vertices()[q * 4 + k].z, expectedZ[q]);
            EXPECT_EQ(mesh.normals()[q * 4 + k], Vector3(0, 0, -1));
        }
    EXPECT_NEAR(mesh.bounds().size().x, 0.5f, 1e-5f);

    r->BuildMesh({-10, 0, 0}, math::Euler({0, 90, 0}), mesh);  // looking along +x: the quads turn to face it
    EXPECT_NEAR(mesh.normals()[0].x, -1, 1e-5f);
    EXPECT_NEAR(mesh.bounds().size().x, 0.0f, 1e-5f);  // flat towards the viewer
    // Seen from the side, the quads spread along z: from 0 - 0.25 to 5 + 0.25, which is 5.5.
    EXPECT_NEAR(mesh.bounds().size().z, 5.5f, 1e-4f);
}

TEST_F(ParticleTest, TrailDropsPointsAsItMovesAndForgetsOldOnes) {
    Entity* e = Entity::Create("Finger");
    auto* trail = e->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    // A step of 0.06 is shorter than the minimum distance of 0.1, so it takes two to earn a new
    // point. Points fall 0.12 apart, about five of them over the path.
    for (int i = 1; i <= 10; ++i) {
        e->transform().localPosition = {0.06f * i, 0, 0};
        Frames(1, 0.05f);
    }
    // 0.6 units in steps of 0.06: a point at least every 0.1.
    EXPECT_GE(trail->positionCount(), 5);
    EXPECT_LE(trail->positionCount(), 6);
    for (int i = 1; i < trail->positionCount(); ++i)
        EXPECT_GE(glm::distance(trail->GetPosition(i), trail->GetPosition(i - 1)), 0.1f - 1e-5f);
    Mesh mesh;
    trail->BuildMesh({0, 0, -5}, mesh);
    EXPECT_EQ(mesh.vertexCount() % 2, 0u);
    EXPECT_GE(mesh.vertexCount(), static_cast<size_t>(2 * trail->positionCount()));
    // Longer than the trail's 0.5 s memory, so the points dropped on the way have expired.
    Frames(12, 0.05f);  // standing still for 0.6 s: the moving part has faded
    EXPECT_LE(trail->positionCount(), 1);
    trail->BuildMesh({0, 0, -5}, mesh);
    // A single point spans no ribbon. The mesh still held the earlier one, so BuildMesh must also
    // clear what it is given.
    EXPECT_EQ(mesh.vertexCount(), 0u);
}

}  // namespace
