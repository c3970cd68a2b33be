#include "engine/foundation/initialize.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/sandbox.hpp"

namespace velmora::engine {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(Initialize, StopsAtAConfigurationErrorBeforeTheModelIsLoaded) {
    const kit::ConsoleCapture console;
    kit::write_file(settings::settings_file(), "PHYSICS_ECHO = ");
    EXPECT_FALSE(initialize());
    EXPECT_THAT(console.text(), HasSubstr("[CRITICAL] Configuration Error: "));
    EXPECT_THAT(console.text(), Not(HasSubstr("Loading Embedding Engine")));

    kit::write_file(settings::settings_file(), "PHYSICS_ECHO = false");
    EXPECT_TRUE(initialize());
    EXPECT_FALSE(settings::current().physics_echo);
    EXPECT_THAT(console.text(), HasSubstr("Loading Embedding Engine (384-dim)...\n"));
}

}  // namespace
}  // namespace velmora::engine
