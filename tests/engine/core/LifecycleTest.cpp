/*
 * Follows components through creation, activation, frames, destruction, copying and scene loading.
 * A probe component appends its tag and the callback's name to a shared list, and tests compare
 * that list with the expected order. The probe is also registered with its fields, so scene text
 * can create it and copies can carry its values and references. SetUp clears the list before a
 * test body runs, and some tests clear it again to look at a single step.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

std::vector<std::string> calls;

// Entries are built from tagName when the callback runs. A probe added in code wakes with the
// default "p", while one loaded from scene text has its fields filled first and wakes under its
// own tag.
struct Probe : Component {
    std::string tagName = "p";
    int counter = 0;
    Ref<Entity> other;
    Ref<Probe> peer;
    void Awake() override { calls.push_back(tagName + ".Awake"); }
    void OnEnable() override { calls.push_back(tagName + ".OnEnable"); }
    void OnDisable() override { calls.push_back(tagName + ".OnDisable"); }
    void Start() override { calls.push_back(tagName + ".Start"); }
    void Update() override { calls.push_back(tagName + ".Update"); }
    void FixedUpdate() override { calls.push_back(tagName + ".FixedUpdate"); }
    void LateUpdate() override { calls.push_back(tagName + ".LateUpdate"); }
    void OnDestroy() override { calls.push_back(tagName + ".OnDestroy"); }
};

// The text names are the keys used in the scene data below. Declaring the two references as fields
// lets loading resolve them and lets Instantiate redirect them.
ZP_COMPONENT(Probe, "Test.Probe") {
    type.Field("tagName", &Probe::tagName);
    type.Field("counter", &Probe::counter);
    type.Field("other", &Probe::other);
    type.Field("peer", &Probe::peer);
}

class Lifecycle : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        World::Get().scenes().CreateScene("Test");
    }
};

TEST_F(Lifecycle, FrameOrderOfOneComponent) {
    Entity* e = Entity::Create("A");
    e->AddComponent<Probe>();
    // Awake and OnEnable run inside AddComponent, before any frame; Start is held back until the
    // first frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    calls.clear();
    // A frame of 0.02 seconds is long enough for one fixed step, so FixedUpdate appears once,
    // after Start and before Update.
    Frames(1, 0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveEntityWakesOnActivationAndDisablesWithParent) {
    Entity* parent = Entity::Create("P");
    Entity* child = Entity::Create("C", parent);
    // The parent is switched off before the component is added, so the child is inactive in the
    // hierarchy and even Awake is held back until activation.
    parent->SetActive(false);
    child->AddComponent<Probe>();
    EXPECT_TRUE(calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // Switching off the parent does not touch the child's own flag, so the child comes back by
    // itself when the parent is switched on.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(Lifecycle, DestroyedEntityReadsAsAbsentThroughHandles) {
    Entity* e = Entity::Create("A");
    // Handles to the entity and to its component are both kept, as destroying the entity must
    // empty the two alike.
    Ref<Probe> probe = e->AddComponent<Probe>();
    Ref<Entity> ref = e;
    Entity::Destroy(e);
    EXPECT_TRUE(ref);  // destruction waits for the end of the frame
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probe);
    EXPECT_EQ(calls.back(), "p.OnDestroy");
}

TEST_F(Lifecycle, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    Entity* root = Entity::Create("Root");
    Entity* child = Entity::Create("Child", root);
    Entity* outside = Entity::Create("Outside");
    auto* a = root->AddComponent<Probe>();
    auto* b = child->AddComponent<Probe>();
    a->tagName = "a";
    a->counter = 7;
    a->other = outside;
    // One reference points out of the copied tree and one into it, because Instantiate must treat
    // them differently: the first is kept, the second is moved to the matching object in the copy.
    a->peer = b;
    Entity* copy = Entity::Instantiate(*root);
    auto* ca = copy->GetComponent<Probe>();
    auto* cb = copy->Find("Child")->GetComponent<Probe>();
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->counter, 7);
    EXPECT_EQ(ca->tagName, "a");
    EXPECT_EQ(ca->other.Get(), outside);  // outside the tree: kept
    EXPECT_EQ(ca->peer.Get(), cb);        // inside the tree: the copy
    EXPECT_NE(cb, b);
}

TEST_F(Lifecycle, SceneFromJsonResolvesReferencesAndQueriesFindActiveOnly) {
    // Ids may name entities or components, and a reference may come before its target: A's peer
    // names component 4, which is defined later. C's peer starts at entity 3 and follows
    // "Arm/Hand", then takes the Probe found there.
    const char* json = R"({"entities": [
        {"name": "A", "id": 1, "components": [{"type": "Test.Probe", "id": 2, "tagName": "a", "peer": {"ref": 4}}]},
        {"name": "B", "id": 3, "active": false, "components": [{"type": "Test.Probe", "id": 4, "tagName": "b"}],
         "children": [{"name": "Arm", "children": [{"name": "Hand", "components": [{"type": "Test.Probe", "tagName": "h"}]}]}]},
        {"name": "C", "components": [{"type": "Test.Probe", "tagName": "c", "peer": {"ref": 3, "path": "Arm/Hand"}}]}
    ]})";
    Scene* s = World::Get().scenes().LoadSceneFromText("J", json, LoadSceneMode::Additive);
    ASSERT_NE(s, nullptr);
    auto probes = FindObjectsOfType<Probe>();
    // B is inactive, so its own probe and the one on its descendant Hand are left out, leaving a
    // and c. Passing true below includes them, which makes four.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->tagName, "a");
    ASSERT_TRUE(probes[0]->peer);
    EXPECT_EQ(probes[0]->peer->tagName, "b");
    ASSERT_TRUE(probes[1]->peer);
    EXPECT_EQ(probes[1]->peer->tagName, "h");  // reached through the path
    EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 4u);
}

TEST_F(Lifecycle, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    const char* dir = std::getenv("ZP_SOURCE_DIR");
    (void)dir;
    auto& sm = World::Get().scenes();
    auto scenesDir = dataDir / "assets" / "Scenes";
    std::filesystem::create_directories(scenesDir);
    // The file must exist under the data path before the load is asked for, because LoadSceneAsync
    // returns null for a scene it cannot find.
    FILE* f = std::fopen((scenesDir / "Tiny.json").c_str(), "w");
    std::fputs(R"({"entities": [{"name": "T", "components": [{"type": "Test.Probe", "tagName": "t"}]}]})", f);
    std::fclose(f);
    std::string oldData = Application::dataPath();
    Application::SetDataPath((dataDir / "assets").string());
    auto op = sm.LoadSceneAsync("Tiny", LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    // Set before any frame runs, so the load cannot activate the scene first.
    op->allowSceneActivation = false;
    Frames(3);
    // However many frames pass, progress stops at 0.9 while activation is held, and no Awake has
    // run by then.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(calls.empty());
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    // One frame after permission the scene is active. The tag "t" shows that the fields were read
    // before Awake.
    EXPECT_EQ(calls.front(), "t.Awake");
    EXPECT_EQ(sm.LoadSceneAsync("Missing"), nullptr);
    Application::SetDataPath(oldData);
}

}  // namespace
