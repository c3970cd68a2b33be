/*
 * Turns a JSON proposal into contributors, Leaves and edges. `SeedProposal::read` comes first and
 * touches no graph; a misshapen project is kept as a failure in its own place, while a misshapen
 * stakeholder fails the whole reading. `commit_seed_proposal` then writes everything in one
 * transaction, reports the projects that fail and goes on with the rest. Ids are built from tag
 * and name without a time, so a repeated proposal meets its earlier Leaves again.
 */
#include "web/graph_editing/seed_proposal.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "embedding/embedding.hpp"
#include "engine/foundation/bootstrap.hpp"
#include "graph_store/leaves.hpp"
#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"
#include "http/message.hpp"
#include "physics/ends.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/graphs/graph_edges.hpp"

namespace velmora::web::graph_editing {
namespace {

constexpr std::string_view SEEDER_MARKER = R"({"seeder_scenario": "institutional_seeder"})";
constexpr std::size_t TAG_LENGTH = 20;

// ---- Reading: each reader throws `std::invalid_argument` for what is misshapen ----

std::vector<Json> maps_under(const Json& owner, std::string_view key) {
    const auto list = json::field(owner, key);
    const auto& value = list.value();
    // Absent, an empty text and an empty map all count as no entries. Otherwise one entry that is
    // not a map refuses the whole list.
    if (list.absent() || value == "" || value == Json::object()) return {};
    if (value.is_array() && std::ranges::all_of(list.items(), &Json::is_object))
        return list.items();
    throw std::invalid_argument(fmt::format("'{}' must be a list of objects", key));
}

// The fallback stands in only for what was not given. A number, for instance, throws and is not
// turned into text.
std::string text_under(const Json& owner, std::string_view key, std::string_view fallback) {
    const auto given = json::field(owner, key);
    if (!given.given() || given.text()) return given.text_or(fallback);
    throw std::invalid_argument(fmt::format("'{}' must be a text", key));
}

std::vector<SeedLink> read_links(const Json& project) {
    std::vector<SeedLink> links;
    for (const auto& entry : maps_under(project, "basal_ends")) {
        const auto given = json::field(entry, "weight");
        // Without a weight the link takes the default of a furthering edge, whichever relation it
        // names.
        const auto weight =
            given.absent() ? LEAF_FURTHERS_END.default_weight : json::to_number(given.value());
        if (!weight) throw std::invalid_argument("'weight' must be a finite number");
        const auto rel = json::field(entry, "rel");
        SeedLink link{json::field(entry, "end_id").text_or(),
                      rel.absent() ? "FURTHERS" : rel.text_or(), *weight};
        // A link with an unknown end or another relation is dropped without a word. A bad weight
        // fails the project even on such a link, because it is checked first.
        if (physics::find_end(link.end_id) && text::equals_any(link.rel, {"FURTHERS", "HINDERS"})) {
            links.push_back(std::move(link));
        }
    }
    return links;
}

SeedProject read_project(const Json& entry, std::string_view tag) {
    const auto name = text_under(entry, "name", "Unnamed Project");
    // The tag "city council" becomes "CITY_COUNCIL". Longer tags are cut, so two of them can end
    // up with the same owner part; `commit_project` watches for that.
    const auto owner = text::head(text::replace(text::upper(tag), " ", "_"), TAG_LENGTH);
    return {fmt::format("SEED_{}_{}", owner, id_slug(name)), name,
            text_under(entry, "description", ""), read_links(entry)};
}

// The label is read loosely, apart from the strict reading, so that even a project that cannot be
// read has a name in the error list.
ProposedProject propose_project(const Json& entry, std::string_view tag) {
    return {json::field(entry, "name").plain_or("?"),
            attempt([&] { return read_project(entry, tag); })};
}

Stakeholder read_stakeholder(const Json& entry) {
    // An empty `contributor_tag` counts as missing and gives way to `id`.
    const auto* key = json::field(entry, "contributor_tag").truthy() ? "contributor_tag" : "id";
    auto tag = text_under(entry, key, "UNKNOWN");
    auto name = text_under(entry, "name", tag);
    auto projects = lists::map(maps_under(entry, "projects"),
                               [&](const Json& project) { return propose_project(project, tag); });
    // Moved only now, because the name and the projects are built from the tag.
    return {std::move(tag), std::move(name), std::move(projects)};
}

// ---- Writing ----

/// The commit of one stakeholder's share.
struct Share {
    const Editor& editor;
    const Stakeholder& stakeholder;
    // Must stay below the two references, since members are initialised in order of declaration
    // and this one reads both.
    std::string author = text::or_else(editor.contributor_tag, stakeholder.tag);
};

/// For each id that the proposal has used: the tag and name behind it, in capitals.
using Claims = std::map<std::string, std::pair<std::string, std::string>>;

void write_contributor(const Share& share) {
    const auto& [tag, name, projects] = share.stakeholder;
    graph_store::Properties update;
    // In an organization, a contributor that exists already is renamed only by its own author. A
    // new one gets its name from the other set of properties either way.
    if (!share.editor.is_organization() || tag == share.author) update.set("name", name);
    // Dividing by 1000 makes this a time in seconds, while Leaves keep milliseconds.
    graph_store::upsert_node(share.editor.driver, "Contributor", tag,
                             {{"name", name}, {"created_at", clock::now_ms() / 1000}}, update);
}

/// What a Leaf that exists already is given. Throws when it is someone else's.
graph_store::Properties changes_on_repeat(const Share& share, std::string_view leaf_id) {
    const auto stored = graph_store::find_leaf(share.editor.driver, leaf_id);
    // For a new Leaf both texts are empty, so it passes the owner test, as does a stored Leaf that
    // is attributed to nobody.
    const auto [owner, tasks] = stored ? std::pair(stored->attributed_by, stored->tasks_json)
                                       : std::pair<std::string, std::string>{};
    if (share.editor.is_organization() && !owner.empty() && owner != share.author) {
        throw std::invalid_argument(std::string(NOT_YOUR_COMMITMENT));
    }
    // Name, description, weight and status are not among the changes, so a repeated proposal does
    // not overwrite what people have since edited. Tasks are filled in only where there are none.
    graph_store::Properties changes{{"contributor", share.stakeholder.tag}};
    if (tasks.empty()) changes.set("tasks_json", SEEDER_MARKER);
    return changes;
}

void write_project(const Share& share, const SeedProject& project) {
    const auto& driver = share.editor.driver;
    // Throws when the encoding fails, before anything of this project is written, so the project
    // is reported and left out.
    const auto vector = embedding::encode(project.name + ". " + project.description).value();
    const auto now = clock::now_ms();
    // Read before the transaction: a refusal inside it would undo the whole proposal.
    const auto changes = changes_on_repeat(share, project.id);
    driver.transaction([&] {
        graph_store::upsert_node(driver, "Project", project.id,
                                 {{"name", project.name},
                                  {"desc_text", project.description},
                                  {"category", "institutional"},
                                  {"embedding", graph_store::kuzu_safe_json_dumps(vector)},
                                  {"weight", NEW_LEAF_WEIGHT},
                                  {"contributor", share.stakeholder.tag},
                                  {"attributed_by", share.author},
                                  {"status", graph_store::ProjectStatus::Active},
                                  {"tasks_json", SEEDER_MARKER},
                                  {"created_at", now},
                                  {"patch", false},
                                  {"seen", false},
                                  {"concern", false}},
                                 changes);
        for (const auto& [end_id, rel, weight] : project.links) {
            // `read_links` lets only FURTHERS and HINDERS through, so whatever is not the first is
            // the second.
            write_edges(driver, rel == "FURTHERS" ? LEAF_FURTHERS_END : LEAF_HINDERS_END,
                        project.id, {{end_id, weight}}, now);
        }
    });
}

// The same tag and name may come twice, in any case of letters, and then meet the same Leaf. Two
// tags that differ only after their 20th character, each with a project "Library", share an id but
// not a claim, and the second is refused.
void commit_project(const Share& share, const SeedProject& project, Claims& claims) {
    const std::pair claim(text::upper(share.stakeholder.tag), text::upper(project.name));
    if (claims.contains(project.id) && claims.at(project.id) != claim) {
        throw std::invalid_argument(
            fmt::format("another project of this proposal has the id {}", project.id));
    }
    write_project(share, project);
    // Claimed only once written, so a project that failed does not bar a later one from the id.
    claims.emplace(project.id, claim);
}

}  // namespace

Result<SeedProposal> SeedProposal::read(const Json& proposal) {
    if (!proposal.is_object()) return Failure{"A proposal must be a map."};
    return attempt([&] {
        return SeedProposal{lists::map(maps_under(proposal, "stakeholders"), read_stakeholder)};
    });
}

SeedOutcome commit_seed_proposal(const Editor& editor, const SeedProposal& proposal) {
    SeedOutcome outcome;
    Claims claims;
    // A proposal cut short by a crash leaves nothing of itself.
    editor.driver.transaction([&] {
        for (const auto& stakeholder : proposal.stakeholders) {
            const Share share{editor, stakeholder};
            // Stands outside `attempt`: a failure here ends the commit and undoes the whole
            // proposal. The contributor is written even if none of its projects succeeds.
            write_contributor(share);
            for (const auto& [label, project] : stakeholder.projects) {
                // A project that could not be read fails here, with why.
                const auto committed =
                    attempt([&] { commit_project(share, project.value(), claims); });
                if (committed) {
                    // Counts projects only, including those whose Leaf existed before.
                    ++outcome.nodes_written;
                    continue;
                }
                const auto& reason = committed.error().message;
                outcome.errors.push_back(label + ": " + reason);
                console::line("[SEED COMMIT ERROR]: {}", reason);
            }
        }
    });
    // Done once for the whole proposal, after its transaction, and also when no project was
    // written.
    engine::recalculate_holarchic_geometry(editor.driver);
    return outcome;
}

}  // namespace velmora::web::graph_editing
