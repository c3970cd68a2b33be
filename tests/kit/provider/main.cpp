// Plays the model providers on loopback from a script file; see CONTRIBUTING.md.
#include <CLI/CLI.hpp>

#include "kit/provider/provider_server.hpp"

namespace velmora::kit {
namespace {

// Loads the rules before it prints, so a script that cannot be read or parsed ends in an error and
// no exports. The output is shell text that can be evaluated as it stands.
void play(const std::string& script, int port, std::string_view more_settings) {
    http::shut_down_on_signals();
    ProviderServer server(port);
    server.load(json::parse(read_file(script)).value());
    for (const auto& [name, value] : server.environment(more_settings)) {
        console::line("export {}={}", name, value.value());
    }
    // The leading `#` makes this line a comment to the shell that evaluates the exports.
    console::line("# Listening at {}", server.url());
    http::wait_for_shutdown();
}

}  // namespace
}  // namespace velmora::kit

int main(int argc, char** argv) {
    using namespace velmora;

    std::string script;
    int port = 0;
    std::string more_settings;
    CLI::App flags("Plays the model providers on loopback.");
    flags.add_option("script", script, "A JSON list of rules")
        ->required()
        ->check(CLI::ExistingFile);
    flags.add_option("--port", port, "Any free one by default");
    flags.add_option("--settings", more_settings, "Further lines for the settings file");
    CLI11_PARSE(flags, argc, argv);

    // Turns an exception from reading, parsing or serving into a logged message and exit status 1.
    const auto played = attempt([&] { kit::play(script, port, more_settings); });
    if (!played) console::log_error(played.error().message);
    return played ? 0 : 1;
}
