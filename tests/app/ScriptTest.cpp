/*
 * Plays small timed scripts and parses hand-built command lines, and compares the outcome with
 * tables of cases. A script's text goes through ParseScript, which gives an error or lines sorted
 * by time; ScriptPlayer then runs the lines that are due at each RunUntil and hands them to the
 * ScriptHost callbacks, where lambdas record them. Finger commands are read back from
 * engine::Input instead, so that test sets and restores the shared Screen and Input. The option
 * tests look at the optional that ParseOptions returns, its exit code and the seed that RunSeed
 * picks.
 */
#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/Script.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"

namespace {

TEST(Script, ParsesTimedCommandsInTimeOrder) {
    auto r = ParseScript("# demo\n1.5 quit\n0.5 down 10 20  # finger\n\n0.5 console goto SpitChain_1 3\n",
                         "s.txt");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0].command, "down");
    EXPECT_EQ(r.lines[1].command, "console");  // same time: file order
    EXPECT_EQ(r.lines[1].args, (std::vector<std::string>{"goto", "SpitChain_1", "3"}));
    EXPECT_EQ(r.lines[2].command, "quit");
    EXPECT_EQ(r.lines[2].lineNumber, 2);
}

TEST(Script, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Text that is no finite number and a number that does not fit get different messages: 'nan'
    // is not a coordinate, 1e40 is out of range. 2e6 would fit a float, so coordinates have a
    // tighter limit than their type.
    const Case cases[] = {
        {"1 jump", "s.txt:1: unknown command 'jump'"},
        {"0 quit\nsoon quit", "s.txt:2: 'soon' is not a time in seconds"},
        {"1 down 3", "s.txt:1: wrong number of arguments for 'down'"},
        {"1 move x 3", "s.txt:1: 'x' is not a pixel coordinate"},
        {"-1 quit", "s.txt:1: '-1' is not a time in seconds"},
        {"2", "s.txt:1: a command must follow the time"},
        {"1 console", "s.txt:1: wrong number of arguments for 'console'"},
        {"1 push Hello", "s.txt:1: wrong number of arguments for 'push'"},
        // Numbers a float cannot hold, or that are not finite, are errors of the line, not of the run.
        {"0 down 1e40 5", "s.txt:1: '1e40' is out of range for a pixel coordinate"},
        {"0 quit\n0 up 5 1e-50", "s.txt:2: '1e-50' is out of range for a pixel coordinate"},
        {"0 move 2e6 5", "s.txt:1: '2e6' is out of range for a pixel coordinate"},
        {"0 down nan 5", "s.txt:1: 'nan' is not a pixel coordinate"},
        {"0 down 5 -inf", "s.txt:1: '-inf' is not a pixel coordinate"},
        {"nan quit", "s.txt:1: 'nan' is not a time in seconds"},
        {"inf quit", "s.txt:1: 'inf' is not a time in seconds"},
        {"1e400 quit", "s.txt:1: '1e400' is out of range for a time in seconds"},
        {"0 quit\n1 console goto \"My Level 3", "s.txt:2: unterminated quote"},
    };
    for (auto& c : cases) {
        auto r = ParseScript(c.text, "s.txt");
        EXPECT_EQ(r.error, c.error) << c.text;
        // One bad line voids the script: "0 quit" before "soon quit" is valid, yet no line comes
        // back, so a broken script cannot run halfway.
        EXPECT_TRUE(r.lines.empty());
    }
}

TEST(Script, PushHandsItsQuotedTitleAndBodyOver) {
    std::vector<std::pair<std::string, std::string>> pushed;
    ScriptHost host;
    host.push = [&](const std::string& title, const std::string& body) { pushed.emplace_back(title, body); };
    auto parsed = ParseScript(R"(0.5 push "Come back" "Your zombies are hungry")", "s");
    ASSERT_EQ(parsed.error, "");
    ScriptPlayer(parsed.lines, host).RunUntil(1);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].first, "Come back");
    EXPECT_EQ(pushed[0].second, "Your zombies are hungry");
}

TEST(Script, QuotedWordsReachTheConsoleAsOneWord) {
    struct Case {
        const char* line;
        std::vector<std::string> words;  // as the console splits what it receives
    };
    // Inside quotes a backslash escapes a quote or a backslash and # is plain text; outside them
    // x\y keeps its backslash and # starts a comment. Tabs separate words as spaces do, and the \r
    // of a Windows line end is dropped.
    const Case cases[] = {
        {R"(0 console goto "My Level" 3)", {"goto", "My Level", "3"}},
        {R"(0 console say "a \"quoted\" word" "#1" "")", {"say", "a \"quoted\" word", "#1", ""}},
        {R"(0 console path "C:\\dir\\" x\y  # comment)", {"path", "C:\\dir\\", "x\\y"}},
        {"0 console goto\tSpitChain_1\t2\r", {"goto", "SpitChain_1", "2"}},
    };
    for (auto& c : cases) {
        std::vector<std::string> received;
        ScriptHost host;
        // The callback gets one string, not a list, so the grouping has to survive the trip: if
        // "My Level" arrived without quotes, SplitWords would return it as two words.
        host.console = [&](const std::string& l) { received = engine::SplitWords(l); };
        auto parsed = ParseScript(c.line, "s");
        ASSERT_EQ(parsed.error, "") << c.line;
        ScriptPlayer(parsed.lines, host).RunUntil(1);
        EXPECT_EQ(received, c.words) << c.line;
    }
}

