/*
 * Wires the game once before the tests run, then resets the engine as each test ends.
 */
#include <gtest/gtest.h>

#include "app/GameWiring.h"
#include "engine/reset.h"

namespace {
class ResetAfterEachTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { eng::ResetAll(); }
};
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    WireGame();
    // The listener list takes ownership of the object, so nothing here deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    return RUN_ALL_TESTS();
}
