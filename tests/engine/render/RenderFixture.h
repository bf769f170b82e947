/*
 * Switches the engine from headless to a hidden window for one test and back again, and supplies
 * helpers that fill the fresh scene. A test places a camera, adds shapes with solid materials,
 * runs frames and reads the pixels back. The backend flags are static, so SetUp changes them
 * before the base set-up runs and TearDown resets them after the base has finished.
 */
#pragma once
// Tests that draw for real: an off-screen window (SDL's offscreen driver, no display needed) per test.
#include <cstdlib>
#include <string>

#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::Backends::headless = false;
        engine::Backends::hidden = true;
        EngineTest::SetUp();
        engine::World::Get().scenes().CreateScene("Render");
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Tests in the same process that expect a headless backend rely on these being put back.
        engine::Backends::headless = true;
        engine::Backends::hidden = false;
    }

    static engine::Camera* MakeCamera(engine::Vector3 position, engine::Vector3 lookAt, bool ortho = false) {
        engine::Entity* e = engine::Entity::Create("Camera");
        e->tag = "MainCamera";
        // The position comes first because LookAt turns the entity from where it stands.
        e->transform().SetPosition(position);
        e->transform().LookAt(lookAt);
        auto* cam = e->AddComponent<engine::Camera>();
        cam->orthographic = ortho;
        return cam;
    }
    static engine::MeshRenderer* MakeShape(engine::PrimitiveType type, engine::Vector3 position,
                                           std::shared_ptr<engine::Material> material, int layer = 0) {
        engine::Entity* e = engine::Entity::Create("Shape");
        e->layer = layer;
        e->transform().SetPosition(position);
        // Shapes of one type share a single mesh, so changing it would alter the others too.
        e->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Primitives::Shared(type);
        auto* r = e->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return r;
    }
    static std::shared_ptr<engine::Material> Solid(engine::Color c, const char* shader = "Unlit") {
        auto m = std::make_shared<engine::Material>(shader);
        m->SetColor(c);
        return m;
    }
};
