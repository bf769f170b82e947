// Every name that data uses names one type: a second claim stops the program before any data is read.
#include <gtest/gtest.h>

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace {

// First and Second are alike except for their type, so a clash between them can come only from the
// name. Record is no component and stands for the other kinds of named type.
struct First : engine::Component {};
struct Second : engine::Component {};
struct Record {
    int value = 0;
};

using TypeNamesDeathTest = ::testing::Test;

// EXPECT_DEATH runs its block in a child process, so these registrations do not last and the tests
// below can use First and Second again. The expected text is a pattern: ".*First" allows for
// whatever the type name has in front.
TEST_F(TypeNamesDeathTest, TwoTypesUnderOneNameAbortWithBothNamed) {
    EXPECT_DEATH(
        {
            engine::RegisterComponentType<First>("Test.Twice", [](engine::TypeBuilder<First>&) {});
            engine::RegisterComponentType<Second>("Test.Twice", [](engine::TypeBuilder<Second>&) {});
        },
        "registers \"Test.Twice\", a name .*First already holds; give each type its own namespaced name");
}

TEST_F(TypeNamesDeathTest, OneTypeUnderTwoNamesAborts) {
    EXPECT_DEATH(
        {
            engine::RegisterComponentType<First>("Test.One", [](engine::TypeBuilder<First>&) {});
            engine::RegisterComponentType<First>("Test.Other", [](engine::TypeBuilder<First>&) {});
        },
        "registers \"Test.Other\", but it is already registered as \"Test.One\"");
}

// For a component even an identical repeat aborts, unlike the repeated claim of a record further
// down.
TEST_F(TypeNamesDeathTest, AComponentDeclaredTwiceAborts) {
    EXPECT_DEATH(
        {
            engine::RegisterComponentType<Second>("Test.Again", [](engine::TypeBuilder<Second>&) {});
            engine::RegisterComponentType<Second>("Test.Again", [](engine::TypeBuilder<Second>&) {});
        },
        "the component type \"Test.Again\" is declared twice");
}

// Only one claim is made here, so the abort relies on "Test.Probe" being taken before the test
// starts.
TEST_F(TypeNamesDeathTest, RecordsEnumerationsAndComponentsShareOneNameSpace) {
    EXPECT_DEATH(engine::ClaimTypeName("Test.Probe", typeid(Record), "record"),
                 "the record .*Record registers \"Test.Probe\"");
}

TEST(TypeNames, TheSameDeclarationSeenTwiceIsFine) {
    // A header's ZP_RECORD claims its name from every file that includes it.
    EXPECT_TRUE(engine::ClaimTypeName("Test.SeenTwice", typeid(Record), "record"));
    EXPECT_TRUE(engine::ClaimTypeName("Test.SeenTwice", typeid(Record), "record"));
    EXPECT_EQ(engine::TypeOfName("Test.SeenTwice"), std::type_index(typeid(Record)));
    // An unknown name is no error: the lookup answers with the type of void.
    EXPECT_EQ(engine::TypeOfName("Test.Unclaimed"), std::type_index(typeid(void)));
}

}  // namespace
