#include "web/core/payer/key_files.hpp"

#include <optional>
#include <stdexcept>

#include "graph_store/group_admin.hpp"
#include "settings/settings.hpp"
#include "support/crypto.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "web/core/files/side_file.hpp"
#include "web/core/graphs/lifespan.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t OWNER_HASH_DIGITS = 8;

ProviderKey read_key_file(const fs::path& file) {
    const auto stored = read_json_file(file);
    if (!stored) return {};
    if (!stored->is_object()) throw std::runtime_error(file.string() + " is not a key file");
    return read_what_fits<ProviderKey>(*stored);
}

std::optional<fs::path> newest_key_file() {
    std::optional<fs::directory_entry> newest;
    for (const auto& entry : entries_of(settings::data_directory())) {
        if (!entry.path().string().ends_with(KEY_FILE_SUFFIX)) continue;
        if (!newest || entry.last_write_time() > newest->last_write_time()) newest = entry;
    }
    return newest;
}

}  // namespace

std::string owner_name(const sessions::SessionIdentity& session) {
    if (session.is_organization() && !session.contributor_tag.empty()) {
        return session.contributor_tag;
    }
    return fs::path(session.active_db).stem().string();
}

std::string device_owner_name() {
    return fs::path(settings::current().kuzu_db_individual).stem().string();
}

bool is_demonstration_owner(std::string_view owner) {
    return owner.starts_with(DEMO_SESSION_PREFIX);
}

fs::path apikey_sidecar_path(std::string_view owner) {
    const auto name = text::or_else(owner, "default");
    auto file_name = graph_store::sanitize_group_name(name);
    // Names that differ only in replaced characters must not share one key, nor pay for another.
    if (file_name != name) {
        file_name += "_" + crypto::sha256_hex(text::trim(name)).substr(0, OWNER_HASH_DIGITS);
    }
    return settings::data_directory() / (file_name + std::string(KEY_FILE_SUFFIX));
}

ProviderKey load_owner_key(std::string_view owner) {
    return read_key_file(apikey_sidecar_path(owner));
}

void save_owner_key(std::string_view owner, const ProviderKey& key) {
    auto stored = json::encode(key);
    stored["saved_at"] = local_timestamp();
    files::write_atomically(apikey_sidecar_path(owner), json::dump(stored)).or_throw();
}

ProviderKey newest_saved_key() {
    const auto key = attempt([] {
        const auto file = newest_key_file();
        return file ? read_key_file(*file) : ProviderKey{};
    });
    return key.value_or({});
}

}  // namespace velmora::web
