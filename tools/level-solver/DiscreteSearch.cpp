/*
 * Finds a short winning order of actions and measures how large a share of orders win. It plays
 * nothing itself: whole batches of orders go to the evaluator, whose answers are matched to them
 * by index. SearchDiscrete first runs FindShortest, and the length of the win found there sets the
 * length of the orders that ExactShare and RandomShare count. All three add their tries and game
 * seconds to the same totals.
 */
#include "tools/level-solver/DiscreteSearch.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace LevelSolver {

namespace {

// Extends each prefix by each choice, grouped by prefix and in the order of the choices: 2
// prefixes and 3 choices give 6 orders. The stable sorts in FindShortest rely on this fixed order
// to settle ties.
std::vector<std::vector<Action>> Children(const std::vector<std::vector<Action>>& prefixes,
                                          const std::vector<Action>& choices) {
    std::vector<std::vector<Action>> out;
    out.reserve(prefixes.size() * choices.size());
    for (auto& p : prefixes)
        for (auto& c : choices) {
            out.push_back(p);
            out.back().push_back(c);
        }
    return out;
}

}  // namespace

// Goes one action deeper per round, so the first accepted win is the shortest among the orders
// kept. The beam may have dropped the start of a shorter one. Lost orders are not extended.
SearchResult FindShortest(const std::vector<Action>& choices, const Evaluator& judge,
                          const SearchSettings& s) {
    SearchResult r;
    if (choices.empty()) return r;
    // One empty order, not an empty list: its children are the single actions of the first round.
    std::vector<std::vector<Action>> frontier{{}};
    for (int depth = 1; depth <= s.maxActions && !frontier.empty(); ++depth) {
        auto kids = Children(frontier, choices);
        auto judged = judge(kids);
        r.judgements += static_cast<int64_t>(kids.size());
        for (auto& j : judged) r.simulated += j.simulated;
        // Alive ones, the most progress first; ties keep the order of the choices (stable), so runs repeat.
        std::vector<size_t> alive, wins;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (judged[i].result == Result::Won)
                wins.push_back(i);
            else if (judged[i].result == Result::Running)
                alive.push_back(i);
        }
        std::stable_sort(wins.begin(), wins.end(),
                         [&](size_t a, size_t b) { return judged[a].progress > judged[b].progress; });
        for (size_t i : wins) {
            // A win turned down here is counted and dropped, not extended; the search goes on from
            // the orders still undecided.
            if (s.accept && !s.accept(kids[i])) {
                ++r.rejected;
                continue;
            }
            r.solved = true;
            r.best = kids[i];
            r.length = depth;
            return r;
        }
        std::stable_sort(alive.begin(), alive.end(),
                         [&](size_t a, size_t b) { return judged[a].progress > judged[b].progress; });
        // Bounds the cost of a round: with a beam of 50 and 10 choices, the next batch has at most
        // 500 orders.
        if (static_cast<int>(alive.size()) > s.beam) alive.resize(static_cast<size_t>(s.beam));
        std::vector<std::vector<Action>> next;
        for (size_t i : alive) next.push_back(kids[i]);
        frontier = std::move(next);
    }
    return r;
}

// Counts winning orders without playing each to the end. With 3 choices and length 3, a win after
// one action stands for 9 orders and one after two for 3, out of 27. On false, share is left
// untouched, but the tries already made stay in the totals.
bool ExactShare(const std::vector<Action>& choices, int length, const Evaluator& judge, int64_t budget,
                double& share, int64_t& judgements, double& simulated) {
    const double n = static_cast<double>(choices.size());
    if (choices.empty() || length <= 0) return false;
    double wins = 0;  // orders of `length` actions, counted through their shortest decided prefix
    std::vector<std::vector<Action>> frontier{{}};
    for (int depth = 1; depth <= length && !frontier.empty(); ++depth) {
        auto kids = Children(frontier, choices);
        // Checked before the batch is played, so the budget is not overrun.
        if (static_cast<int64_t>(kids.size()) > budget) return false;
        budget -= static_cast<int64_t>(kids.size());
        auto judged = judge(kids);
        judgements += static_cast<int64_t>(kids.size());
        std::vector<std::vector<Action>> next;
        for (size_t i = 0; i < kids.size(); ++i) {
            simulated += judged[i].simulated;
            // Once won, whatever follows still wins; once lost, nothing that follows can win.
            if (judged[i].result == Result::Won)
                wins += std::pow(n, length - depth);
            else if (judged[i].result == Result::Running && depth < length)
                next.push_back(std::move(kids[i]));
        }
        frontier = std::move(next);
    }
    share = wins / std::pow(n, length);
    return true;
}

double RandomShare(const ActionPicker& pick, int length, int tries, uint64_t seed, const Evaluator& judge,
                   int64_t& judgements, double& simulated) {
    if (!pick || length <= 0 || tries <= 0) return 0;
    // All orders are drawn from one generator seeded here, so the same seed gives the same sample.
    std::mt19937_64 rng(seed * 7919 + 29);
    std::vector<std::vector<Action>> orders(static_cast<size_t>(tries));
    for (auto& o : orders)
        for (int k = 0; k < length; ++k) o.push_back(pick(rng));
    auto judged = judge(orders);
    judgements += tries;
    int wins = 0;
    for (auto& j : judged) {
        simulated += j.simulated;
        wins += j.result == Result::Won;
    }
    return static_cast<double>(wins) / tries;
}

SearchResult SearchDiscrete(const InputModel& model, const Evaluator& judge, const SearchSettings& s) {
    const auto choices = model.Choices();
    SearchResult r = FindShortest(choices, judge, s);
    if (!r.solved) return r;
    // Actions the model does not count still take up length, so fewest can be smaller: 3 actions
    // of which 2 count give length 3 and fewest 2.
    r.fewest = static_cast<int>(
        std::count_if(r.best.begin(), r.best.end(), [&](const Action& a) { return model.Counts(a); }));
    // ExactShare runs only for models whose share covers every order. When exhausted is false,
    // orderShare has not been measured.
    r.exhausted =
        model.Share() == ShareKind::EveryOrder &&
        ExactShare(choices, r.length, judge, s.exhaustBudget, r.orderShare, r.judgements, r.simulated);
    r.randomShare = RandomShare([&](std::mt19937_64& rng) { return model.RandomAction(rng); }, r.length,
                                s.randomTries, s.seed, judge, r.judgements, r.simulated);
    return r;
}

}  // namespace LevelSolver
