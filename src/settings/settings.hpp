#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/record.hpp"
#include "support/result.hpp"

namespace velmora::settings {

/// What an installation may change. Each field's key in the settings file is its name in upper
/// case; resources/velmora_settings.example.toml explains them.
struct Settings {
    bool single_user_mode = true;
    std::string individual_name = "User";
    /// The database paths are kept as written, with their "~".
    std::string kuzu_db_individual = "~/.zeq-kg/User.db";
    std::string kuzu_db_org = "~/.zeq-kg/shared.db";
    std::string kuzu_db_test = "~/.zeq-kg/sandbox.db";
    int e1_max_exchanges = 14;
    std::string velmora_mode = "individual";
    bool velmora_debug = false;
    bool operator_mode = false;
    /// Taken from the older key BACKEND when the file has only that.
    std::string deployer_provider = "vertex";
    std::string vertex_project = "zeq-kg";
    std::string vertex_location = "us-central1";
    bool physics_echo = true;
    /// Where the terminal sends someone who wants a text written for them.
    std::string writing_assistant_url = "https://gemini.google.com";

    std::optional<std::string> gemini_api_key;
    std::optional<std::string> openai_api_key;
    std::optional<std::string> openai_api;
    std::optional<std::string> open_ai_api;
    std::optional<std::string> openai_model;
    std::optional<std::string> deepseek_api_key;
    std::optional<std::string> deepseek_api;
    std::optional<std::string> deepseek_model;
    std::optional<std::string> claude_api;
    std::optional<std::string> claude_model;
    std::optional<std::string> tavily_api_key;

    /// A further origin that the web service accepts as its own, such as a proxy's.
    std::optional<std::string> service_origin;
    /// The hex SHA-256 of the key that the deployment's administrator sends. Without it nobody is
    /// the administrator.
    std::optional<std::string> admin_key_sha256;
};
VELMORA_RECORD(Settings, single_user_mode, individual_name, kuzu_db_individual, kuzu_db_org,
               kuzu_db_test, e1_max_exchanges, velmora_mode, velmora_debug, operator_mode,
               deployer_provider, vertex_project, vertex_location, physics_echo,
               writing_assistant_url, gemini_api_key, openai_api_key, openai_api, open_ai_api,
               openai_model, deepseek_api_key, deepseek_api, deepseek_model, claude_api,
               claude_model, tavily_api_key, service_origin, admin_key_sha256)

/// ~/.zeq-kg, where everything that Velmora keeps lies.
std::filesystem::path data_directory();

/// The file that `VELMORA_SETTINGS` names, else velmora_settings.toml in the data directory.
std::filesystem::path settings_file();

/// A missing key means its default. A failure names the key or the line, and never quotes a value,
/// which may be a secret.
Result<Settings> parse(std::string_view toml);

/// Creates the data directory, or takes from other users any right to it, and makes the settings
/// file, if there is one, the current settings.
/// When that fails it prints the configuration error, and the program should end with status 1.
[[nodiscard]] bool load();

/// The defaults until `load` or `install` is called.
const Settings& current();

/// Only before other threads start: `current` is read without a lock.
void install(Settings settings);

}  // namespace velmora::settings
