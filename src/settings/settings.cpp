/*
 * Turns the TOML settings file into the process's one Settings object. load() prepares the data
 * directory, reads the file, parses it and installs the result; a failure at any of the steps that
 * return one leaves the installed settings as they were. Parsing starts from the defaults and lets
 * Reader overwrite the fields whose keys are present, so an empty text gives the defaults.
 * Problems with the directory's permissions are only printed.
 */
#include "settings/settings.hpp"

#include <limits>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "support/console.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace velmora::settings {
namespace {

Settings installed;

/// Copies the keys that a table has into their fields, and keeps the first complaint.
class Reader {
public:
    // Keeps a reference, so the table must outlive the reader.
    explicit Reader(const toml::table& table) : table_(table) {}

    void read(std::string_view key, bool& field) { read_as<bool>(key, field, "true or false"); }

    // The number starts as the field's own value, so a missing or mistyped key passes the range
    // check and changes nothing. 3000000000 is a valid TOML integer but does not fit a 32-bit int,
    // and is refused rather than cut short.
    void read(std::string_view key, int& field) {
        std::int64_t number = field;
        read_as<std::int64_t>(key, number, "a whole number");
        if (!std::in_range<int>(number)) return complain(key, "a smaller number");
        field = static_cast<int>(number);
    }

    // Serves both plain and optional strings. An optional stays empty while its key is missing,
    // but a key with an empty text fills it.
    template <class Text>
    void read(std::string_view key, Text& field) {
        read_as<std::string>(key, field, "a text in quotation marks");
    }

    const std::optional<Failure>& failure() const { return failure_; }

private:
    template <class Stored, class Field>
    void read_as(std::string_view key, Field& field, std::string_view expected) {
        if (!table_.contains(key)) return;
        // Exact means no conversion: 1 is not taken for true, nor 14.0 for a whole number.
        const auto value = table_[key].value_exact<Stored>();
        if (!value) return complain(key, expected);
        field = *value;
    }

    void complain(std::string_view key, std::string_view expected) {
        if (!failure_) failure_ = Failure{fmt::format("{} must be {}", key, expected)};
    }

    const toml::table& table_;
    std::optional<Failure> failure_;
};

Result<Settings> from_table(const toml::table& table) {
    Settings settings;
    Reader reader(table);
    // These two only set defaults for other keys.
    if (!table.contains("DEPLOYER_PROVIDER")) reader.read("BACKEND", settings.deployer_provider);
    reader.read("INDIVIDUAL_NAME", settings.individual_name);
    // INDIVIDUAL_NAME = "Ana" makes the default ~/.zeq-kg/Ana.db. It must be set before the loop
    // below, where a KUZU_DB_INDIVIDUAL key replaces it.
    settings.kuzu_db_individual = "~/.zeq-kg/" + settings.individual_name + ".db";

    for_each_field(settings,
                   [&](auto name, auto& field) { reader.read(text::upper(name), field); });
    // Reading goes on after a complaint, so the failure is looked at once, here, before any
    // settings are returned.
    if (reader.failure()) return *reader.failure();
    return settings;
}

/// A folder made by hand under a permissive umask would show the person's graph to other users.
void keep_data_directory_private() {
    const auto folder = data_directory();
    // The result has three outcomes: a failure, true when the rights had to be changed, and false
    // when there is nothing to report.
    const auto closed = files::make_private(folder);
    if (!closed) {
        console::line("[SETTINGS]: Other users may read {}: {}", folder.string(),
                      closed.error().message);
    } else if (*closed) {
        console::line("[SETTINGS]: Other users could read {}; it is now yours alone (mode 0700).",
                      folder.string());
    }
}

/// What a crash cut short is of no use to anyone; each program clears it away as it starts.
void remove_crash_leftovers() {
    const auto folder = data_directory();
    if (const auto removed = files::remove_abandoned_drafts(folder); removed > 0) {
        console::line("[SETTINGS]: Removed {} unfinished file(s) that a crash left in {}.", removed,
                      folder.string());
    }
}

Result<Settings> read_settings() {
    // Comes first, since the two steps after it work on this folder. It is needed even when
    // VELMORA_SETTINGS names a file elsewhere.
    if (auto made = files::create_private_directories(data_directory()); !made) return made.error();
    keep_data_directory_private();
    remove_crash_leftovers();
    const auto content = files::read(settings_file());
    if (!content) return content.error();
    // Without a settings file the content is empty, and parsing an empty text yields the defaults.
    auto settings = parse(content->value_or(""));
    if (!settings) return Failure{settings_file().string() + ": " + settings.error().message};
    return settings;
}

}  // namespace

std::filesystem::path data_directory() {
    return environment::home() / ".zeq-kg";
}

std::filesystem::path settings_file() {
    if (const auto named = environment::get("VELMORA_SETTINGS")) return files::expand_home(*named);
    return data_directory() / "velmora_settings.toml";
}

Result<Settings> parse(std::string_view toml) {
    try {
        return from_table(toml::parse(toml));
    } catch (const toml::parse_error& error) {
        // Passes on the line number alone and drops the library's own description.
        return Failure{fmt::format("line {} is not valid TOML", error.source().begin.line)};
    }
}

bool load() {
    auto settings = read_settings();
    if (!settings) {
        console::line("\n[CRITICAL] Configuration Error: {}", settings.error().message);
        console::line("Check your velmora_settings file.");
        return false;
    }
    install(*std::move(settings));
    return true;
}

// The reference is to the one installed object, so a later install() changes what its holder sees.
const Settings& current() {
    return installed;
}

void install(Settings settings) {
    installed = std::move(settings);
}

}  // namespace velmora::settings
