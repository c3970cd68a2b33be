/*
 * Runs each test with a home folder, a copy of the resources and a console capture of its own,
 * which a listener sets up before the test and takes down after it.
 */
#include <iostream>

#include <gmock/gmock.h>

#include "kit/isolation.hpp"
#include "kit/sandbox.hpp"
#include "support/files.hpp"

namespace velmora::kit {
namespace {

namespace fs = std::filesystem;

struct Sandbox {
    explicit Sandbox(const fs::path& installed_resources) {
        // The members are made before this body runs, so both variables already point at the
        // temporary folders.
        files::create_private_directories(settings::data_directory()).or_throw();
        fs::copy(installed_resources, resources.path(), fs::copy_options::recursive);
        settings::install({});
    }

    TemporaryFolder home;
    TemporaryFolder resources;
    ScopedVariable home_variable{"HOME", home.path()};
    ScopedVariable resources_variable{"VELMORA_RESOURCES", resources.path()};
    ConsoleCapture console;
};

class SandboxPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { sandbox_.emplace(resources_); }

    void OnTestEnd(const testing::TestInfo& test) override {
        if (test.result()->Failed()) std::cout << "Console:\n" << sandbox_->console.text() << '\n';
        sandbox_.reset();
    }

    // Read while the listener is made, before a sandbox points VELMORA_RESOURCES at a copy.
    fs::path resources_ = files::resource_directory();
    std::optional<Sandbox> sandbox_;
};

}  // namespace
}  // namespace velmora::kit

int main(int argc, char** argv) {
    using namespace velmora::kit;

    testing::InitGoogleMock(&argc, argv);
    forget_developers_environment();
    // For whatever runs between tests.
    const TemporaryFolder home;
    const ScopedVariable home_variable("HOME", home.path());

    // GoogleTest takes ownership of the listener and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new SandboxPerTest);
    return RUN_ALL_TESTS();
}
