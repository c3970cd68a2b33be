#include <unistd.h>

#include <ctime>
#include <iostream>

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace velmora::kit {
namespace {

namespace fs = std::filesystem;

/// A developer's own keys, addresses and settings must never reach a test.
void forget_developers_environment() {
    std::vector<std::string> names;
    for (auto** entry = environ; *entry; ++entry) names.push_back(text::before(*entry, "="));
    for (const auto& name : names) {
        const bool ours = text::starts_with_any(
            name, {"VELMORA_", "GEMINI_", "GOOGLE_", "OPENAI_", "OPEN_AI_", "DEEPSEEK_", "CLAUDE_",
                   "ANTHROPIC_", "TAVILY_", "CLOUDSDK_"});
        if (ours || text::lower(name).ends_with("_proxy")) environment::set(name, std::nullopt);
    }
    environment::set("TZ", "UTC");
    ::tzset();
}

struct Sandbox {
    explicit Sandbox(const fs::path& installed_resources) {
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

    testing::UnitTest::GetInstance()->listeners().Append(new SandboxPerTest);
    return RUN_ALL_TESTS();
}
