// The order of play as a plain function: fixed examples, then random level lists against the order's
// promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "core/PlayOrder.h"

namespace {

// Stand-in hashes: the order only compares them.
std::vector<LevelHash> HashesFor(size_t n) {
    std::vector<LevelHash> out;
    for (size_t i = 0; i < n; ++i) out.push_back({i + 1, 0});
    return out;
}

std::vector<std::string> Names(const std::vector<std::string>& names, const std::vector<int>& order) {
    std::vector<std::string> out;
    for (int i : order) out.push_back(names[i]);
    return out;
}

TEST(PlayOrderTest, SpreadsLevelsOfOneKindApartFromTheBack) {
    struct Case {
        std::vector<std::string> names;
        std::vector<size_t> played;  // indices into names
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {{"A_1", "A_2", "B_1", "B_2"}, {}, {"A_1", "B_1", "A_2", "B_2"}},
        {{"A_1", "A_2", "A_3", "B_1"}, {}, {"A_1", "A_2", "A_3", "B_1"}},  // nothing to put between the As
        {{"A_1", "B_1", "A_2", "B_2"}, {}, {"A_1", "B_1", "A_2", "B_2"}},
        {{"Solo", "A_1", "A_2"}, {}, {"A_1", "Solo", "A_2"}},
        {{"A_1", "B_1", "A_2", "C_1"}, {1}, {"A_1", "A_2", "C_1"}},  // played levels leave first
        {{"A_1", "B_1"}, {0, 1}, {}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        std::set<LevelHash> played;
        std::vector<LevelHash> hashes = HashesFor(c.names.size());
        for (size_t i : c.played) played.insert(hashes[i]);
        PlayOrder::Order order = PlayOrder::Build(c.names, hashes, played);
        EXPECT_EQ(Names(c.names, order.levelIndices), c.order) << ::testing::PrintToString(c.names);
        EXPECT_EQ(order.numPlayedLevels, static_cast<int>(c.played.size()));
    }
}

TEST(PlayOrderTest, KindIsTheNameUpToItsLastUnderscore) {
    EXPECT_EQ(PlayOrder::KindOf("RidgeGlide_1"), "RidgeGlide");
    EXPECT_EQ(PlayOrder::KindOf("Spit_Chain_12"), "Spit_Chain");
    EXPECT_EQ(PlayOrder::KindOf("Boss"), "Boss");
    EXPECT_EQ(PlayOrder::KindOf("_7"), "");
    EXPECT_EQ(PlayOrder::KindOf(""), "");
}

// Random configurations (a few kinds, some played, names with and without a number), seeded so a failure
// repeats. For each: every unplayed level exactly once and no played one; levels of a kind in configuration
// order; two neighbours of one kind only inside a leading run of that kind, where nothing else was left to
// put between them; the same input, the same order.
TEST(PlayOrderTest, RandomListsKeepTheOrdersPromises) {
    std::mt19937 random(20261224);
    const char* const kinds[] = {"GlyphStrike", "SpitChain", "PathDraw", "Latch", "Boss"};
    int spreadSomething = 0;
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int kindCount = 1 + static_cast<int>(random() % 5);
        int length = static_cast<int>(random() % 25);
        std::vector<std::string> names;
        std::map<std::string, int> numbers;
        for (int i = 0; i < length; ++i) {
            std::string kind = kinds[random() % kindCount];
            int n = ++numbers[kind];
            // A bare name is its own kind; give it once, like a one-off level.
            names.push_back(n == 1 && random() % 8 == 0 ? kind : kind + "_" + std::to_string(n));
        }
        std::vector<LevelHash> hashes = HashesFor(names.size());
        std::set<LevelHash> played;
        std::vector<bool> isPlayed(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            if (random() % 3 == 0) {
                played.insert(hashes[i]);
                isPlayed[i] = true;
            }

        PlayOrder::Order order = PlayOrder::Build(names, hashes, played);
        const std::vector<int>& o = order.levelIndices;

        std::vector<int> expected;
        for (size_t i = 0; i < names.size(); ++i)
            if (!isPlayed[i]) expected.push_back(static_cast<int>(i));
        std::vector<int> sorted = o;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, expected) << "each unplayed level exactly once";
        EXPECT_EQ(order.numPlayedLevels, static_cast<int>(names.size() - expected.size()));

        std::map<std::string, int> lastOfKind;
        for (int i : o) {
            std::string kind = PlayOrder::KindOf(names[i]);
            if (lastOfKind.count(kind)) {
                EXPECT_LT(lastOfKind[kind], i) << names[i] << " moved before its kind";
            }
            lastOfKind[kind] = i;
        }

        for (size_t p = 0; p + 1 < o.size(); ++p) {
            std::string kind = PlayOrder::KindOf(names[o[p]]);
            if (kind != PlayOrder::KindOf(names[o[p + 1]])) continue;
            for (size_t q = 0; q < p; ++q)
                EXPECT_EQ(PlayOrder::KindOf(names[o[q]]), kind)
                    << names[o[p]] << " next to " << names[o[p + 1]] << " though " << names[o[q]]
                    << " could have gone between";
        }

        EXPECT_EQ(PlayOrder::Build(names, hashes, played).levelIndices, o);
        if (!std::is_sorted(o.begin(), o.end())) ++spreadSomething;
    }
    EXPECT_GT(spreadSomething, 100) << "the random lists should often need rearranging";
}

}  // namespace
