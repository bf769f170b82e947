// Enumerations and plain records declared once and read from scene data and on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tests/support/EngineFixture.h"

namespace PlainDataTest {

// The numbers do not start at zero: the default state IDLE is -2, while 0 means WIN. A reader that
// fell back to zero would therefore show up as a wrong state.
enum class State : int32_t { IDLE = -2, RUNNING = -1, WIN = 0, LOSE = 1 };

// The initialisers matter: a key missing from the data leaves its member at the value given here.
struct TurningInfo {
    float angle = 0;
    float waitTime = 1;
    float rotateTime = 0.5f;
};

struct BoardInfo {
    int row = 0;
    int col = 0;
    std::vector<int> cells;
    std::vector<TurningInfo> turns;  // a record inside a record
};

// Every field text, like a build's settings file.
struct BuildInfo {
    std::string apiURL;
    std::string buildNumber;
    State state = State::IDLE;
};

// Has one field of each kind under test: an enumeration, a list of records, a record holding
// further records, and a reference that is resolved after reading.
struct Turner : engine::Component {
    State state = State::IDLE;
    std::vector<TurningInfo> turns;
    BoardInfo board;
    engine::Ref<engine::Entity> partner;
};

}  // namespace PlainDataTest

// The order of these lines is the order in which the names are listed in the error for an unknown
// name.
ZP_ENUM(PlainDataTest::State, "Test.State") {
    e.Value("IDLE", PlainDataTest::State::IDLE);
    e.Value("RUNNING", PlainDataTest::State::RUNNING);
    e.Value("WIN", PlainDataTest::State::WIN);
    e.Value("LOSE", PlainDataTest::State::LOSE);
}

ZP_RECORD(PlainDataTest::TurningInfo, "Test.TurningInfo") {
    type.Field("angle", &PlainDataTest::TurningInfo::angle);
    type.Field("waitTime", &PlainDataTest::TurningInfo::waitTime);
    type.Field("rotateTime", &PlainDataTest::TurningInfo::rotateTime);
}

// The cells and turns fields are vectors, one of plain numbers and one of records, so errors
// inside them have to carry an index.
ZP_RECORD(PlainDataTest::BoardInfo, "Test.BoardInfo") {
    type.Field("row", &PlainDataTest::BoardInfo::row);
    type.Field("col", &PlainDataTest::BoardInfo::col);
    type.Field("cells", &PlainDataTest::BoardInfo::cells);
    type.Field("turns", &PlainDataTest::BoardInfo::turns);
}

ZP_RECORD(PlainDataTest::BuildInfo, "Test.BuildInfo") {
    type.Field("apiURL", &PlainDataTest::BuildInfo::apiURL);
    type.Field("buildNumber", &PlainDataTest::BuildInfo::buildNumber);
    type.Field("state", &PlainDataTest::BuildInfo::state);
}

using namespace engine;
using namespace PlainDataTest;

// Declares records and enumerations as fields the same way as plain numbers, so one description
// serves reading, writing and copying.
ZP_COMPONENT(PlainDataTest::Turner, "Test.Turner") {
    type.Field("state", &Turner::state);
    type.Field("turns", &Turner::turns);
    type.Field("board", &Turner::board);
    type.Field("partner", &Turner::partner);
}

