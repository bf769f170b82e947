// Material properties, keywords, per-renderer copies and loading from data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture2D.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Every test starts in a fresh scene with one "Lit" material held by the fixture. That pointer is
// the reference the tests compare against: a renderer either still points at it or has switched to
// a copy.
class Materials : public EngineTest {
protected:
    // The data path is noted even though only the loading test changes it, so TearDown can put it
    // back without asking which test ran.
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Materials");
        shared = std::make_shared<Material>("Lit");
        shared->SetColor({0.2f, 0.4f, 0.6f, 1});
        assetsBefore = Application::dataPath();
    }
    // Runs even when an ASSERT ends the test body early. The data path is static, so a temporary
    // folder left in it would carry over into later tests in the same process.
    void TearDown() override {
        Application::SetDataPath(assetsBefore);
        EngineTest::TearDown();
    }
    std::string assetsBefore;
    // Hands the same material pointer to each renderer it makes. Two calls therefore give two
    // renderers sharing one material, which the copy tests depend on.
    MeshRenderer* MakeRenderer() {
        Entity* e = Entity::Create("Body");
        e->AddComponent<MeshFilter>()->sharedMesh = Primitives::Shared(PrimitiveType::Cube);
        auto* r = e->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(shared);
        return r;
    }
    std::shared_ptr<Material> shared;
};

}  // namespace

TEST_F(Materials, RendererMaterialIsItsOwnCopySharedMaterialIsNot) {
    MeshRenderer* a = MakeRenderer();
    MeshRenderer* b = MakeRenderer();
    // The first material() call clones the shared material and puts the clone in the renderer's
    // own slot, so from here on sharedMaterial() returns the clone too.
    auto own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own) << "the copy is made once and kept";
    EXPECT_EQ(a->sharedMaterial(), own) << "the renderer now draws with its copy";
    own->SetColor({1, 0, 0, 1});
    EXPECT_EQ(shared->color(), (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(b->sharedMaterial(), shared);

    // Edits of the shared material reach every renderer still using it, not the copy.
    shared->SetFloat("_Amount", 0.5f);
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("_Amount"), 0.5f);
    // The copy was taken before "_Amount" was set, so it has no such property, and reading an
    // unset float gives 0.
    EXPECT_FLOAT_EQ(own->GetFloat("_Amount"), 0.0f);

    // A material assigned afterwards is shared again: the next material() copies it.
    a->SetSharedMaterial(shared);
    // Assigning a material must also clear the renderer's memory of having made a copy. Otherwise
    // this call would hand back the shared material itself, and edits would leak to the other
    // renderer. Since `own` is still held here, the new copy can't reuse its address and pass for
    // it.
    auto second = a->material();
    EXPECT_NE(second, shared);
    EXPECT_NE(second, own);
}

TEST_F(Materials, CopiesOfAnEntityShareUntilTheyAskForTheirOwn) {
    MeshRenderer* original = MakeRenderer();
    auto own = original->material();
    // The original's private copy counts as an ordinary shared material for the clone: both
    // renderers point at it until the clone calls material(), which copies once more. Without that
    // second copy, the keyword enabled below would show up on the original as well.
    Entity* clone = Entity::Instantiate(original->entity());
    auto* r = clone->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterial(), own);
    auto cloneOwn = r->material();
    EXPECT_NE(cloneOwn, own);
    cloneOwn->EnableKeyword("ENABLE_DISSOLVE");
    EXPECT_FALSE(own->IsKeywordEnabled("ENABLE_DISSOLVE"));
}

TEST_F(Materials, EveryMaterialOfARendererIsCopiedAndNamedPropertiesKeepTheirKind) {
    MeshRenderer* r = MakeRenderer();
    auto other = std::make_shared<Material>("Unlit");
    r->SetSharedMaterials({shared, other});
    // Asking for the whole list copies each slot, not just the first. Comparing the vectors
    // compares pointers, so the later equality check proves that a second call returns the same
    // copies, not equal-looking new ones.
    auto copies = r->materials();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], shared);
    EXPECT_NE(copies[1], other);
    EXPECT_EQ(copies[1]->shader(), "Unlit");
    EXPECT_EQ(r->materials(), copies);

    Material m("Sprite");
    m.SetTextureScale("_Texture", {0.25f, 0.5f});
    m.SetTextureOffset("_Texture", {0.75f, 0.5f});
    // Scale and offset share one vector named after the texture with "_ST" added: scale in x and
    // y, offset in z and w. Scale (0.25, 0.5) and offset (0.75, 0.5) give (0.25, 0.5, 0.75, 0.5),
    // so setting one half must leave the other alone.
    EXPECT_EQ(m.GetVector("_Texture_ST"), (Vector4{0.25f, 0.5f, 0.75f, 0.5f}));
    // A texture whose scale was never set reads as unscaled, not as zero.
    EXPECT_EQ(m.GetTextureScale("_MainTex"), (Vector2{1, 1}));
    m.SetFloat("_Amount", 1);
    EXPECT_EQ(m.GetColor("_Amount"), Color::White()) << "a float is not read as a colour";
    auto tex = Texture2D::Builtin("Noise");
    m.SetTexture("_DissolveTex", tex);
    EXPECT_EQ(m.GetTexture("_DissolveTex"), tex);
    m.EnableKeyword("ENABLE_DISSOLVE");
    m.EnableKeyword("ENABLE_DISSOLVE");
    // Keywords behave as a set: enabling one twice stores it once, so a single disable is enough
    // to turn it off.
    EXPECT_EQ(m.keywords().size(), 1u);
    m.DisableKeyword("ENABLE_DISSOLVE");
    EXPECT_FALSE(m.IsKeywordEnabled("ENABLE_DISSOLVE"));
}

