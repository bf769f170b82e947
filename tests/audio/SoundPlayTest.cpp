// Playing: the clip table, the music player, the effect and ambience pools, random variants, SoundTrigger.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "SoundSystemFixture.h"
#include "audio/SoundTrigger.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

using engine::AudioSource;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Covers the whole clip table in one loop. Each path goes into a set, which drops repeats, so a
// clip shared by two ids shows up as a set smaller than SOUND_ID_COUNT.
TEST_F(SoundSystemTest, EveryIdHasItsOwnClipFileThatLoads) {
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->clips.size(), static_cast<size_t>(SOUND_ID_COUNT));
    std::set<std::string> files;
    for (int id = 0; id < SOUND_ID_COUNT; ++id) {
        const std::string name = engine::EnumName(static_cast<SoundIDs>(id));
        SCOPED_TRACE(name);
        // EnumName of a value with no declared name is expected to equal its decimal text, so a
        // gap in the enum is caught here.
        EXPECT_NE(name, std::to_string(id)) << "value without a declared name";
        const auto& clip = sound->clips[id];
        // Must be an ASSERT: the lines below dereference the clip.
        ASSERT_TRUE(clip);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(engine::Application::dataPath()) /
                                                     clip->path()));
        EXPECT_GT(clip->length(), 0.02f);
        // The background track may run up to a minute, while every other clip must end within 3
        // seconds. The ambience pool test relies on that limit when it waits for a clip to finish.
        EXPECT_LT(clip->length(), id == static_cast<int>(SoundIDs::BGM) ? 60.0f : 3.0f);
        files.insert(clip->path());
    }
    EXPECT_EQ(files.size(), static_cast<size_t>(SOUND_ID_COUNT)) << "two ids share a clip";
    EXPECT_EQ(sound->clips[static_cast<int>(SoundIDs::BGM)]->format(), engine::AudioClip::Format::Ogg);
}

// An id outside the table returns null without a log line, unlike an id inside the table whose
// clip is missing. SOUND_ID_COUNT itself is the first invalid id above the range and -1 the first
// below it.
TEST_F(SoundSystemTest, IdsOutsideTheTablePlayNothingAndSaySo_Nothing) {
    ASSERT_TRUE(sound);
    LogCapture log;
    for (int id : {-1, SOUND_ID_COUNT, SOUND_ID_COUNT + 7, -20}) {
        SCOPED_TRACE(id);
        for (SoundType type : {SoundType::MUSIC, SoundType::SFX, SoundType::AMBIENCE})
            EXPECT_EQ(sound->Play(type, static_cast<SoundIDs>(id), false), nullptr);
    }
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(sound->sfxPool.empty());
    EXPECT_TRUE(sound->ambPool.empty());
    // Null results alone would not rule out a voice that was started and then dropped, so the
    // device counter is checked too.
    EXPECT_EQ(engine::Audio::voicesStarted(), 0u);
}

TEST_F(SoundSystemTest, MissingClipIsReportedOnceAndPlaysNothing) {
    ASSERT_TRUE(sound);
    // Empties one slot while the id stays in range, so the request gets past the range check and
    // reaches the check for a missing clip.
    sound->clips[static_cast<int>(SoundIDs::SFX_HISS)] = nullptr;
    LogCapture log;
    EXPECT_EQ(sound->PlaySFX(SoundIDs::SFX_HISS), nullptr);
    EXPECT_EQ(sound->PlaySFX(SoundIDs::SFX_HISS), nullptr);
    // Two failed requests for the same id leave a single line, so an effect that is triggered
    // often cannot flood the log.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "[SoundSystem]No clip for SFX_HISS (39): the sound is not played");
    EXPECT_TRUE(sound->PlaySFX(SoundIDs::UI_ACCEPT));  // the others still play
}