TEST(Script, PlayerRunsLinesWhenTheirTimeComes) {
    std::vector<std::string> ran;
    ScriptHost host;
    host.console = [&](const std::string& l) { ran.push_back("console " + l); };
    host.quit = [&] { ran.push_back("quit"); };
    ScriptPlayer player(ParseScript("0.1 console whoami\n0.3 quit\n", "s").lines, host);
    player.RunUntil(0.05);
    EXPECT_TRUE(ran.empty());
    // A line is due as soon as the time reaches it, equality included; the quit at 0.3 stays
    // waiting until a later call passes it.
    player.RunUntil(0.1);
    EXPECT_EQ(ran, (std::vector<std::string>{"console whoami"}));
    player.RunUntil(1);
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(ran.back(), "quit");
}

TEST(Script, LinesAfterBeginAreTimedFromTheMomentTheLevelBegan) {
    struct Case {
        const char* why;
        const char* script;
        double frame;       // the fixed frame time
        double expectedAt;  // the frame (its "now") that runs the quit line
    };
    // The level's game begins in the 18th frame, whatever the frame time (a load counted in frames): at 0.3 s at
    // 60 fps.
    const Case cases[] = {
        {"begun as written", "0.3 begin\n1.0 quit\n", 1.0 / 60, 1.0},
        {"begun as written, on a clock a hair past it", "0.2999999 begin\n0.9999999 quit\n", 1.0 / 60, 1.0},
        {"a slow load at 30 fps moves the lines later", "0.3 begin\n1.0 quit\n", 1.0 / 30, 1.3},
        {"a quick load at 144 fps moves them earlier", "0.3 begin\n1.0 quit\n", 1.0 / 144, 119.0 / 144},
        {"a begin written within a frame after it moves nothing", "0.301 begin\n1.001 quit\n", 1.0 / 60,
         61.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int begun = 0;
        double now = 0, quitAt = -1;
        ScriptHost host;
        host.gamesBegun = [&] { return begun; };
        host.quit = [&] { quitAt = now; };
        ScriptPlayer player(ParseScript(c.script, "s").lines, host);
        // The 400 frames bound the run: if quit never comes, quitAt stays -1 and the check below
        // fails instead of the loop hanging. At 1/144 they still cover about 2.8 s.
        for (int frame = 0; frame < 400 && quitAt < 0; ++frame) {
            if (frame == 18) begun = 1;  // seen before the 19th
            now = (frame + 1) * c.frame;
            // The risen count is first seen in the 19th call, and the game counts as begun one
            // frame earlier. At 1/30 that is 0.6 s against the written 0.3, so quit moves from 1.0
            // to 1.3. At 1/144 it is 0.125 s, so quit falls due at 0.825 and runs in the next
            // frame, 119/144. With 0.301 written and 0.3 measured the gap is under a frame and is
            // ignored: quit waits for 61/60, not 60/60.
            player.RunUntil(now, c.frame);
        }
        EXPECT_NEAR(quitAt, c.expectedAt, 1e-6);
    }
}

TEST(Script, FingersSpeakInThePhonesLogicalPixelsWhateverTheScreensSize) {
    struct Case {
        int screenW, screenH;
        engine::Vector2 expected;  // where "down 270 585" lands, in screen pixels from the top left
    };
    // The axes scale separately: on 498x1080, x is 270 * 498 / 540 = 249 and y is 585 * 1080 /
    // 1170 = 540. One factor taken from the height would put x near 249.23 and fail.
    for (Case c : {Case{540, 1170, {270, 585}}, Case{498, 1080, {249, 540}}, Case{1080, 2340, {540, 1170}}}) {
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH);
        engine::Screen::SetBackend(std::make_shared<engine::NullScreen>(c.screenW, c.screenH));
        engine::Input::Reset();
        ScriptHost host;
        ScriptPlayer player(ParseScript("0 down 270 585\n", "s").lines, host);
        player.RunUntil(0.1);
        engine::Input::BeginFrame();
        ASSERT_EQ(engine::Input::frameEvents().size(), 1u);
        EXPECT_FLOAT_EQ(engine::Input::frameEvents()[0].windowPosition.x, c.expected.x);
        EXPECT_FLOAT_EQ(engine::Input::frameEvents()[0].windowPosition.y, c.expected.y);
    }
    engine::Screen::SetBackend(std::make_shared<engine::NullScreen>());
    engine::Input::Reset();
}

