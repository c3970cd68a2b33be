/*
 * Asks the opening questions and turns the answers into a `Launch`, which names the track and the
 * graph to open. The mode picks one of three paths, and each falls back to a default when an
 * answer picks nothing. Personas and contributors share one menu routine, and a graph that cannot
 * be read for names counts as one without any.
 */
#include "engine/cli/launch_menu.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/cli/speech.hpp"
#include "graph_store/leaves.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "support/numbered.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Stands for the configured organisation graph; any other graph goes by its file name without the
// extension.
constexpr const char* SHARED_ORG = "zeq-org";

// The texts in which the two name menus differ; `choose_name` does the rest for both.
struct NameMenu {
    std::string_view heading;
    std::string_view free_entry;
    std::string_view prompt;
    std::string_view free_prompt;
};

constexpr NameMenu PERSONAS{"\n  Seeded stakeholders:", "Free-text tag",
                            "\n>>> Persona: ", ">>> Tag: "};
constexpr NameMenu CONTRIBUTORS{"\n  Contributors in this organisation:", "New / free-text name",
                                "\n>>> Who are you? ", ">>> Name: "};

// The fallback name is what keeps the results of both name menus from being empty.
std::string ask_name(Terminal& terminal, std::string_view prompt) {
    return text::or_else(terminal.ask(prompt), "Anonymous");
}

// With three names, (4) is the free entry. "2" returns the second name, "4" or "9" leads to the
// free prompt, and "Maria" is taken as the name itself.
std::string choose_name(Terminal& terminal, const NameMenu& menu, const Names& names) {
    static const Regex whole_number("[+-]?[0-9]+");
    terminal.print(menu.heading);
    for (std::size_t k = 0; k < names.size(); ++k) terminal.print("  ({}) {}", k + 1, names[k]);
    terminal.print("  ({}) {}", names.size() + 1, menu.free_entry);

    const auto answer = ask_name(terminal, menu.prompt);
    // Signs are allowed in the pattern so that "-1" is treated as a number that picks nothing, and
    // not as a name.
    if (!whole_number.match_whole(answer)) return answer;
    const auto* name = numbered(names, answer);
    return name ? *name : ask_name(terminal, menu.free_prompt);
}

// Lists the databases in the data directory apart from the three configured ones. Both sides are
// compared as canonical paths, so another spelling of the same path is still recognised.
Names other_databases() {
    const auto& configured = settings::current();
    const auto own = lists::map(
        Names{configured.kuzu_db_individual, configured.kuzu_db_org, configured.kuzu_db_test},
        database::canonical_path);
    Names found;
    std::error_code unreadable;
    // With an error code passed in, a directory that cannot be opened gives an empty loop instead
    // of an exception.
    for (const auto& entry : fs::directory_iterator(settings::data_directory(), unreadable)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with('.') || !name.ends_with(".db")) continue;
        // An entry whose path cannot be resolved is left out and the listing goes on.
        const auto file = attempt([&] { return database::canonical_path(entry.path()); });
        if (file && !lists::contains(own, *file)) found.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting keeps the menu numbers steady between runs.
    return lists::sorted(found);
}

Launch choose_organisation(Terminal& terminal) {
    const auto others = other_databases();
    terminal.print("\n  Select organisation:");
    terminal.print("  (1) Teodric + Anwenna  [zeq-org]");
    for (std::size_t k = 0; k < others.size(); ++k) {
        terminal.print("  ({}) {}  [{}]", k + 2, fs::path(others[k]).stem().string(), others[k]);
    }

    // Begins as the default, so an answer that picks nothing needs no further change.
    Launch launch{.track = Track::Organization,
                  .active_db = settings::current().kuzu_db_org,
                  .org_db_name = SHARED_ORG};
    const auto answer = terminal.ask("\n>>> Organisation: ");
    // Number 1 is the configured organisation, so the others count from 2: "2" picks `others[0]`.
    // An answer with a leading plus picks nothing.
    const auto* chosen = answer.starts_with('+') ? nullptr : numbered(others, answer, 2);
    if (answer == "1") {
        launch.active_db = files::expand_home(launch.active_db).string();
    } else if (chosen) {
        launch.active_db = *chosen;
        launch.org_db_name = fs::path(*chosen).stem().string();
        terminal.print("  [ORG DB]: {}", *chosen);
    } else {
        terminal.print("  [ORG DB]: Using default zeq-org.");
    }
    return launch;
}

// Each leaf gives its contributor, else its name, else its id. Duplicates and empty tags are
// dropped, so every menu line is distinct.
Names seeded_personas(std::string_view sandbox) {
    const auto leaves = graph_store::leaves_by_contributor(graph_store::get_driver(sandbox));
    auto tags = lists::unique(lists::map(leaves, [](const graph_store::Leaf& leaf) {
        return text::or_else(leaf.contributor, text::or_else(leaf.name.value_or(""), leaf.id));
    }));
    std::erase(tags, "");
    return tags;
}

Launch choose_persona(Terminal& terminal) {
    Launch launch{.active_db = settings::current().kuzu_db_test};
    // A sandbox that cannot be read is treated like an unseeded one.
    const auto personas = attempt([&] { return seeded_personas(launch.active_db); }).value_or({});
    if (personas.empty()) {
        terminal.print("[TEST MODE]: No scenario seeded — empty sandbox.");
    } else {
        launch.contributor_tag = choose_name(terminal, PERSONAS, personas);
        terminal.print("\n[TEST MODE]: Persona → '{}'", launch.contributor_tag);
    }
    terminal.print("[TEST MODE]: Scenario sandbox active — writes go to zeq-test only.\n");
    return launch;
}

}  // namespace

Launch choose_launch(Terminal& terminal) {
    terminal.print("\n{}\n      VELMORA ENGINE v4.1: SOCRATIC MORAL MACHINE\n{}", rule(),
                   rule("=", 58));
    terminal.print("\n  (I) Individual   — Doctrine of Virtue  [zeq-individual]");
    terminal.print("  (O) Organization — Rights test          [zeq-org]");
    terminal.print("  (T) Test         — Scenario sandbox    [zeq-test]");

    // Upper-casing accepts "o" and "t" as well. Any other answer, even an empty one, means
    // individual mode.
    const auto mode = text::upper(terminal.ask("\n>>> Mode: "));
    if (mode == "O") return choose_organisation(terminal);
    if (mode == "T") return choose_persona(terminal);
    terminal.print("[INDIVIDUAL MODE]: Doctrine of Virtue active.\n");
    return {.active_db = settings::current().kuzu_db_individual};
}

// Without known contributors, or when they cannot be read, the menu is skipped and the name is
// asked for directly.
std::string choose_contributor(Terminal& terminal, const graph_store::KuzuDriver& driver) {
    auto tags = attempt([&] { return graph_store::leaf_contributors(driver); }).value_or({});
    std::erase(tags, "");
    return tags.empty() ? ask_name(terminal, "\n>>> Your contributor name: ")
                        : choose_name(terminal, CONTRIBUTORS, tags);
}

}  // namespace velmora::engine::cli