namespace {

class PlainData : public EngineTest {
protected:
    // Loads one Turner on an entity named "Spinner" with the given members; returns it.
    Turner* Load(const std::string& members) {
        // The members are pasted in as raw JSON after the type, with a comma only when there are
        // some. For example, "state": 1 gives {"type": "Test.Turner", "state": 1}.
        std::string json =
            R"({"entities": [{"name": "Spinner", "id": 1, "components": [{"type": "Test.Turner")" +
            std::string(members.empty() ? "" : ", ") + members + "}]}]}";
        Scene* scene = World::Get().scenes().LoadSceneFromText("Data", json);
        return scene ? scene->GetRootEntities()[0]->GetComponent<Turner>() : nullptr;
    }
    // Writes a single field through its registered description. The field name must be one
    // declared above, since the result of FindField is used without a null check.
    nlohmann::json Written(const Component& c, const std::string& field) {
        nlohmann::json j;
        c.GetTypeInfo()->FindField(field)->write(c, j);
        return j;
    }
};

TEST_F(PlainData, EnumerationsReadByNameOrDeclaredNumberAndAreWrittenByName) {
    struct Case {
        const char* value;
        State expected;
        const char* error;  // a fragment of the error line, or null
    };
    // A value may be a declared name or a declared number. An unknown name, an undeclared number
    // and a value of another kind each leave the state at its default, IDLE.
    const Case cases[] = {
        {R"("RUNNING")", State::RUNNING, nullptr},
        {"1", State::LOSE, nullptr},
        {"-2", State::IDLE, nullptr},
        {R"("JUMPING")", State::IDLE,
         R"(Spinner/Test.Turner.state: unknown Test.State "JUMPING" (one of IDLE, RUNNING, WIN, LOSE))"},
        {"7", State::IDLE, "Spinner/Test.Turner.state: 7 is no Test.State"},
        {"true", State::IDLE, "Spinner/Test.Turner.state: expected a Test.State name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LogCapture log;
        Turner* t = Load(std::string(R"("state": )") + c.value);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->state, c.expected);
        // Exactly one error per bad value, and none for a good one, so a fault reported twice
        // fails as well.
        EXPECT_EQ(log.Count(LogLevel::Error), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error)) << log.Lines().front().text;
        }
        // Drops the loaded scene so the next case starts in a new world; t must not be used after
        // this.
        World::Reset();
    }
    Turner* t = Load(R"("state": "WIN")");
    EXPECT_EQ(Written(*t, "state"), "WIN");
    EXPECT_EQ(EnumName(State::LOSE), "LOSE");
    // A number without a declared name is given as its digits, so EnumName has an answer for
    // undeclared values too.
    EXPECT_EQ(EnumName(static_cast<State>(9)), "9");
}

TEST_F(PlainData, RecordsFillVectorsAndNestedRecordsKeepingDefaultsForMissingKeys) {
    LogCapture log;
    // The two turns leave out different keys, so each shows another default: the first lacks
    // rotateTime and keeps 0.5, the second lacks waitTime and keeps 1.
    Turner* t = Load(R"("turns": [{"angle": 90, "waitTime": 2}, {"angle": -90.5, "rotateTime": 0.1}],
                        "board": {"row": 2, "col": 2, "cells": [1, 0, 2, 2], "turns": [{"angle": 45}]})");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Stops the test if the size is wrong, since the lines below index into the vector.
    ASSERT_EQ(t->turns.size(), 2u);
    EXPECT_EQ(t->turns[0].angle, 90);
    EXPECT_EQ(t->turns[0].waitTime, 2);
    EXPECT_EQ(t->turns[0].rotateTime, 0.5f);  // the record's default
    EXPECT_EQ(t->turns[1].angle, -90.5f);
    EXPECT_EQ(t->turns[1].waitTime, 1);
    EXPECT_EQ(t->board.cells, (std::vector<int>{1, 0, 2, 2}));
    ASSERT_EQ(t->board.turns.size(), 1u);
    EXPECT_EQ(t->board.turns[0].angle, 45);

    // Written back as the data was given (0.1 stays 0.1), and a copy of the entity has the same values.
    EXPECT_EQ(Written(*t, "turns"),
              nlohmann::json::parse(R"([{"angle": 90.0, "waitTime": 2.0, "rotateTime": 0.5},
                                                   {"angle": -90.5, "waitTime": 1.0, "rotateTime": 0.1}])"));
    Turner* copy = Entity::Instantiate(t->entity())->GetComponent<Turner>();
    // The records have no equality operator, so the two boards are compared in their written form,
    // which covers the nested turns as well.
    EXPECT_EQ(Written(*copy, "board"), Written(*t, "board"));
}