// Music never overlaps: a second PlayBGM returns the same source with its clip swapped, where a
// second effect would get a player of its own.
TEST_F(SoundSystemTest, MusicHasOnePlayerThatLoopsAndTakesTheNewestRequest) {
    ASSERT_TRUE(sound);
    AudioSource* music = sound->PlayBGM(SoundIDs::BGM);
    ASSERT_TRUE(music);
    EXPECT_EQ(music, sound->MusicPlayer.Get());
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip, sound->clips[static_cast<int>(SoundIDs::BGM)]);
    EXPECT_EQ(sound->PlayBGM(SoundIDs::SFX_CHEER), music);
    EXPECT_EQ(music->clip, sound->clips[static_cast<int>(SoundIDs::SFX_CHEER)]);
    // Still one voice after two requests, so the replaced clip does not go on sounding beside the
    // new one.
    EXPECT_EQ(engine::Audio::deviceVoices(), 1);
    EXPECT_EQ(music->outputAudioMixerGroup->name(), "Music");
}

TEST_F(SoundSystemTest, EffectPoolGrowsToTheLargestOverlapAndThenReusesInListOrder) {
    ASSERT_TRUE(sound);
    std::vector<AudioSource*> first;
    // No frame runs between these calls, so every earlier player is still busy and each request
    // has to add a new one.
    for (int i = 0; i < 10; ++i) first.push_back(sound->PlaySFX(SoundIDs::UI_ACCEPT));
    ASSERT_EQ(sound->sfxPool.size(), 10u);
    // A player handed out twice would collapse in the set and give fewer than 10.
    EXPECT_EQ(std::set<AudioSource*>(first.begin(), first.end()).size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sound->sfxPool[i].Get(), first[i]);
        EXPECT_FALSE(first[i]->loop);
        // Compares addresses, so the parent must be the sound system's own entity and not merely
        // one at the same position.
        EXPECT_EQ(&first[i]->entity().parent()->transform(), &sound->transform());
        EXPECT_EQ(first[i]->outputAudioMixerGroup->name(), "SFX");
    }
    Frames(30);  // UI_ACCEPT is far shorter than half a second
    for (AudioSource* p : first) ASSERT_FALSE(p->isPlaying());
    // Finished players come back first to last; a busy one is passed over.
    EXPECT_EQ(sound->PlaySFX(SoundIDs::SFX_HISS), first[0]);
    EXPECT_EQ(sound->PlaySFX(SoundIDs::SFX_HISS), first[1]);
    // A range with equal ends leaves one possible clip, which makes the random call predictable.
    // It draws from the same pool as PlaySFX, and with players 0 and 1 busy it gets player 2.
    EXPECT_EQ(sound->PlayRandomSFX(SoundIDs::SFX_HISS, SoundIDs::SFX_HISS), first[2]);
    EXPECT_EQ(first[0]->clip, sound->clips[static_cast<int>(SoundIDs::SFX_HISS)]);
    EXPECT_EQ(sound->sfxPool.size(), 10u);
}

// Pooled players can be moved under other entities while they sound. The pool has to take them
// back on reuse and forget those destroyed together with their new parent.
TEST_F(SoundSystemTest, PlayerMovedAwayIsReturnedWhenReusedAndDroppedWhenItsNewParentDies) {
    ASSERT_TRUE(sound);
    AudioSource* a = sound->PlaySFX(SoundIDs::UI_ACCEPT);
    AudioSource* b = sound->PlaySFX(SoundIDs::UI_ACCEPT);
    ASSERT_TRUE(a && b);
    engine::Entity* holder = engine::Entity::Create("Holder");
    a->entity().SetParent(holder, false);
    b->entity().SetParent(holder, false);
    // Only b is handed back explicitly. Player a stays under the holder, so the reuse below has to
    // re-attach it by itself.
    sound->ReturnAudioSource(&b->entity());
    EXPECT_EQ(b->entity().parent(), &sound->entity());
    Frames(30);
    // Both players have finished by now, and a is first in the list.
    EXPECT_EQ(sound->PlaySFX(SoundIDs::UI_ACCEPT), a);
    EXPECT_EQ(a->entity().parent(), &sound->entity());  // re-attached on reuse
    a->entity().SetParent(holder, false);
    // Destroying the holder takes its child a along. The pointer a must not be used after this.
    engine::Entity::Destroy(holder);
    Frames(30);
    EXPECT_EQ(sound->PlaySFX(SoundIDs::UI_ACCEPT), b);
    // The pool held two players. The entry of the destroyed one is gone and no replacement was
    // created, because b was free.
    EXPECT_EQ(sound->sfxPool.size(), 1u);
}

