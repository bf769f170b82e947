// Level swaps drawn by the real renderer in a hidden window: the GL objects of the old level and of the
// result view go with them, and the renderer's text caches stay bounded, so memory stays steady however
// many levels are played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Backends.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderSystem.h"
#include "tests/core/GameViewFixture.h"

namespace {

using namespace engine;

class LevelSwapGpuTest : public GameViewFixture {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Backends::headless = false;
        Backends::hidden = true;
        GameViewFixture::SetUp();
    }
    void TearDown() override {
        GameViewFixture::TearDown();
        Backends::headless = true;
        Backends::hidden = false;
    }

    struct Held {
        GLRenderer::ObjectCounts gl;
        size_t glyphPages = 0, layouts = 0;
    };
    // What the renderer holds once the new level has run long enough for unused texts to age out.
    Held Settled() {
        Frames(300);
        auto* gl = dynamic_cast<GLRenderer*>(&RenderSystem::Get().backend());
        return {GLRenderer::LiveObjects(), GlyphAtlas::Get().pages().size(),
                gl ? gl->cachedTextLayouts() : 0};
    }
};

TEST_F(LevelSwapGpuTest, GlObjectsAndTextCachesReturnToTheirCountsAfterEverySwap) {
    constexpr int SWAPS = 5;
    std::vector<std::string> levels;
    for (int i = 0; i <= SWAPS + 1; ++i) levels.push_back("Swap" + std::to_string(i) + "_1");
    Start(levels);
    ASSERT_NE(dynamic_cast<GLRenderer*>(&RenderSystem::Get().backend()), nullptr)
        << "no GL in a hidden window";
    // The first swap makes what every later one reuses (the result view's images, its texts' glyphs).
    ASSERT_TRUE(SwapToNextLevel());
    const Held first = Settled();
    EXPECT_GT(first.gl.textures, 0u);
    EXPECT_GT(first.layouts, 0u);
    for (int i = 2; i <= SWAPS; ++i) {
        ASSERT_TRUE(SwapToNextLevel()) << "swap " << i;
        Held now = Settled();
        EXPECT_EQ(now.gl.meshes, first.gl.meshes) << "after swap " << i;
        EXPECT_EQ(now.gl.textures, first.gl.textures) << "after swap " << i;
        EXPECT_EQ(now.gl.targets, first.gl.targets) << "after swap " << i;
        EXPECT_EQ(now.glyphPages, first.glyphPages) << "after swap " << i;
        EXPECT_EQ(now.layouts, first.layouts) << "after swap " << i;
    }
}

}  // namespace
