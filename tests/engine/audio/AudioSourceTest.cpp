/*
 * Plays clips through AudioSource and checks when they stop, where their position stands and how
 * many voices the device holds. Tone makes a clip, Source puts it on an entity and Frames steps a
 * chosen frame time, so the results rest on counted frames and not on real time. The start of the
 * count is tested for a plain call, for a component's update and for scene activation. Later tests
 * cover looping, pausing, one-shots, disabling, destruction, clips named by path and the shipped
 * sound files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AudioFixture.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/Time.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct TimingCase {
    double length;    // seconds
    float dt;         // frame time
    float timeScale;  // game speed (sound is not slowed by it)
    int frames;       // frames after the starting one that the clip counts as playing
};

// A clip started during a frame stops counting as playing at the start of the frame where the elapsed frame
// times reach its length: frames = ceil(length / dt).
const TimingCase kTiming[] = {
    {0.5, 1.0f / 60, 1, 30},    {0.1, 0.02f, 1, 5},
    {1.0, 1.0f / 30, 1, 30},    {0.25, 0.1f, 1, 3},       // ends mid-frame: the whole frame passes
    {0.5, 1.0f / 60, 0.5f, 30}, {0.5, 1.0f / 60, 0, 30},  // a paused game still lets a sound finish
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TimingCase; without it a failing case is shown as raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.length << " s clip, " << c.dt << " s frames, time scale " << c.timeScale;
}

// WithParamInterface adds only the parameter, because AudioTest already brings the test base
// class; TestWithParam would bring a second one.
class ClipTiming : public AudioTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ClipTiming, NonLoopingClipStopsWhenItsLengthHasElapsed) {
    const TimingCase& c = GetParam();
    auto clip = Tone(c.length);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), c.length, 1e-6);
    AudioSource* s = Source(clip);
    // One frame runs first, so that Play falls between two frames and not before the first.
    Frames(1, c.dt);
    Time::timeScale = c.timeScale;
    s->Play();  // between frames, like a handler of the last frame
    EXPECT_TRUE(s->isPlaying());
    // For the 0.25 s clip at 0.1 s frames this runs two frames, 0.2 s, and the clip still plays;
    // the third frame brings the sum to 0.3 s and ends it.
    Frames(c.frames - 1, c.dt);
    EXPECT_TRUE(s->isPlaying()) << "ended a frame early";
    // The position follows the unscaled frame time: with time scale 0 the 30-frame case still
    // reads 29 / 60, about 0.483 s.
    EXPECT_NEAR(s->time(), (c.frames - 1) * c.dt, 1e-4);
    Frames(1, c.dt);
    EXPECT_FALSE(s->isPlaying());
    // A finished clip goes back to position 0 instead of resting at its end, and its voice is
    // given back in the same frame.
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(Audio::deviceVoices(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ClipTiming, ::testing::ValuesIn(kTiming),
                         [](const ::testing::TestParamInfo<TimingCase>& info) {
                             // Test names must be unique and may hold no dots, hence the rounded
                             // whole numbers. Three rows share 500 ms and 60 fps, so the time
                             // scale has to be in the name: 0.5 gives Clip500msAt60FpsTimeScale50.
                             const TimingCase& c = info.param;
                             return "Clip" + std::to_string(std::lround(c.length * 1000)) + "msAt" +
                                    std::to_string(std::lround(1 / c.dt)) + "FpsTimeScale" +
                                    std::to_string(std::lround(c.timeScale * 100));
                         });

using Source_ = AudioTest;

TEST_F(Source_, PlayInAnUpdateStartsCountingFromTheNextFrame) {
    struct Starter : Component {
        Ref<AudioSource> source;
        void Update() override {
            // Tied to one frame number, so that later updates do not restart the clip.
            if (Time::frameCount == 3) source->Play();
        }
    };
    AudioSource* s = Source(Tone(0.1));
    s->entity().AddComponent<Starter>()->source = s;
    Frames(3, 0.02f);  // played during frame 3
    // Four frames after the starting one make 0.08 s of 0.1 s. If frame 3 itself counted, the clip
    // would already be over here.
    Frames(4, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    Frames(1, 0.02f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source_, SoundOfASceneActivatedBeforeTheFrameStartsCountingNextFrame) {
    // Scene activation runs before the frame's clock advance; the starting frame must not count.
    fs::create_directories(dataDir);
    // The tone's bytes are a complete WAV file, so they can be written out as they are and loaded
    // again by path.
    auto clip = Tone(0.1);
    std::ofstream(dataDir / "beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(clip->bytes().data()), clip->bytes().size());
    std::ofstream(dataDir / "Beeps.json") << R"({"entities": [{"name": "B", "components": [
        {"type": "AudioSource", "clip": ")" + (dataDir / "beep.wav").string() +
                                                 R"("}]}]})";
    auto& scenes = World::Get().scenes();
    // A copy, since the list held by the scene manager is replaced on the next line.
    const auto buildList = scenes.buildList();
    scenes.SetBuildList({(dataDir / "Beeps.json").string()});
    ASSERT_TRUE(scenes.LoadSceneAsync("Beeps", LoadSceneMode::Additive));
    AudioSource* s = nullptr;
    // The load takes an unknown number of frames, at most ten here. The loop ends with the frame
    // in which the source first appears, so the count below begins right after the starting frame.
    for (int i = 0; i < 10 && !s; ++i) {
        Frames(1, 0.02f);
        s = FindObjectOfType<AudioSource>();
    }
    // Put back before the assertion on the source, which leaves the test when it fails.
    scenes.SetBuildList(buildList);
    ASSERT_TRUE(s);
    Frames(4, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    Frames(1, 0.02f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source_, LoopKeepsPlayingAndWrapsItsTimeUntilStopped) {
    AudioSource* s = Source(Tone(0.25), true);
    s->Play();
    Frames(40, 0.02f);  // 0.8 s: three full loops and 0.05 s
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.05, 1e-4);
    EXPECT_EQ(Audio::deviceVoices(), 1);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Audio::deviceVoices(), 0);
    // One more frame shows that advancing the clock does not start a stopped loop again.
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source_, PlayRestartsAndPauseHoldsThePosition) {
    AudioSource* s = Source(Tone(0.2));
    s->Play();
    Frames(5, 0.02f);
    EXPECT_NEAR(s->time(), 0.1, 1e-5);
    s->Play();  // again: from the start, still one voice
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(Audio::deviceVoices(), 1);
    // Five frames after the restart the position is 0.1 s again; without the restart the 0.2 s
    // clip would have ended here.
    Frames(5, 0.02f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    Frames(50, 0.02f);  // paused far beyond the clip's length
    EXPECT_TRUE(s->isPaused());
    EXPECT_NEAR(s->time(), 0.1, 1e-5);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    // 0.1 s was left when the source was paused: four frames reach 0.18 s and the fifth reaches
    // the full 0.2 s.
    Frames(4, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    Frames(1, 0.02f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
}

TEST_F(Source_, OneShotsOverlapTheMainClipAndStopWithIt) {
    AudioSource* s = Source(Tone(0.1));
    auto shot = Tone(0.3);
    s->Play();
    s->PlayOneShot(shot);
    s->PlayOneShot(shot, 0.5f);
    EXPECT_EQ(Audio::deviceVoices(), 3);
    Frames(5, 0.02f);  // the main clip is over, the shots are not
    // The position belongs to the main clip alone, while isPlaying stays true as long as a
    // one-shot sounds.
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(Audio::deviceVoices(), 2);
    // Fifteen frames in all make 0.3 s, the length of the shots.
    Frames(10, 0.02f);
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(shot);
    s->Play();
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Audio::deviceVoices(), 0);
    // This count never goes down when voices end: three starts at the top and two more after the
    // shots ran out.
    EXPECT_EQ(Audio::voicesStarted(), 5u);
}

TEST_F(Source_, DisablingStopsAndEnablingReplaysWhenPlayOnAwake) {
    AudioSource* s = Source(Tone(1.0), true);
    s->playOnAwake = true;
    s->Play();
    Frames(10, 0.02f);
    s->entity().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Audio::deviceVoices(), 0);
    LogCapture log;
    // The call is refused with a log message and is not kept for later; the playing after
    // SetActive(true) comes from playOnAwake.
    s->Play();  // a disabled source stays silent
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains("disabled audio source"));
    s->entity().SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    // The 0.2 s played before the entity was switched off are forgotten.
    EXPECT_EQ(s->time(), 0.0f);
    // Disabling just the component stops the sound as well, though its entity stays active.
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source_, DestroyingTheEntityReleasesItsVoices) {
    AudioSource* s = Source(Tone(1.0), true);
    s->Play();
    s->PlayOneShot(Tone(1.0));
    // The main clip loops and so never ends by itself; only the destruction can bring its voice
    // count to zero.
    Entity::Destroy(&s->entity());
    Frames(1);
    EXPECT_EQ(Audio::deviceVoices(), 0);
    Frames(1);  // nothing left to advance
}

// The JSON does not set playOnAwake, yet the source plays once the scene is loaded. The clip is
// named without an extension, and its name is the last part of the path.
TEST_F(Source_, SceneDataNamesClipsAndGroupsByPathAndPlaysOnAwake) {
    const char* json = R"({"entities": [{"name": "Music", "components": [{"type": "AudioSource",
        "clip": "Audio/Music/Bgm", "loop": true, "volume": 0.5, "outputAudioMixerGroup": "Music"}]}]})";
    LogCapture log;
    ASSERT_TRUE(World::Get().scenes().LoadSceneFromText("S", json));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    auto sources = FindObjectsOfType<AudioSource>();
    ASSERT_EQ(sources.size(), 1u);
    AudioSource* s = sources[0];
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip->name(), "Bgm");
    EXPECT_EQ(s->clip->path(), "Audio/Music/Bgm");
    EXPECT_EQ(s->clip, AudioClip::Load("Audio/Music/Bgm"));  // loaded once
    ASSERT_TRUE(s->outputAudioMixerGroup);
    EXPECT_EQ(s->outputAudioMixerGroup, AudioMixer::Default()->FindGroup("Music"));
    EXPECT_TRUE(s->isPlaying());
    AudioMixer::Default()->SetFloat("MusicVolume", -20);
    // -20 dB is a factor of 10^(-20/20) = 0.1, and the source's own volume of 0.5 makes it 0.05.
    // The new group volume shows without a frame in between.
    EXPECT_NEAR(s->outputGain(), 0.05f, 1e-5f);
}

TEST_F(Source_, UnloadableClipsLogAnErrorAndPlayNothing) {
    fs::path dir = dataDir / "clips";
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // The two cut files begin with a valid signature and then break off, so they get past the
    // format check and fail in the decoder. Their lengths, 16 and 14, are given because the texts
    // contain zero bytes, where a plain C string would end.
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"Audio/SFX/NoSuchSound.wav", "no such file"},
        {"Audio/SFX/NoSuchSound", "no such file"},
        {write("empty.wav", ""), "not a WAV or Ogg"},
        {write("text.ogg", "hello, this is no sound"), "not a WAV or Ogg"},
        {write("cut.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)), "bad WAV data"},
        {write("cut.ogg", std::string("OggS\0\x02\0\0\0\0\0\0\0\0", 14)), "bad Ogg Vorbis data"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so that the count of one error belongs to this load
        // alone.
        LogCapture log;
        EXPECT_FALSE(AudioClip::Load(c.path)) << c.path;
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.path;
        EXPECT_TRUE(log.Contains(c.reason)) << c.path;
        EXPECT_TRUE(log.Contains(c.path)) << c.path;
    }

    // Named by a scene: the load error is reported and the source stays silent.
    LogCapture log;
    const char* json = R"({"entities": [{"name": "P", "components": [{"type": "AudioSource",
        "clip": "Audio/SFX/NoSuchSound.wav"}]}]})";
    World::Get().scenes().LoadSceneFromText("S", json);
    EXPECT_TRUE(log.Contains("NoSuchSound.wav"));
    auto sources = FindObjectsOfType<AudioSource>();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_FALSE(sources[0]->clip);
    sources[0]->Play();
    sources[0]->PlayOneShot(nullptr);
    Frames(1);
    EXPECT_FALSE(sources[0]->isPlaying());
    // Counts starts and not live voices, so even a voice that began and ended at once would show.
    EXPECT_EQ(Audio::voicesStarted(), 0u);
}

TEST_F(Source_, ShippedSoundsLoadAndStaySmall) {
    uintmax_t bytes = 0;
    int clips = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(Application::dataPath()) / "Audio")) {
        auto ext = entry.path().extension();
        if (ext != ".wav" && ext != ".ogg") continue;
        bytes += entry.file_size();
        ++clips;
        auto clip = AudioClip::Load(entry.path().string());
        // Must stop the test on failure, as the next lines use the clip.
        ASSERT_TRUE(clip) << entry.path();
        EXPECT_GT(clip->length(), 0.04f) << entry.path();
        EXPECT_LT(clip->length(), 20.0f) << entry.path();
    }
    EXPECT_GE(clips, 41);  // one per sound id (40), plus the ambience loop
    // 3u << 20 is 3,145,728 bytes, that is 3 MiB for the wav and ogg files together.
    EXPECT_LT(bytes, 3u << 20);
    // The loops are whole bars / whole crossfaded spans, so they wrap without a gap.
    EXPECT_FLOAT_EQ(AudioClip::Load("Audio/Music/Bgm.ogg")->length(), 16.0f);
    EXPECT_FLOAT_EQ(AudioClip::Load("Audio/Ambience/Night.ogg")->length(), 12.0f);
}

}  // namespace
