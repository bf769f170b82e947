#pragma once
// Shared helpers of the physics tests: a scene per test and a listener that writes down every callback.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/CollisionListener.h"

// Records callbacks as "enter Ground", "exit Ground", "trigger-enter Gate", ... (the other entity's name),
// and keeps the last collisions received.
struct Recorder : engine::Component, engine::CollisionListener {
    std::vector<std::string> events;
    engine::Collision lastEnter;
    engine::Collision2D lastEnter2D;  // (its pointers are only good while the other side lives)
    int exitLayer2D = -1;
    std::function<void(engine::Entity& other)> onTriggerEnter;  // 3D and 2D alike

    void OnCollisionEnter(const engine::Collision& c) override {
        events.push_back("enter " + c.entity->name());
        lastEnter = c;
    }
    void OnCollisionExit(const engine::Collision& c) override {
        events.push_back("exit " + c.entity->name());
    }
    void OnTriggerEnter(engine::Collider* other) override {
        events.push_back("trigger-enter " + other->entity().name());
        if (onTriggerEnter) onTriggerEnter(other->entity());
    }
    void OnTriggerExit(engine::Collider* other) override {
        events.push_back("trigger-exit " + other->entity().name());
    }
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        events.push_back("enter2D " + c.entity->name());
        lastEnter2D = c;
    }
    void OnCollisionExit2D(const engine::Collision2D& c) override {
        events.push_back("exit2D " + c.entity->name());
        exitLayer2D = c.layer();
    }
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        events.push_back("trigger-enter2D " + other->entity().name());
        if (onTriggerEnter) onTriggerEnter(other->entity());
    }
    void OnTriggerExit2D(engine::Collider2D* other) override {
        events.push_back("trigger-exit2D " + other->entity().name());
    }
};

using Events = std::vector<std::string>;

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::World::Get().scenes().CreateScene("Test");
    }
    // Runs whole fixed steps (the default step is 0.02 s).
    void Steps(int n) { Frames(n, engine::Time::fixedDeltaTime); }
};
