// Frames drawn by OpenGL into an off-screen window, read back and checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// A copy of the window's pixels, four bytes each, with the top row first. At() turns a screen
// position into a row and needs a frame that is not empty.
struct Frame {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // Screen coordinates: y up from the bottom-left.
    Color At(float x, float y) const {
        // Positions outside the frame are clamped to the nearest edge pixel. The row is flipped
        // because the data starts at the top: in a frame 1170 high, y = 100 reads row 1069 and y =
        // 0 reads the last row, 1169.
        int ix = std::clamp(static_cast<int>(x), 0, w - 1),
            iy = std::clamp(h - 1 - static_cast<int>(y), 0, h - 1);
        const uint8_t* p = &px[(static_cast<size_t>(iy) * w + ix) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

Frame ReadFrame() {
    Frame f;
    auto px = RenderSystem::Get().backend().ReadFrame(f.w, f.h);
    // If the backend returns nothing, px stays empty and At() has nothing to read from.
    if (px) f.px = std::move(*px);
    return f;
}

// Unlike Frame::At(), this takes y as the row index without flipping it and does not clamp, so the
// position must lie inside the texture.
Color RtAt(const RenderTexture& rt, int x, int y) {
    auto px = rt.ReadPixels();
    // A failed read gives a colour that none of the expected ones can match, so the comparison
    // fails instead of the read going unnoticed.
    if (!px) return {-1, -1, -1, -1};
    const uint8_t* p = &(*px)[(static_cast<size_t>(y) * rt.width() + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Alpha is not compared. The default tolerance of 0.06 is about 15 steps of 255 in each channel.
bool Near(Color a, Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

::testing::AssertionResult IsColor(Color actual, Color expected, float tol = 0.06f) {
    if (Near(actual, expected, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ") expected (" << expected.r
           << ", " << expected.g << ", " << expected.b << ")";
}

// Handlers on the canvas outlive a test's world; each test takes its own away again.
struct CanvasHandler {
    // Registers on construction and unregisters on destruction, so the object must be a named
    // local that is still in scope when the frames are drawn. An unnamed temporary would be gone
    // before the first one.
    explicit CanvasHandler(std::function<void()> f) : token(Canvas2D::onDraw().Add(std::move(f))) {}
    ~CanvasHandler() { Canvas2D::onDraw().Remove(token); }
    Event<>::Token token;
};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

}  // namespace

TEST_F(RenderTest, LitSceneScreenshotIsAVariedPngOfTheWindow) {
    Camera* cam = MakeCamera({0, 3, -7}, {0, 0.5f, 0});
    cam->backgroundColor = {0.2f, 0.3f, 0.5f, 1};
    MakeShape(PrimitiveType::Plane, {0, 0, 0}, Solid({0.4f, 0.6f, 0.3f, 1}, "Lit"));
    MakeShape(PrimitiveType::Cube, {-1.5f, 0.5f, 0}, Solid({0.9f, 0.2f, 0.2f, 1}, "Lit"))->castShadows = true;
    MakeShape(PrimitiveType::Sphere, {0, 0.5f, 0}, Solid({0.2f, 0.4f, 0.9f, 1}, "Lit"))->castShadows = true;
    auto dissolve = Solid({0.9f, 0.9f, 0.2f, 1}, "Lit");
    dissolve->EnableKeyword("ENABLE_DISSOLVE");
    dissolve->SetTexture("_DissolveTex", Texture2D::Builtin("Noise"));
    dissolve->SetFloat("_Amount", 0.4f);
    MakeShape(PrimitiveType::Capsule, {1.5f, 1, 0}, dissolve);
    Entity* label = Entity::Create("Label");
    label->transform().SetPosition({0, 2.2f, 0});
    auto* text = label->AddComponent<TextRenderer>();
    text->text = "Zombie Party";
    text->size = 0.6f;
    CanvasHandler ui([] {
        Canvas2D::DrawQuad({.rect = {20, 20, 200, 60}, .color = {0, 0, 0, 0.6f}});
        Canvas2D::DrawText("Xin chào thế giới", {.rect = {20, 20, 200, 60}, .size = 22, .alignY = 0.5f});
    });
    Frames(2);

    Frame f = ReadFrame();
    ASSERT_EQ(f.w, 540);
    ASSERT_EQ(f.h, 1170);
    // ZP_RENDER_TEST_OUT keeps the picture (a CI artefact); otherwise it goes with the test's folder.
    const char* keep = std::getenv("ZP_RENDER_TEST_OUT");
    // A variable that is set but empty counts as not set. With the value "/tmp/out" the picture
    // becomes /tmp/out/render_test_scene.png.
    std::string file =
        keep && *keep ? std::string(keep) + "/render_test_scene.png" : (dataDir / "shot.png").string();
    // The hook is checked before it is called, as it may not have been set.
    ASSERT_TRUE(Backends::captureScreenshot);
    ASSERT_TRUE(Backends::captureScreenshot(file));
    auto png = Texture2D::FromFile(file);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 540);
    EXPECT_EQ(png->height(), 1170);
    // The variance of the brightness is the mean of the squares minus the square of the mean, on a
    // scale of 0 to 255. An image of one flat colour gives 0; the limit of 200 asks for a standard
    // deviation of about 14 steps.
    double sum = 0, sum2 = 0;
    const auto& px = png->pixels();
    const size_t n = px.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        double l = 0.299 * px[i * 4] + 0.587 * px[i * 4 + 1] + 0.114 * px[i * 4 + 2];
        sum += l;
        sum2 += l * l;
    }
    double mean = sum / n, variance = sum2 / n - mean * mean;
    EXPECT_GT(variance, 200.0) << "mean " << mean;
    // The PNG is the frame the right way up: its top-left is the window's top-left.
    EXPECT_TRUE(IsColor(png->GetPixel(5, png->height() - 6), f.At(5, f.h - 6.0f), 0.01f));
}

TEST_F(RenderTest, ViewportRectsAndDepthOrderShareTheWindow) {
    Camera* left = MakeCamera({0, 0, -5}, {0, 0, 0});
    left->rect = {0, 0, 0.5f, 1};
    left->backgroundColor = kRed;
    Camera* right = MakeCamera({0, 0, -5}, {0, 0, 0});
    right->rect = {0.5f, 0, 0.5f, 1};
    right->backgroundColor = kBlue;
    // Drawn last, over the whole window, clearing depth only: the colours underneath stay.
    Camera* overlay = MakeCamera({0, 0, -5}, {0, 0, 0});
    overlay->depth = 5;
    overlay->clearFlags = CameraClearFlags::Depth;
    // Sees layer 3 alone, the layer the white quad is placed on.
    overlay->cullingMask = 1 << 3;
    MakeShape(PrimitiveType::Quad, {0, 0, 0}, Solid(kWhite), 3);
    // The two halves see just layer 0 and so cannot draw the quad. White in the middle can
    // therefore only come from the overlay.
    left->cullingMask = right->cullingMask = 1;
    Frames(1);
    Frame f = ReadFrame();
    // These two points are near the window's sides and well away from the quad, so they show
    // whether the overlay left the earlier colours alone.
    EXPECT_TRUE(IsColor(f.At(20, 100), kRed));
    EXPECT_TRUE(IsColor(f.At(520, 100), kBlue));
    // The centre falls on the seam between the two halves, and is projected with the overlay
    // because that camera covers the whole window.
    Vector3 centre = overlay->WorldToScreenPoint({0, 0, 0});
    EXPECT_TRUE(IsColor(f.At(centre.x, centre.y), kWhite));
}

TEST_F(RenderTest, CullingMaskAndFaceOrientationDecideWhatIsSeen) {
    struct Case {
        const char* name;
        Vector3 cameraPosition;
        int layer;
        int mask;
        bool seen;
    };
    // Each hidden case has one cause. The second leaves out just the quad's layer; the third uses
    // a mask of -1, which has all bits set, so only the quad facing away from the camera can hide
    // it.
    const Case cases[] = {
        {"front, layer in mask", {0, 0, -5}, 8, 1 << 8, true},
        {"front, layer not in mask", {0, 0, -5}, 8, ~(1 << 8), false},
        {"back of a quad is culled", {0, 0, 5}, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears out the camera and quad of the previous case, which could otherwise still draw
        // into the window. Pointers from before this call must not be used afterwards.
        World::Reset();
        World::Get().scenes().CreateScene("Case");
        Camera* cam = MakeCamera(c.cameraPosition, {0, 0, 0});
        cam->backgroundColor = kBlack;
        cam->cullingMask = c.mask;
        MakeShape(PrimitiveType::Quad, {0, 0, 0}, Solid(kWhite), c.layer);
        Frames(1);
        Frame f = ReadFrame();
        Vector3 s = cam->WorldToScreenPoint({0, 0, 0});
        EXPECT_TRUE(IsColor(f.At(s.x, s.y), c.seen ? kWhite : kBlack));
    }
}

TEST_F(RenderTest, CanvasCameraKeepsStampsBlitClearsAndColourIsTakenAtSubmission) {
    auto canvas = std::make_shared<RenderTexture>(64, 64);
    Entity* e = Entity::Create("CanvasCamera");
    e->transform().SetPosition({0, 0, -5});
    auto* cam = e->AddComponent<Camera>();
    cam->orthographic = true;
    // A size of 2 makes the view 4 units high on 64 pixels, so one unit is 16 pixels. Stamps at x
    // = -1 and x = 1 are thus centred on columns 16 and 48, which is where they are read below.
    cam->orthographicSize = 2;
    cam->targetTexture = canvas;
    cam->backgroundColor = kGreen;
    cam->cullingMask = 1 << 9;
    // This frame still clears colour, which gives the texture a known green before the clear flags
    // change.
    Frames(1);
    EXPECT_TRUE(IsColor(RtAt(*canvas, 32, 32), kGreen));

    // From now on it paints: depth only, so what is in the texture stays.
    cam->clearFlags = CameraClearFlags::Depth;
    auto red = std::make_shared<Texture2D>(4, 4, kRed);
    Graphics::Blit(red, canvas);
    // If the camera still cleared colour, this frame would turn the red from the blit back to
    // green.
    Frames(1);
    EXPECT_TRUE(IsColor(RtAt(*canvas, 5, 5), kRed));

    auto brush = Solid(kBlue);
    auto quad = Primitives::Shared(PrimitiveType::Quad);
    Graphics::DrawMesh(quad, glm::translate(Matrix4(1.0f), Vector3{-1, 0, 0}), brush, 9);
    // The brush changes between two submissions of the same material. The first stamp must stay
    // blue, which holds only if the colour is taken when DrawMesh() is called and not when the
    // frame is drawn.
    brush->SetColor({1, 1, 0, 1});
    Graphics::DrawMesh(quad, glm::translate(Matrix4(1.0f), Vector3{1, 0, 0}), brush, 9);
    Graphics::DrawMesh(quad, Matrix4(1.0f), brush, 0);  // a layer the canvas camera does not see
    Frames(1);
    EXPECT_TRUE(IsColor(RtAt(*canvas, 16, 32), kBlue));
    EXPECT_TRUE(IsColor(RtAt(*canvas, 48, 32), {1, 1, 0, 1}));
    // The middle keeps the blitted red because the third quad, submitted there, is on layer 0 and
    // the camera's mask covers layer 9.
    EXPECT_TRUE(IsColor(RtAt(*canvas, 32, 32), kRed));
    EXPECT_EQ(Graphics::pendingDrawCount(), 0u);  // submissions last one frame

    Frames(1);  // nothing new: the stamps stay
    EXPECT_TRUE(IsColor(RtAt(*canvas, 16, 32), kBlue));
    // A blit replaces the whole content, so it serves to wipe the stamps.
    Graphics::Blit(red, canvas);
    Frames(1);
    EXPECT_TRUE(IsColor(RtAt(*canvas, 16, 32), kRed));
}

TEST_F(RenderTest, TransparentSurfacesBlendBackToFront) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->backgroundColor = kBlack;
    auto near = Solid({0, 0, 1, 0.5f});
    // Both materials get the same queue value, so the queue cannot settle the order and distance
    // has to: the blue quad is 4 units from the camera and the red one 6.
    near->renderQueue = 3000;
    auto far = Solid({1, 0, 0, 0.5f});
    far->renderQueue = 3000;
    // Created near first: drawing order must come from distance, not creation.
    MakeShape(PrimitiveType::Quad, {0, 0, -1}, near);
    MakeShape(PrimitiveType::Quad, {0, 0, 1}, far);
    Frames(1);
    Frame f = ReadFrame();
    Vector3 s = cam->WorldToScreenPoint({0, 0, 0});
    // Far red first, then near blue over it: (0.25, 0, 0.5); the other order would give (0.5, 0, 0.25).
    EXPECT_TRUE(IsColor(f.At(s.x, s.y), {0.25f, 0, 0.5f, 1}, 0.05f));
}

TEST_F(RenderTest, DissolveAmountRunsFromWholeToGone) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->backgroundColor = kBlack;
    auto m = Solid(kWhite);
    m->EnableKeyword("ENABLE_DISSOLVE");
    // With no edge band, a sample can be compared with plain surface white or background black.
    m->SetFloat("_EdgeWidth", 0);
    auto* r = MakeShape(PrimitiveType::Quad, {0, 0, 0}, m);
    Vector3 s = cam->WorldToScreenPoint({0, 0, 0});
    struct Case {
        float amount;
        Color expected;
    };
    // The two ends have to be exact: at 0 nothing is cut away, and at 1 nothing is left, so the
    // background shows through.
    for (Case c : {Case{0, kWhite}, Case{1, kBlack}}) {
        // Changes the material in place, so the next frame picks up the new amount without a new
        // shape.
        r->sharedMaterial()->SetFloat("_Amount", c.amount);
        Frames(1);
        EXPECT_TRUE(IsColor(ReadFrame().At(s.x, s.y), c.expected)) << "amount " << c.amount;
    }
    // Halfway, about half the surface is gone.
    r->sharedMaterial()->SetFloat("_Amount", 0.5f);
    Frames(1);
    Frame f = ReadFrame();
    // The corners are drawn in from the quad's edge at 0.5 to 0.45, so that background beyond the
    // edge is not counted as dissolved surface.
    Vector3 a = cam->WorldToScreenPoint({-0.45f, -0.45f, 0}), b = cam->WorldToScreenPoint({0.45f, 0.45f, 0});
    int white = 0, total = 0;
    for (float y = a.y; y < b.y; y += 2)
        for (float x = a.x; x < b.x; x += 2, ++total) white += f.At(x, y).r > 0.5f;
    // The bounds are wide, from a fifth to four fifths, because the share that is left depends on
    // the dissolve pattern. They rule out a surface that is nearly whole or nearly gone.
    EXPECT_GT(white, total / 5);
    EXPECT_LT(white, total * 4 / 5);
}

TEST_F(RenderTest, FlatShadowFallsAlongTheLight) {
    Camera* cam = MakeCamera({0, 10, 0}, {0, 0, 0}, true);
    // Sets the view straight down outright. That direction is parallel to the world's up axis,
    // where aiming at a target leaves the roll undefined.
    cam->transform().SetRotation(math::Euler({90, 0, 0}));
    MakeShape(PrimitiveType::Plane, {0, 0, 0}, Solid(kWhite));
    MakeShape(PrimitiveType::Cube, {0, 1, 0}, Solid(kRed))->castShadows = true;
    Entity* sun = Entity::Create("Sun");
    // The light moves one unit along +x for each unit it falls. A unit cube centred at height 1
    // spans heights 0.5 to 1.5, so its shadow on the ground runs from x = 0 to x = 2.
    sun->transform().SetForward(glm::normalize(Vector3{1, -1, 0}));
    sun->AddComponent<Light>();
    Frames(1);
    Frame f = ReadFrame();
    // 1.7 is inside the shadow but outside the cube's own outline, which ends at 0.5 when seen
    // from above. -3 is on the side towards the light and stays bright.
    Vector3 shadowed = cam->WorldToScreenPoint({1.7f, 0, 0}), open = cam->WorldToScreenPoint({-3, 0, 0});
    Vector3 under = cam->WorldToScreenPoint({0, 1, 0});
    EXPECT_TRUE(IsColor(f.At(under.x, under.y), kRed));
    EXPECT_TRUE(IsColor(f.At(open.x, open.y), kWhite));
    Color s = f.At(shadowed.x, shadowed.y);
    // The floor is plain white where it is open, so a value below 0.8 has to come from the shadow.
    EXPECT_LT(s.r, 0.8f);
    EXPECT_NEAR(s.r, s.b, 0.02f);  // darker, not tinted
}

TEST_F(RenderTest, CanvasDrawsInOrderWithinItsClip) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->backgroundColor = kBlack;
    // Red is submitted before green but with the higher order, so red on top shows that the order
    // value decides and not the sequence of calls. The blue quad spans x from 300 to 400, and its
    // clip keeps 300 to 350.
    CanvasHandler ui([] {
        Canvas2D::DrawQuad({.rect = {100, 100, 100, 100}, .color = kRed, .order = 2});
        Canvas2D::DrawQuad({.rect = {100, 100, 100, 100}, .color = kGreen, .order = 1});
        Canvas2D::DrawQuad({.rect = {300, 100, 100, 100}, .color = kBlue, .clip = Rect{300, 100, 50, 100}});
    });
    Frames(1);
    Frame f = ReadFrame();
    EXPECT_TRUE(IsColor(f.At(150, 150), kRed));
    EXPECT_TRUE(IsColor(f.At(320, 150), kBlue));
    // Inside the blue quad but past its clip, so the camera's black background must still be
    // there.
    EXPECT_TRUE(IsColor(f.At(380, 150), kBlack));
}