TEST(Options, AcceptsTheDocumentedOptionsAndRejectsMalformedOnes) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    // Zero is fine for --splash but not for --dt, --seconds or --frames, and --frames excludes
    // --seconds. A seed of 2^64 - 1 is accepted, while -1 must be refused and not wrap round to
    // that same value, as strtoull would make it.
    const Case cases[] = {
        {{"--headless", "--frames", "600"}, true},
        {{"--headless", "--offline"}, true},
        {{"--fullscreen"}, true},
        {{"--backend", "http://127.0.0.1:9000"}, true},
        {{"--backend", "https://api.example.com/v1/"}, true},
        {{"--backend", "ftp://127.0.0.1/"}, false},
        {{"--backend", "http://"}, false},
        {{"--backend", "http://a b/"}, false},
        {{"--headless", "--seconds", "2.5", "--dt", "0.02", "--seed", "9"}, true},
        {{"--levels", "A_1,B_2", "--screenshot", "1.5:out.png", "--screenshot", "2:b.png"}, true},
        {{"--frames", "ten"}, false},
        {{"--frames", "10", "--seconds", "2"}, false},
        {{"--screenshot", "out.png"}, false},
        {{"--screenshot", "x:out.png"}, false},
        {{"--dt", "0"}, false},
        {{"--levels", ","}, false},
        {{"--splash", "0"}, true},
        {{"--splash", "1.5"}, true},
        {{"--splash", "-1"}, false},
        {{"--splash", "nan"}, false},
        {{"--splash", "61"}, false},
        {{"--what"}, false},
        // Not finite, out of the type's range, or meaningless as zero.
        {{"--seconds", "nan"}, false},
        {{"--seconds", "inf"}, false},
        {{"--seconds", "0"}, false},
        {{"--dt", "nan"}, false},
        {{"--dt", "1e-50"}, false},
        {{"--frames", "0"}, false},
        {{"--frames", "99999999999999999999"}, false},
        {{"--seed", "99999999999999999999999"}, false},
        {{"--seed", "-1"}, false},
        {{"--seed", "18446744073709551615"}, true},
        {{"--screenshot", "nan:a.png"}, false},
        {{"--screenshot", "inf:a.png"}, false},
    };
    for (auto& c : cases) {
        // argv[0] is the program's name, as in main. The casts only fit the char* type: the
        // strings are literals, so ParseOptions must not write to them.
        std::vector<char*> argv{const_cast<char*>("zombie-party")};
        for (auto* a : c.args) argv.push_back(const_cast<char*>(a));
        int code = -1;
        testing::internal::CaptureStderr();
        auto o = ParseOptions(static_cast<int>(argv.size()), argv.data(), code);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(o.has_value(), c.ok) << c.args[0];
        if (!c.ok) {
            EXPECT_EQ(code, 2) << c.args[0];
        }
    }
    std::vector<char*> argv{const_cast<char*>("zp"), const_cast<char*>("--levels"),
                            const_cast<char*>("A_1,B_2"), const_cast<char*>("--screenshot"),
                            const_cast<char*>("1.5:o.png")};
    int code;
    auto o = ParseOptions(5, argv.data(), code);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->levels, (std::vector<std::string>{"A_1", "B_2"}));
    ASSERT_EQ(o->screenshots.size(), 1u);
    EXPECT_DOUBLE_EQ(o->screenshots[0].seconds, 1.5);
    EXPECT_EQ(o->screenshots[0].file, "o.png");
}

// A given seed always wins; without one a headless run keeps the fixed default and a windowed play takes the
// clock's.
TEST(Options, TheRunSeedIsGivenOrFixedHeadlessOrFromTheClock) {
    struct Case {
        std::vector<const char*> args;
        bool headless;
        uint64_t seed;
    } cases[] = {
        {{"zp"}, true, 1},
        {{"zp"}, false, 987654321},
        {{"zp", "--seed", "42"}, true, 42},
        {{"zp", "--seed", "42"}, false, 42},
        {{"zp", "--seed", "1"}, false, 1},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (auto* a : c.args) argv.push_back(const_cast<char*>(a));
        int code = -1;
        auto o = ParseOptions(static_cast<int>(argv.size()), argv.data(), code);
        ASSERT_TRUE(o);
        // The last case, --seed 1 in a windowed run, names the very value of the headless default
        // and must still beat the clock's 987654321: whether a seed was given has to be known
        // apart from its value.
        EXPECT_EQ(RunSeed(*o, c.headless, 987654321), c.seed)
            << c.args.size() << (c.headless ? " headless" : "");
    }
}

}  // namespace
