/*
 * Answers a person's deliberation over options that have already been assessed, from laying out
 * their arguments to recording a choice. Handlers read the comparison out of the session in one
 * step, work on that copy outside it, and come back in a second step to store what was produced.
 * Apart from restructuring, they start from a Snapshot and are refused while the cache is empty. A
 * restructured argument is kept in the session and reaches later synthesis and turns through
 * Snapshot::for_engine. The history links the calls too: analysis, synthesis and turns add to it,
 * while choosing and narrating leave it alone.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/decision/narratives.hpp"
#include "engine/decision/openings.hpp"
#include "engine/decision/restructuring.hpp"
#include "search/presentation.hpp"
#include "search/search_client.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/conversation/decide_log.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/decide/comparison.hpp"

namespace velmora::web::decide {
namespace {

namespace decision = engine::decision;
using sessions::IndComparison;

// Handed to both the asking and the recording of a turn, so the two work from one tag and one
// speaker prefix. The tension analysis writes its own prefix instead.
constexpr Counsel PERSON{.tag = "[individual/decide/turn]", .speaker = "Person: "};
constexpr std::string_view ANALYSE = "[individual/decide/analyse]";

/// What the steps of the conversation read of the person's comparison.
struct Snapshot {
    // Held by value, so a model call that takes a while keeps seeing the options and history as
    // they stood when the snapshot was taken, whatever other requests do to the session meanwhile.
    IndComparison comparison;
    /// Of the session; never made here.
    std::string context_block;

    // Gathers the engine's view of the comparison. The history is the one from the snapshot, so it
    // does not yet hold the message being answered; that has to be passed beside it.
    decision::Comparison for_engine() const {
        return {.options = comparison.cache,
                .context_block = context_block,
                .argument_structure = comparison.restructured,
                .history = comparison.history};
    }
};

/// Throws 400 with `refusal` while nothing has been assessed.
Snapshot assessed_comparison(const SharedSession& session, std::string_view refusal) {
    // The check and the copy share one step, so the cache found to be assessed is the very one
    // copied. A refusal throws out of the step before any Snapshot exists.
    return session.step([&](VelmoraSession& s) {
        require_assessed(s.dialogue_state.ind_comparison.cache, refusal);
        // A session without a context block yields an empty string here, so later code need not
        // tell the two apart.
        return Snapshot{s.dialogue_state.ind_comparison,
                        s.dialogue_state.context_block.value_or("")};
    });
}

// Appends the lines in the order given and in a single insert, so a statement and its answer stay
// next to each other in the history.
void add_to_history(const SharedSession& session, std::vector<std::string> lines) {
    session.step([&](VelmoraSession& s) {
        // The reference matters: a plain auto would append to a copy and leave the session's
        // history as it was.
        auto& history = s.dialogue_state.ind_comparison.history;
        history.insert(history.end(), lines.begin(), lines.end());
    });
}

struct RestructureArgumentsRequest {
    std::string session_id;
    /// Not checked: a name that is no text is taken in its plain form.
    std::vector<Json> option_names;
    std::string raw_arguments;
    std::string correction;

    // The correction is not among the required fields; its default is the empty string, which goes
    // on to the engine as it is.
    static constexpr std::array REQUIRED{"session_id", "option_names", "raw_arguments"};
};
VELMORA_RECORD(RestructureArgumentsRequest, session_id, option_names, raw_arguments, correction)

struct Restructured {
    /// The model's structure as it wrote it, or {"_error": why there is none}.
    Json structured;
    // Filled only on success, while error is filled only on failure, so a reader can tell the
    // outcome from either one.
    std::string display_text;
    std::string error;
};
VELMORA_RECORD(Restructured, structured, display_text, error)

std::string description_in(const engine::assessment::OptionResults& cache, std::string_view name) {
    // Takes the first option whose name matches exactly. A name that is not in the cache gets an
    // empty description rather than an error, so arguments can be restructured for options that
    // were never assessed.
    const auto found = std::ranges::find(cache, name, &engine::assessment::OptionResult::name);
    return found == cache.end() ? "" : found->description;
}

/// A failed attempt leaves the structure in force that the last one gave.
Restructured individual_decide_restructure(const SharedSession& session,
                                           const RestructureArgumentsRequest& req) {
    // The lambda's deduced return type is a value, so the options leave the step as a copy and the
    // model call below does not work on session state.
    const auto cache =
        session.step([](VelmoraSession& s) { return s.dialogue_state.ind_comparison.cache; });
    const auto options = lists::map(req.option_names, [&](const Json& element) {
        // The plain form serves both as the name given to the engine and as the key for the
        // description, so the two cannot drift apart.
        auto name = json::plain(element);
        return decision::ArguedOption{name, description_in(cache, name)};
    });
    const auto structure =
        decision::restructure_arguments(options, req.raw_arguments, req.correction);
    // The session is written only when a structure came back. This replaces the earlier one, and
    // the next synthesis or turn will argue from it.
    if (structure) {
        session.step(
            [&](VelmoraSession& s) { s.dialogue_state.ind_comparison.restructured = *structure; });
    }
    session->touch();
    // Failure is an ordinary reply and not an HTTP error: the message appears under "_error" in
    // the structure and again in error, with no display text.
    if (!structure) {
        const auto& why = structure.error().message;
        return {{{"_error", why}}, "", why};
    }
    return {structure->as_written, decision::format_restructure_display(*structure), ""};
}

struct AnalyseTensionsRequest {
    std::string session_id;
    std::string tension_statement;
    std::vector<std::string> search_queries;

    static constexpr std::array REQUIRED{"session_id", "tension_statement"};
};
VELMORA_RECORD(AnalyseTensionsRequest, session_id, tension_statement, search_queries)

struct TensionAnalysis {
    /// Empty when no model answered.
    std::string response;
    /// The queries whose results the model was shown, trimmed.
    std::vector<std::string> searches_run;
};
VELMORA_RECORD(TensionAnalysis, response, searches_run)

struct Searched {
    std::string context;
    // Trimmed queries that gave some text, in the order asked. A query that failed or found
    // nothing is absent, so this may be shorter than the request's list.
    std::vector<std::string> queries;
};

/// One after another; a search that gives nothing is left out, and one that fails is reported.
Searched search_each(const std::vector<std::string>& queries) {
    Searched searched;
    for (const auto& entry : queries) {
        // Trimming comes before the empty check, so an entry of blanks is skipped without a
        // search. Repeated entries are not merged: the same query given twice is searched twice.
        const auto query = text::trim(entry);
        if (query.empty()) continue;
        const auto chunk = attempt([&]() -> std::string {
            // Without a search client the chunk is empty, which counts as finding nothing: no
            // message is logged and the analysis goes on without search text. A search that throws
            // is caught by attempt and takes the logging branch below, so one bad query does not
            // stop the next.
            const auto* client = search::available_search_client();
            return client ? search::format_for_llm(client->search(query, {.max_results = 3})) : "";
        });
        if (!chunk) {
            console::line("{} Tavily failed for '{}': {}", ANALYSE, query, chunk.error().message);
        } else if (!chunk->empty()) {
            // The heading carries the trimmed query. For " rent " the block starts with "---
            // Search: rent ---" on its own line, followed by the results, and "rent" is added to
            // the queries.
            searched.context += "\n--- Search: " + query + " ---\n" + *chunk + "\n";
            searched.queries.push_back(query);
        }
    }
    return searched;
}

TensionAnalysis individual_decide_analyse(const SharedSession& session,
                                          const AnalyseTensionsRequest& req) {
    const auto snapshot = assessed_comparison(session, NOTHING_ASSESSED);
    // The context block for the analysis comes from here and not from the snapshot, whose own
    // block goes unused in this handler.
    const auto person = describe_person(session, ANALYSE);
    auto searched = search_each(req.search_queries);
    const auto analysis = decision::run_tension_analysis(
        {.options = snapshot.comparison.cache, .context_block = person.context_block},
        {.statement = req.tension_statement,
         .search_context = searched.context,
         .situation = snapshot.comparison.situation});
    // No analysis and an empty one are treated alike: the reply has an empty response but still
    // lists the searches, and the history gets neither line, so no statement stands there without
    // an answer.
    const auto response = analysis ? *analysis : "";
    if (!response.empty()) {
        add_to_history(session, {"Person (tensions stated): " + req.tension_statement,
                                 "Counselor: " + response});
    }
    session->touch();
    return {response, std::move(searched.queries)};
}

struct SynthesisOpeningRequest : SessionRequest {};
// The request adds no fields of its own. Naming the base in the description is what makes the
// inherited ones visible to code that walks the members.
BOOST_DESCRIBE_STRUCT(SynthesisOpeningRequest, (SessionRequest), ())

struct Opening {
    std::string response;
};
VELMORA_RECORD(Opening, response)

Opening individual_decide_synthesize(const SharedSession& session, const SynthesisOpeningRequest&) {
    const auto snapshot = assessed_comparison(session, NOTHING_ASSESSED);
    auto opening = decision::generate_wisdom_synthesis_opening(snapshot.for_engine());
    // An empty opening is still returned to the caller but not recorded, so the history never
    // gains a bare "Counselor: " line from here.
    if (!opening.empty()) add_to_history(session, {"Counselor: " + opening});
    session->touch();
    return {std::move(opening)};
}

struct DecideChooseRequest {
    std::string session_id;
    std::string chosen;

    static constexpr std::array REQUIRED{"session_id", "chosen"};
};
VELMORA_RECORD(DecideChooseRequest, session_id, chosen)

Ok individual_decide_choose(const SharedSession& session, const DecideChooseRequest& req) {
    const auto snapshot = assessed_comparison(session, NOTHING_ASSESSED_ALL);
    const auto& comparison = snapshot.comparison;
    // Only surrounding blanks are forgiven. " Stay " matches an option named "Stay", but "stay"
    // does not and is refused with 400.
    const auto chosen = text::trim(req.chosen);
    if (!lists::contains(comparison.cache, chosen, &engine::assessment::OptionResult::name))
        throw HttpError(400, "'" + chosen + "' is not among the assessed options.");
    // Taken after the checks, so a refused choice never waits for the graph. It needs a name: an
    // unnamed temporary would be destroyed at the end of its statement, before the log entry is
    // written.
    const SessionGraphLock held(*session);
    conversation::append_decide_log_entry(session->active_db, comparison.situation,
                                          comparison.cache, chosen);
    session->touch();
    return {};
}

struct DecideNarrativeRequest : SessionRequest {};
BOOST_DESCRIBE_STRUCT(DecideNarrativeRequest, (SessionRequest), ())

struct Narrative {
    std::string narrative;
};
VELMORA_RECORD(Narrative, narrative)

Narrative individual_decide_narrative(const SharedSession& session, const DecideNarrativeRequest&) {
    const auto snapshot = assessed_comparison(session, NOTHING_ASSESSED_ALL);
    // Only the cache, the situation and the context block go in. The result is not added to the
    // history, so later turns do not see it.
    auto narrative = decision::generate_decide_narrative(
        snapshot.comparison.cache, snapshot.comparison.situation, snapshot.context_block);
    session->touch();
    return {std::move(narrative)};
}

struct WisdomTurnRequest {
    std::string session_id;
    std::string user_input;
    std::string search_context;

    static constexpr std::array REQUIRED{"session_id", "user_input"};
};
VELMORA_RECORD(WisdomTurnRequest, session_id, user_input, search_context)

ComparisonReply individual_decide_turn(const SharedSession& session, const WisdomTurnRequest& req) {
    const auto comparison = assessed_comparison(session, NOTHING_ASSESSED_ONE).for_engine();
    // The turn is passed as a function of the search text, which lets ask_with_one_search decide
    // what text it runs with. The comparison and the person's words stay the same however often it
    // is called.
    const auto reply = ask_with_one_search(PERSON, req.search_context, [&](std::string_view found) {
        return decision::run_wisdom_comparison_turn(comparison, req.user_input, found);
    });
    // Recorded after the reply exists, and appended to the session's live history rather than
    // written back from the snapshot, so lines added by other requests in the meantime are kept.
    session.step([&](VelmoraSession& s) {
        record_exchange(s.dialogue_state.ind_comparison.history, PERSON, req.user_input, reply);
    });
    session->touch();
    return reply;
}

}  // namespace

void add_argument_routes(http::Router& router) {
    router.post("/individual/decide/restructure", individual_decide_restructure);
    router.post("/individual/decide/analyse", individual_decide_analyse);
    router.post("/individual/decide/synthesize", individual_decide_synthesize);
}

void add_conversation_routes(http::Router& router) {
    router.post("/individual/decide/choose", individual_decide_choose);
    router.post("/individual/decide/narrative", individual_decide_narrative);
    router.post("/individual/decide/turn", individual_decide_turn);
}

}  // namespace velmora::web::decide