TEST_F(Materials, SnapshotKeepsTheStateOfItsMoment) {
    Material m("Unlit");
    m.SetColor({1, 0, 0, 1});
    // A snapshot is a frozen copy that is handed out again until the material changes. The next
    // edit must lead to a new snapshot and leave this one as it was, because a holder may still be
    // reading the old colours.
    auto before = m.Snapshot();
    EXPECT_EQ(m.Snapshot(), before) << "reused while nothing changes";
    m.SetColor({0, 1, 0, 1});
    EXPECT_EQ(before->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(m.Snapshot()->color(), (Color{0, 1, 0, 1}));
}

TEST_F(Materials, LoadsFromDataAndKeepsWhatIsReadableOfBadData) {
    auto assets = dataDir / "assets";
    std::filesystem::create_directories(assets / "Materials");
    std::filesystem::create_directories(assets / "Textures");
    auto png = Texture2D(2, 2, {1, 0, 0, 1}).EncodeToPNG();
    // The stream is a temporary, so it closes at the end of the statement and the file is complete
    // before anything loads it. Binary mode keeps the PNG bytes unaltered.
    std::ofstream(assets / "Textures" / "Red.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Good and bad entries are mixed on purpose: a boolean property, a texture path with no file
    // and a number among the keywords. Each should be logged while the rest of the material still
    // loads.
    std::ofstream(assets / "Materials" / "Zombie.json") << R"({
        "shader": "Lit", "color": "#336699",
        "properties": {"_Amount": 0.25, "_DissolveTex": "Textures/Red", "_Texture_ST": [2, 2, 0, 0.5],
                       "_Broken": true, "_Missing": "Textures/Nope"},
        "keywords": ["ENABLE_DISSOLVE", 3]})";
    std::ofstream(assets / "Materials" / "Odd.json") << R"({"shader": "Toon", "transparent": true})";
    std::ofstream(assets / "Materials" / "Bad.json") << "not json";
    Application::SetDataPath(assets.string());
    LogCapture log;

    auto m = Material::Load("Materials/Zombie");
    ASSERT_TRUE(m);
    EXPECT_EQ(Material::Load("Materials/Zombie"), m) << "one shared asset per path";
    EXPECT_EQ(m->shader(), "Lit");
    // The middle pair of "#336699" is 0x66, or 102, and 102 / 255 is 0.4.
    EXPECT_NEAR(m->color().g, 0x66 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Amount"), 0.25f);
    auto tex = std::dynamic_pointer_cast<Texture2D>(m->GetTexture("_DissolveTex"));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetPixel(0, 0), (Color{1, 0, 0, 1}));
    // The offset is the last two numbers of "_Texture_ST": [2, 2, 0, 0.5] gives (0, 0.5).
    EXPECT_EQ(m->GetTextureOffset("_Texture"), (Vector2{0, 0.5f}));
    EXPECT_TRUE(m->IsKeywordEnabled("ENABLE_DISSOLVE"));
    EXPECT_FALSE(m->HasProperty("_Broken"));
    EXPECT_TRUE(log.Contains("_Broken"));
    EXPECT_TRUE(log.Contains("Textures/Nope"));
    EXPECT_TRUE(log.Contains("keywords must be texts"));

    auto odd = Material::Load("Materials/Odd");
    ASSERT_TRUE(odd);
    // An unknown shader falls back to "Lit" with a log entry, and the remaining fields are still
    // read.
    EXPECT_EQ(odd->shader(), "Lit");
    EXPECT_TRUE(odd->transparent());
    EXPECT_TRUE(log.Contains("unknown shader 'Toon'"));

    // Text that doesn't parse and a file that isn't there both give null, unlike a bad entry
    // inside readable JSON.
    EXPECT_FALSE(Material::Load("Materials/Bad"));
    EXPECT_FALSE(Material::Load("Materials/Absent"));
    EXPECT_TRUE(log.Contains("Materials/Absent"));
}

TEST_F(Materials, SceneDataNamesMeshesMaterialsAndTextures) {
    LogCapture log;
    // Materials come in three forms here: an object written in place, null, and a path. The second
    // entity names a mesh and a material that don't exist, to show that this is logged.
    const char* json = R"({"entities": [
        {"name": "Box", "layer": 4, "components": [
            {"type": "MeshFilter", "mesh": "Cube"},
            {"type": "MeshRenderer", "castShadows": true,
             "materials": [{"shader": "Unlit", "color": [0, 1, 0]}, null]}]},
        {"name": "Broken", "components": [
            {"type": "MeshFilter", "mesh": "Teapot"},
            {"type": "MeshRenderer", "materials": ["Materials/Nowhere"]}]}
    ]})";
    World::Get().scenes().LoadSceneFromText("Data", json);
    Entity* box = FindEntity("Box");
    ASSERT_NE(box, nullptr);
    auto* filter = box->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->sharedMesh, Primitives::Shared(PrimitiveType::Cube));
    auto* r = box->GetComponent<MeshRenderer>();
    ASSERT_EQ(r->sharedMaterials.size(), 2u);
    EXPECT_EQ(r->sharedMaterials[0]->shader(), "Unlit");
    // The data gives three colour numbers, and the missing alpha becomes 1.
    EXPECT_EQ(r->sharedMaterials[0]->color(), (Color{0, 1, 0, 1}));
    // A null entry keeps its place in the list, so the positions of the other materials don't
    // shift.
    EXPECT_FALSE(r->sharedMaterials[1]);
    EXPECT_TRUE(r->castShadows);
    EXPECT_TRUE(log.Contains("Teapot"));
    EXPECT_TRUE(log.Contains("Materials/Nowhere"));
}