TEST_F(PlainData, RecordErrorsAndWarningsNameTheirPath) {
    LogCapture log;
    Turner* t =
        Load(R"("turns": [{"angle": 1}, {"angle": "fast", "spin": 3}], "board": {"cells": [1, "x"]})");
    ASSERT_NE(t, nullptr);
    // Paths read as entity, component type, then field, with an index for list elements and a dot
    // for a member of a record.
    EXPECT_TRUE(log.Contains("Spinner/Test.Turner.turns[1].angle: expected a number"));
    EXPECT_TRUE(log.Contains("Spinner/Test.Turner.board.cells[1]: expected a number"));
    EXPECT_TRUE(log.Contains("Spinner/Test.Turner.turns[1].spin: Test.TurningInfo has no field spin"));
    // The two errors are the text "fast" and the cell "x"; the unknown key spin accounts for the
    // one warning.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);  // an unknown key is passed over, not an error
    // The element with the bad angle is kept in the list, and the angle stays at the record's
    // default.
    EXPECT_EQ(t->turns[1].angle, 0);

    // The log and the world are both emptied, so the messages checked next can come only from the
    // second load.
    log.Clear();
    World::Reset();
    // Here the containers themselves have the wrong shape: an object where a list is wanted, and a
    // list where a record is wanted.
    Load(R"("turns": {"angle": 1}, "board": [1])");
    EXPECT_TRUE(log.Contains("Spinner/Test.Turner.turns: expected an array"));
    EXPECT_TRUE(log.Contains("Spinner/Test.Turner.board: expected an object for Test.BoardInfo"));
}

TEST_F(PlainData, AReferenceThatFailsLaterStillNamesItsField) {
    LogCapture log;
    // No object in the data has the id 99. That is known only once the ids have been read, so the
    // field's path has to be remembered until then.
    Load(R"("partner": {"ref": 99})");
    EXPECT_TRUE(log.Contains("Spinner/Test.Turner.partner: reference 99 names nothing"));
}

TEST_F(PlainData, ARecordReadsAndWritesOnItsOwn) {
    LogCapture log;
    BuildInfo info;
    // The return value counts errors. The unknown key extra is just a warning and the key "//
    // note" is no error either, so the result is 0.
    EXPECT_EQ(ReadRecordText(R"({"apiURL": "aHR0cA==", "buildNumber": "42", "state": "WIN", "// note": 1,
                                 "extra": true})",
                             info, "GameInfo.json"),
              0);
    EXPECT_EQ(info.apiURL, "aHR0cA==");
    EXPECT_EQ(info.buildNumber, "42");
    EXPECT_EQ(info.state, State::WIN);
    // A record read on its own has no entity or component to name, so the source name given by the
    // caller opens the message and the path starts with a dot.
    EXPECT_TRUE(log.Contains("GameInfo.json: .extra: Test.BuildInfo has no field extra"));

    BuildInfo again;
    // A round trip through the written form. What comes out holds the three declared fields and
    // none of the extra keys of the original text.
    EXPECT_EQ(ReadRecord(WriteRecord(info), again, "copy"), 0);
    EXPECT_EQ(WriteRecord(again), nlohmann::json::parse(R"({"apiURL": "aHR0cA==", "buildNumber": "42",
                                                            "state": "WIN"})"));

    struct Case {
        const char* text;
        const char* error;
    };
    // The cases fail at different depths: a value of the wrong kind, an unknown enumeration name,
    // a top level that is no object, and text that does not parse. Each counts as one error.
    const Case broken[] = {
        {R"({"buildNumber": 42})", "GameInfo.json: .buildNumber: expected a text"},
        {R"({"state": "DRAW"})", "GameInfo.json: .state: unknown Test.State \"DRAW\""},
        {"[1, 2]", "GameInfo.json: expected an object for Test.BuildInfo"},
        {"{not json", "GameInfo.json: not JSON"},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.text);
        log.Clear();
        BuildInfo kept;
        // Set to something other than the default, so the check below can tell a field left alone
        // from one that was reset.
        kept.buildNumber = "7";
        EXPECT_EQ(ReadRecordText(c.text, kept, "GameInfo.json"), 1);
        EXPECT_TRUE(log.Contains(c.error));
        EXPECT_EQ(kept.buildNumber, "7");  // a bad value leaves the field as it was
    }
}

}  // namespace
