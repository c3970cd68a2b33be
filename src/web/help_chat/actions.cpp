#include <stdexcept>

#include "engine/assessment/agentic.hpp"
#include "engine/decision/narratives.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/reports/graph_offer.hpp"
#include "engine/seeding/commit.hpp"
#include "engine/seeding/duplicates.hpp"
#include "graph_store/branches.hpp"
#include "graph_store/leaves.hpp"
#include "physics/ends.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/ids.hpp"
#include "support/text.hpp"
#include "web/core/graphs/graph_nodes.hpp"
#include "web/core/graphs/leaf_writes.hpp"
#include "web/dialogue/commands/process_command.hpp"
#include "web/help_chat/reply_text.hpp"
#include "web/help_chat/turn.hpp"

namespace velmora::web::help_chat {
namespace {

constexpr std::string_view OPENING_MARK = "[ACTION]";
constexpr std::string_view CLOSING_MARK = "[/ACTION]";

/// How a result joins the reply.
enum class Join {
    /// After a blank line, the whole trimmed; an empty reply becomes the result as it is.
    Paragraph,
    /// Appended as it is, its own line breaks included.
    Line,
};

/// What an action did. A line that is not `done`, such as a refusal or a proposal, is appended as
/// it is.
struct Outcome {
    std::string text;
    bool done = true;
};

Outcome not_done(std::string line) {
    return {std::move(line), false};
}

/// A text field, trimmed; empty when it is absent or of another kind.
std::string text_of(const Json& action, std::string_view key) {
    return text::trim(json::field(action, key).text_or(""));
}

/// A name, an id or a maxim that the model gave, trimmed. Throws unless it is one line that shows
/// something, so that it stands in the reply as the one line it is and cannot forge another.
std::string line_from_model(std::string_view what, std::string text) {
    if (text::is_one_line(text) && text::shows_anything(text)) return text;
    throw std::runtime_error(
        fmt::format("the {} that was given is not one line of visible characters.", what));
}

std::string line_of(const Json& action, std::string_view key, std::string_view what) {
    return line_from_model(what, text_of(action, key));
}

/// The description, trimmed; the name when it is absent.
std::string description_of(const Json& action) {
    const auto given = json::field(action, "description").text();
    return given ? text::trim(*given) : text_of(action, "name");
}

// ---- Tests of a maxim ----

void copy_verdict(ChatTurnResponse& answer, const TurnResponse& result) {
    answer.verdict = result.verdict;
    answer.verdict_label = result.verdict_label;
    answer.ie_score = result.ie_score;
    answer.impact_list = result.impact_list;
    answer.reconciliation_note = result.reconciliation_note;
}

/// Runs as the typed command would, but makes no offer to add the maxim to the graph: the person
/// could not answer it here, and a "yes" in the dialogue would commit what was never offered there.
Outcome run_test(ChatTurn& turn, const Json& action, std::string_view track) {
    const auto maxim = line_of(action, "maxim", "maxim");
    const auto dialogue = Dialogue::supply(turn.req.session_id);
    auto& session = dialogue.session();
    auto& offer = session.dialogue_state.questions.get<sessions::GraphOffer>();
    const auto offer_before = offer;
    auto result = dialogue::process_command(session, fmt::format("/test {} {}", track, maxim),
                                            {.skip_lsd_confirm = true});
    if (offer && result.verdict) {
        const auto question = engine::reports::build_graph_offer_text(*result.verdict);
        if (result.response.ends_with(question))
            result.response.resize(result.response.size() - question.size());
    }
    offer = offer_before;
    copy_verdict(turn.answer, result);
    return {result.response};
}

Outcome test_virtue(ChatTurn& turn, const Json& action) {
    return run_test(turn, action, "virtue");
}

Outcome test_rights(ChatTurn& turn, const Json& action) {
    return run_test(turn, action, "rights");
}

// ---- Leaves and Branches ----

Outcome add_leaf(ChatTurn& turn, const Json& action) {
    const auto name = line_of(action, "name", "name");
    const auto branch_id = line_of(action, "branch_id", "branch id");
    const auto editor = GraphEditor::supply(turn.req.session_id).graph();
    const auto could_not = not_done("\n\n[ADD LEAF]: Could not add leaf — check branch ID.");
    const auto branch = graph_store::find_branch(editor.driver, branch_id);
    if (!branch) return could_not;
    const auto added = write_leaves(editor.driver, {{name, description_of(action), branch_id}},
                                    {.contributor = editor.contributor_tag});
    if (added.created != 1) return could_not;
    return {fmt::format("\n\nLeaf added: \"{}\" under branch {}.", name,
                        text::or_else(branch->name, branch_id))};
}

bool names_an_end(const Json& action) {
    return physics::find_end(text_of(action, "bough_id")) != nullptr;
}

/// Refuses a Branch that means what an end of the graph means already, Leaves included.
std::optional<Outcome> refused_as_duplicate(const KuzuDriver& driver, std::string_view name,
                                            std::string_view description) {
    const auto existing = engine::seeding::e2_fetch_existing_for_dedup(driver);
    const auto verdict =
        engine::seeding::e2_is_duplicate(engine::seeding::dedup_text(name, description), existing)
            .value();
    if (!verdict.is_duplicate()) return std::nullopt;
    console::line("[CHAT ADD_BRANCH DEDUP]: '{}' blocked — cosine {:.3f} ≥ 0.82 against {}", name,
                  verdict.similarity, *verdict.best_match_id);
    return not_done(fmt::format(
        "\n\n\"{}\" looks like it may already be on your graph (similar to an existing entry) — "
        "not adding a duplicate.",
        name));
}

Outcome add_branch(ChatTurn& turn, const Json& action) {
    const auto name = line_of(action, "name", "name");
    const auto bough_id = text_of(action, "bough_id");
    const auto description = description_of(action);
    const auto editor = GraphEditor::supply(turn.req.session_id).graph();
    if (auto refusal = refused_as_duplicate(editor.driver, name, description)) return *refusal;

    const auto now = clock::now_ms();
    const auto written = engine::seeding::e2_commit_branch_node(
        editor.driver, {.id = fmt::format("BRANCH_{}_{}", lower_slug(name), now),
                        .name = name,
                        .description = description,
                        .basal_ids = {bough_id},
                        .contributor_id = editor.author(),
                        .created_at = now});
    if (!written) throw std::runtime_error(written.error().message);
    return {fmt::format("\n\nBranch added: \"{}\" → {}.", name, engine::end_label(bough_id))};
}

// ---- Comparing options ----

/// Trimmed, without the nameless ones.
std::vector<engine::assessment::Option> named_options(const Json& action) {
    std::vector<engine::assessment::Option> options;
    for (const auto& entry : json::field(action, "options").items()) {
        auto name = text_of(entry, "name");
        if (!name.empty()) options.push_back({std::move(name), text_of(entry, "desc")});
    }
    return options;
}

Outcome decide_compare(ChatTurn& turn, const Json& action) {
    const auto options = named_options(action);
    for (const auto& option : options) line_from_model("option's name", option.name);
    if (options.size() > engine::assessment::MOST_OPTIONS) {
        throw std::runtime_error(
            fmt::format("Decide weighs at most {} options at a time — say which {} to compare.",
                        engine::assessment::MOST_OPTIONS, engine::assessment::MOST_OPTIONS));
    }
    const auto situation = text_of(action, "situation");
    const auto results =
        engine::assessment::assess_options_agentic(options, turn.driver, situation);
    return {engine::decision::generate_decide_narrative(results, situation)};
}

// ---- Retiring and deleting a Leaf ----

std::string retirement_summary(std::string_view leaf, Retirement how) {
    if (how == Retirement::Complete) {
        return fmt::format(
            "Nothing has changed yet: press “Mark as completed” to mark \"{}\" as completed.",
            leaf);
    }
    return fmt::format(
        "Nothing has changed yet: press “Mark as released” to mark \"{}\" as no longer pursued. "
        "It keeps its record and can be restored.",
        leaf);
}

std::string deletion_summary(std::string_view leaf, std::int64_t subtasks) {
    if (subtasks == 0) {
        return fmt::format(
            "Nothing has changed yet: press “Delete for good” to delete \"{}\", with no way to "
            "restore it.",
            leaf);
    }
    return fmt::format(
        "Nothing has changed yet: press “Delete for good” to delete \"{}\" and its {} {}, with no "
        "way to restore them.",
        leaf, subtasks, subtasks == 1 ? "sub-task" : "sub-tasks");
}

/// A change to a Leaf is only proposed: the reply says what it would do, and the person's button
/// makes it. The write guard and the Leaf are checked now, so that no button is offered in vain.
Outcome propose(ChatTurn& turn, const Json& action, std::optional<Retirement> how) {
    const auto node_id = line_of(action, "node_id", "node id");
    const auto editor = GraphEditor::supply(turn.req.session_id).node(node_id);
    const auto leaf = graph_store::find_leaf(editor.driver, node_id);
    if (!leaf) throw std::runtime_error("Project not found: " + node_id);
    auto& change = turn.answer.proposal.emplace(ProposedChange{
        .type = how ? "retire_node" : "delete_node",
        .node_id = node_id,
        .leaf_name = text::or_else(leaf->name.value_or(""), node_id),
        .action = how,
    });
    change.summary = how ? retirement_summary(change.leaf_name, *how)
                         : deletion_summary(change.leaf_name,
                                            graph_store::count_subtasks(editor.driver, node_id));
    return not_done("\n\n" + change.summary);
}

std::optional<Retirement> retirement_of(const Json& action) {
    return from_word<Retirement>(text_of(action, "action"));
}

Outcome retire_node(ChatTurn& turn, const Json& action) {
    return propose(turn, action, *retirement_of(action));
}

Outcome delete_node(ChatTurn& turn, const Json& action) {
    return propose(turn, action, std::nullopt);
}

// ---- The table ----

struct ActionRule {
    std::string_view type;
    /// Whether the block holds enough to act on; otherwise nothing happens and nothing is said.
    bool (*ready)(const Json& action);
    Outcome (*run)(ChatTurn& turn, const Json& action);
    std::string_view error_prefix;
    Join join;
};

template <const char* Field>
bool has(const Json& action) {
    return !text_of(action, Field).empty();
}

constexpr char MAXIM[] = "maxim";
constexpr char NAME[] = "name";
constexpr char BRANCH_ID[] = "branch_id";
constexpr char NODE_ID[] = "node_id";

const ActionRule ACTIONS[] = {
    {"ci_test_virtue", has<MAXIM>, test_virtue, "[TEST ERROR]: ", Join::Paragraph},
    {"ci_test_rights", has<MAXIM>, test_rights, "[TEST ERROR]: ", Join::Paragraph},
    {"add_leaf", [](const Json& a) { return has<NAME>(a) && has<BRANCH_ID>(a); }, add_leaf,
     "[ADD LEAF ERROR]: ", Join::Line},
    {"add_branch", [](const Json& a) { return has<NAME>(a) && names_an_end(a); }, add_branch,
     "[ADD BRANCH ERROR]: ", Join::Line},
    {"decide_compare", [](const Json& a) { return named_options(a).size() >= 2; }, decide_compare,
     "[DECIDE ERROR]: ", Join::Paragraph},
    {"retire_node", [](const Json& a) { return has<NODE_ID>(a) && retirement_of(a).has_value(); },
     retire_node, "[RETIRE ERROR]: ", Join::Line},
    {"delete_node", has<NODE_ID>, delete_node, "[DELETE ERROR]: ", Join::Line},
};

void join(std::string& reply, const Outcome& outcome, Join rule) {
    if (!outcome.done || rule == Join::Line) {
        reply += outcome.text;
    } else if (!outcome.text.empty()) {
        reply = reply.empty() ? outcome.text : text::trim(reply + "\n\n" + outcome.text);
    }
}

/// What a web page said does nothing: the person asks again in a message of their own.
void refuse_after_reading_the_web(const ChatTurn& turn) {
    if (turn.read_web) {
        throw std::runtime_error(
            "not done in a turn that read web search results — please confirm again.");
    }
}

/// The first block, which ends at the first closing mark after it, and the reply without it and
/// all that follows it.
void cut_action_block(ChatTurn& turn) {
    const auto& raw = turn.raw;
    const auto opening = raw.find(OPENING_MARK);
    const auto content = opening + OPENING_MARK.size();
    const auto closing = opening == std::string::npos ? opening : raw.find(CLOSING_MARK, content);
    if (closing == std::string::npos) {
        turn.answer.response = text::trim(raw);
        return;
    }
    turn.answer.response = text::trim(raw.substr(0, opening));
    const auto parsed = json::parse(text::trim(raw.substr(content, closing - content)));
    if (parsed && parsed->is_object() && !parsed->empty()) turn.action = *parsed;
}

}  // namespace

void carry_out_action(ChatTurn& turn) {
    cut_action_block(turn);
    turn.answer.response = without_console_lines(turn.answer.response);
    turn.pre_action_response = turn.answer.response;
    if (!turn.action) return;
    const auto type = json::field(*turn.action, "type").text_or("");
    const auto* rule = std::ranges::find(ACTIONS, type, &ActionRule::type);
    if (rule == std::end(ACTIONS) || !rule->ready(*turn.action)) return;
    auto& reply = turn.answer.response;
    Outcome outcome;
    try {
        refuse_after_reading_the_web(turn);
        outcome = rule->run(turn, *turn.action);
    } catch (const std::exception& failure) {
        reply += fmt::format("\n\n{}{}", rule->error_prefix, failure.what());
        return;
    }
    join(reply, outcome, rule->join);
    if (outcome.done) turn.answer.action_taken = std::string(type);
}

}  // namespace velmora::web::help_chat
