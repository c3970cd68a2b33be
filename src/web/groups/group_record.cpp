/*
 * Turns a path's group name into a checked name and file path, then loads, authorises against and
 * saves the admin record under that name.
 */
#include "web/groups/group_record.hpp"

#include "http/message.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"
#include "web/core/files/graph_name.hpp"
#include "web/core/graphs/drivers.hpp"

namespace velmora::web::groups {

// Members initialise in declaration order, so `database` is built from the already normalised
// `name`: "abc" gives "abc.db".
GroupName::GroupName(std::string_view from_path)
    : name(graph_store::normalize_group_name(from_path)),
      database(settings::data_directory() / (name + ".db")) {
    require_short_name("group_name", name);
}

std::string member_tag(std::string_view field, std::string_view tag, std::string_view when_empty) {
    // Called only for its refusal: the graph name is dropped, and the caller gets the trimmed tag.
    std::ignore = graph_name_of(
        tag, {.field = field, .when_empty = when_empty, .beside_system_files = false});
    return text::trim(tag);
}

graph_store::GroupAdmin GroupName::load() const {
    return graph_store::load_group_admin(name).value();
}

graph_store::LiveGroup administered_group(const GroupName& group, std::string_view admin_key) {
    auto admin = group.load();
    auto* live = std::get_if<graph_store::LiveGroup>(&admin);
    if (!live) throw http::HttpError(404, NO_ADMIN_RECORD);
    if (!live->accepts_admin_key(admin_key)) throw http::HttpError(403, "Incorrect admin key");
    // `live` points into the local `admin`, so the record is moved out before that ends.
    return std::move(*live);
}

void save(const GroupName& group, const graph_store::LiveGroup& record) {
    graph_store::save_group_admin(group.name, record).or_throw();
}

}  // namespace velmora::web::groups
