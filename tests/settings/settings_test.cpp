/*
 * Checks how settings are parsed from TOML text and loaded from the settings file. Parsing fills
 * in defaults, some derived from other keys; loading also sees to the data directory's permissions
 * and reports errors on the console. Those errors must name the place without repeating a value,
 * since a value may be a key.
 */
#include "settings/settings.hpp"

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "support/files.hpp"
#include "support/regex.hpp"

namespace velmora::settings {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(Settings, SomeDefaultsFollowOtherKeys) {
    const auto derived = *parse("INDIVIDUAL_NAME = 'Zoë'\nBACKEND = 'claude'");
    EXPECT_EQ(derived.kuzu_db_individual, "~/.zeq-kg/Zoë.db");
    EXPECT_EQ(derived.deployer_provider, "claude");

    // A stated value wins over a derived one wherever it stands: the provider is given before
    // BACKEND here and is still kept.
    const auto stated = *parse("INDIVIDUAL_NAME = 'Zoë'\nKUZU_DB_INDIVIDUAL = '/z.db'\n"
                               "DEPLOYER_PROVIDER = 'openai'\nBACKEND = 'claude'");
    EXPECT_EQ(stated.kuzu_db_individual, "/z.db");
    EXPECT_EQ(stated.deployer_provider, "openai");
}

TEST(Settings, TheExampleShowsTheRealDefaults) {
    const auto example =
        kit::read_file(files::resource_directory() / "velmora_settings.example.toml");
    // Uncomments the example by dropping a # at the start of a line when a capital letter follows.
    // The lookahead leaves that letter in place, and ordinary comments stay comments.
    const auto shown = json::encode(*parse(Regex("(?m)^#(?=[A-Z])").replace(example, "")));
    const auto defaults = json::encode(Settings{});
    for (const auto& [key, value] : defaults.items()) {
        // A default of null is skipped, so the example is free to show any value for such a key;
        // every other default has to match exactly.
        EXPECT_TRUE(value.is_null() || shown[key] == value) << key;
    }
}

TEST(Settings, AFirstStartMakesAPrivateDataDirectory) {
    // This remove() deletes a folder only when it is empty, and it leaves load() to create the
    // directory again.
    std::filesystem::remove(data_directory());
    ASSERT_TRUE(load());
    EXPECT_EQ(std::filesystem::status(data_directory()).permissions(),
              std::filesystem::perms::owner_all);
}

TEST(Settings, ADataDirectoryThatOthersCanReadIsMadePrivate) {
    std::filesystem::create_directories(data_directory());
    std::filesystem::permissions(data_directory(), std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    const kit::ConsoleCapture console;
    ASSERT_TRUE(load());
    // The second load finds the directory already private and must stay quiet: the exact
    // comparison below allows the message once.
    ASSERT_TRUE(load());
    EXPECT_EQ(std::filesystem::status(data_directory()).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(console.text(), "[SETTINGS]: Other users could read " + data_directory().string() +
                                  "; it is now yours alone (mode 0700).\n");
}

TEST(Settings, AnErrorNamesTheKeyOrLineButNoValue) {
    for (const auto& [content, named] : {std::pair{"OPERATOR_MODE = 'secret'", "OPERATOR_MODE"},
                                         {"E1_MAX_EXCHANGES = 1.5", "E1_MAX_EXCHANGES"},
                                         {"\nCLAUDE_API = secret", "line 2"}}) {
        kit::write_file(settings_file(), content);
        const kit::ConsoleCapture console;
        EXPECT_FALSE(load());
        EXPECT_THAT(console.text(), AllOf(HasSubstr("[CRITICAL] Configuration Error: "),
                                          HasSubstr(named), Not(HasSubstr("secret"))));
    }
}

}  // namespace
}  // namespace velmora::settings