TEST_F(SoundSystemTest, AmbienceHasItsOwnPool) {
    ASSERT_TRUE(sound);
    AudioSource* wind = sound->PlayAmbience(SoundIDs::SFX_CHEER);
    ASSERT_TRUE(wind);
    EXPECT_TRUE(wind->loop);
    EXPECT_EQ(wind->outputAudioMixerGroup->name(), "Ambience");
    // Ambience loops unless the second argument says otherwise. A looping player never becomes
    // free by itself, so one that plays once is needed to show reuse.
    AudioSource* once = sound->PlayAmbience(SoundIDs::SFX_CHEER, false);
    ASSERT_TRUE(once);
    EXPECT_NE(once, wind);
    EXPECT_FALSE(once->loop);
    EXPECT_EQ(sound->ambPool.size(), 2u);
    EXPECT_TRUE(sound->sfxPool.empty());
    // At the 60 frames a second that the other waits assume, this is about 10 seconds, well over
    // the 3-second limit on clip length.
    Frames(600);  // the loop goes on; the other ends and is the one reused
    EXPECT_TRUE(wind->isPlaying());
    EXPECT_EQ(sound->PlayAmbience(SoundIDs::SFX_CHEER), once);
}

TEST_F(SoundSystemTest, TemplateWithoutAPlayerLogsAndIsTriedAgainNextTime) {
    ASSERT_TRUE(sound);
    // Keeps the working template so that it can be put back at the end of the test.
    const engine::Ref<engine::Entity> good = sound->SFXPlayerPreb;
    engine::Entity* bare = engine::Entity::Create("NotAPlayer");
    sound->SFXPlayerPreb = bare;
    // Taken before the failing calls, so a copy that was instantiated and then rejected would show
    // up as an extra child.
    const size_t children = sound->entity().childCount();
    LogCapture log;
    EXPECT_EQ(sound->PlaySFX(SoundIDs::UI_ACCEPT), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[SoundSystem]SFXPlayerPreb had issue");
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // A null template is reported in the same way as one that lacks an audio source.
    sound->AmbPlayerPreb = nullptr;
    EXPECT_EQ(sound->PlayAmbience(SoundIDs::SFX_CHEER), nullptr);
    EXPECT_TRUE(log.Contains("[SoundSystem]AmbPlayerPreb had issue"));
    // Gives the destruction of the rejected copy a frame to complete before the children are
    // counted.
    Frames(1);
    EXPECT_EQ(sound->entity().childCount(), children) << "the failed copy was left behind";
    EXPECT_TRUE(sound->sfxPool.empty());
    sound->SFXPlayerPreb = good;
    // The earlier failure is not remembered: a repaired template works on the next request.
    EXPECT_TRUE(sound->PlaySFX(SoundIDs::UI_ACCEPT));
}

TEST_F(SoundSystemTest, RandomVariantIsUniformOverTheWholeRange) {
    ASSERT_TRUE(sound);
    auto clipOf = [&](SoundIDs id) { return sound->clips[static_cast<int>(id)]; };
    int counts[5] = {};
    const int draws = 2000;
    for (int i = 0; i < draws; ++i) {
        // Both ends are included. The check below adds 0 to 4 to the first id, so these five ids
        // must stay consecutive in the enum.
        AudioSource* p = sound->PlayRandomSFX(SoundIDs::SFX_ZOMBIE_ATTACK, SoundIDs::SFX_ZOMBIE_BRAINS_2);
        ASSERT_TRUE(p);
        int found = -1;
        for (int k = 0; k < 5; ++k)
            if (p->clip == clipOf(static_cast<SoundIDs>(static_cast<int>(SoundIDs::SFX_ZOMBIE_ATTACK) + k)))
                found = k;
        ASSERT_GE(found, 0) << "played a clip outside the group";
        ++counts[found];
        // Frees the player at once. Without it the pool would grow with every draw and the size
        // check at the end would fail.
        p->Stop();
    }
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(counts[k], draws / 5, 80) << "member " << k;  // ~4.5 sigma
    int gunshots[2] = {};
    for (int i = 0; i < 400; ++i) {
        AudioSource* p = sound->PlayRandomSFX(SoundIDs::SFX_GUNSHOT_1, SoundIDs::SFX_GUNSHOT_2);
        ASSERT_TRUE(p);
        // The comparison serves as the index: 0 counts the first variant, 1 the second.
        ++gunshots[p->clip == clipOf(SoundIDs::SFX_GUNSHOT_2)];
        p->Stop();
    }
    // 200 of the 400 draws are expected with a standard deviation of 10, so 140 lies six
    // deviations below. A range that left out its upper end would give 400 and 0.
    EXPECT_GT(gunshots[0], 140);
    EXPECT_GT(gunshots[1], 140);
    EXPECT_EQ(sound->sfxPool.size(), 1u);  // each was stopped, so one player served them all
}

TEST_F(SoundSystemTest, SecondSoundSystemRemovesItselfAndTheFirstStays) {
    ASSERT_TRUE(sound);
    // Make runs a frame and reads its result through a Ref, so a duplicate destroyed in the
    // meantime comes back as null and not as a dangling pointer.
    SoundSystem* second = Make();
    Frames(1);
    EXPECT_EQ(second, nullptr);  // its entity was destroyed at creation
    EXPECT_EQ(SoundSystem::Instance(), sound);
    engine::Entity::Destroy(&sound->entity());
    Frames(1);
    EXPECT_EQ(SoundSystem::Instance(), nullptr);
    EXPECT_TRUE(SoundSystem::IsDestroy());
}

class SoundTriggerTest : public SoundSystemTest {
protected:
    // Loads a one-entity scene and returns its trigger, or null if loading fails. idField is
    // pasted in right after the type, so it is either empty or a JSON fragment that begins with a
    // comma, such as `, "ID": "SFX_THUMPS"`.
    SoundTrigger* Trigger(const char* idField) {
        auto& scenes = engine::World::Get().scenes();
        std::string json =
            std::string(R"({"entities": [{"name": "Drum", "components": [{"type": "Audio.SoundTrigger")") +
            idField + "}]}]}";
        engine::Scene* scene = scenes.LoadSceneFromText("Level", json);
        if (!scene) return nullptr;
        Frames(1);
        for (engine::Entity* e : scene->GetRootEntities())
            if (auto* t = e->GetComponent<SoundTrigger>()) return t;
        return nullptr;
    }
};

TEST_F(SoundTriggerTest, BoundEventPlaysTheConfiguredEffect) {
    SoundTrigger* trigger = Trigger(R"(, "ID": "SFX_THUMPS")");
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->ID, SoundIDs::SFX_THUMPS);
    EXPECT_EQ(trigger->entity().SendMessage("TriggerSFX"), 1);  // as an animation event or a button does
    ASSERT_EQ(sound->sfxPool.size(), 1u);
    EXPECT_TRUE(sound->sfxPool[0]->isPlaying());
    EXPECT_EQ(sound->sfxPool[0]->clip, sound->clips[static_cast<int>(SoundIDs::SFX_THUMPS)]);
}

TEST_F(SoundTriggerTest, EmptyIdOrNoSoundSystemPlaysNothing) {
    // With no ID in the scene text the component keeps its default, EMPTY.
    SoundTrigger* trigger = Trigger("");
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->ID, SoundIDs::EMPTY);
    trigger->TriggerSFX();
    EXPECT_TRUE(sound->sfxPool.empty());
    trigger->ID = SoundIDs::SFX_HISS;
    // The fixture's sound pointer dangles from here on, so only the trigger and the global voice
    // counter are used below.
    engine::Entity::Destroy(&sound->entity());
    Frames(1);
    trigger->TriggerSFX();  // the level outlived the sound system: silence, no crash
    EXPECT_EQ(engine::Audio::voicesStarted(), 0u);
}

}  // namespace
