// Images from bytes and files: orientation, and refusal of data that is not a usable image.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// A PNG signature and header chunk claiming a size, with no pixel data after it.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

}  // namespace

TEST(Texture2DTest, PngRoundTripKeepsPixelsAndRowZeroAtTheBottom) {
    Texture2D t(3, 2);
    // Marking two opposite corners shows up a flip in either direction, which a single colour
    // would hide.
    t.SetPixel(0, 0, {1, 0, 0, 1});     // bottom-left
    t.SetPixel(2, 1, {0, 0, 1, 0.5f});  // top-right
    auto png = t.EncodeToPNG();
    auto back = Texture2D::FromImageBytes(png.data(), png.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    // Compares the whole image, including the pixels that were never set.
    EXPECT_EQ(back->pixels(), t.pixels());
    EXPECT_EQ(back->GetPixel(0, 0), (Color{1, 0, 0, 1}));
    // Each coordinate is clamped separately: x 99 becomes 2, the last column, and y -5 becomes 0.
    EXPECT_EQ(back->GetPixel(99, -5), back->GetPixel(2, 0)) << "reads clamp to the edge";
}

TEST(Texture2DTest, RefusesBytesThatAreNotAUsableImage) {
    const std::string garbage = "definitely not an image";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // The two PNG headers differ only in the size they claim. 9000 x 9000 must fail on that claim
    // alone, before memory for 81 million pixels is set aside, while 4 x 4 passes the size check
    // and fails for want of pixel data.
    const Case cases[] = {
        {"empty", {}, "no image data"},
        {"text", {garbage.begin(), garbage.end()}, "not a PNG or JPEG"},
        {"huge claimed size", PngHeader(9000, 9000), "too large"},
        {"header only", PngHeader(4, 4), "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a message from one case can't satisfy the next.
        std::string error;
        EXPECT_FALSE(Texture2D::FromImageBytes(c.bytes.data(), c.bytes.size(), &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// Points the engine at a temporary asset folder holding a corrupt image, one good render texture
// and one bad one, then puts the old data path back.
class TextureAssets : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Must be read before SetDataPath below, or TearDown would restore the temporary folder.
        before = Application::dataPath();
        auto assets = dataDir / "assets";
        std::filesystem::create_directories(assets / "Textures");
        std::filesystem::create_directories(assets / "RenderTextures");
        std::ofstream(assets / "Textures" / "Broken.png") << "not a png";
        std::ofstream(assets / "RenderTextures" / "Canvas.json")
            << R"({"width": 512, "height": 256, "filter": "point"})";
        std::ofstream(assets / "RenderTextures" / "Bad.json") << R"({"width": "wide", "height": 256})";
        Application::SetDataPath(assets.string());
    }
    void TearDown() override {
        Application::SetDataPath(before);
        EngineTest::TearDown();
    }
    std::string before;
};

TEST_F(TextureAssets, LoadByPathLogsWhatIsWrong) {
    LogCapture log;
    // The path carries no extension, and the loader finds the .png itself. A corrupt file gives
    // null just as a missing one does.
    EXPECT_FALSE(Texture2D::Load("Textures/Broken"));
    EXPECT_TRUE(log.Contains("Textures/Broken"));
    EXPECT_FALSE(Texture2D::Load("Textures/Missing"));
    EXPECT_FALSE(Texture2D::Load("Builtin/Nothing"));
    // Built-in names need no file: the test folder contains nothing of the kind.
    EXPECT_TRUE(Texture2D::Load("Builtin/BlobShadow"));

    auto canvas = RenderTexture::Load("RenderTextures/Canvas");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width(), 512);
    EXPECT_EQ(canvas->height(), 256);
    EXPECT_EQ(canvas->filterMode, FilterMode::Point);
    // Loading the same path again returns the same object, so what one user draws into it another
    // can show.
    EXPECT_EQ(RenderTexture::Load("RenderTextures/Canvas"), canvas) << "camera and surface share one";
    EXPECT_FALSE(canvas->ReadPixels()) << "nothing to read without a renderer";
    // A width given as text is refused outright, with no default size put in its place.
    EXPECT_FALSE(RenderTexture::Load("RenderTextures/Bad"));
    EXPECT_TRUE(log.Contains("width and height"));
}
