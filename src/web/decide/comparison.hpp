#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/decision/comparison.hpp"
#include "http/router.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/sessions.hpp"

/// What the routes of Decide share. The comparisons live in the session's dialogue state; each
/// handler copies what a step needs while it holds the session, lets go of it for every model call
/// and search, and takes it again to write into whatever the state then holds.
namespace velmora::web::decide {

using engine::decision::ComparisonReply;

void add_team_routes(http::Router& router);
void add_argument_routes(http::Router& router);
void add_audit_routes(http::Router& router);
void add_assessment_routes(http::Router& router);
void add_conversation_routes(http::Router& router);
void add_cache_routes(http::Router& router);

/// The refusals of a comparison in which nothing has been assessed, by what the route suggests.
inline constexpr std::string_view NOTHING_ASSESSED = "No options assessed yet.";
inline constexpr std::string_view NOTHING_ASSESSED_ALL =
    "No options assessed yet. Run /individual/decide/assess-all first.";
inline constexpr std::string_view NOTHING_ASSESSED_ONE =
    "No options assessed yet. Run /individual/decide/assess first.";
inline constexpr std::string_view NOTHING_ASSESSED_BY_TEAM =
    "No options assessed yet. Run /org/decide/assess first.";

/// The routes that name their session in the path.
struct CachePath {
    std::string session_id;
};
VELMORA_RECORD(CachePath, session_id)

/// Throws 400 with `refusal` while nothing has been assessed.
template <class Entry>
void require_assessed(const std::vector<Entry>& cache, std::string_view refusal) {
    if (cache.empty()) throw http::HttpError(400, std::string(refusal));
}

/// Puts `entry` in the place of the first entry of the same name, or else at the end.
template <class Entry>
void file_by_name(std::vector<Entry>& cache, Entry entry) {
    for (auto& filed : cache) {
        if (filed.name == entry.name) return void(filed = std::move(entry));
    }
    cache.push_back(std::move(entry));
}

/// The session's graph, with its manifold; 500 when it cannot be opened.
KuzuDriver open_graph(const SessionIdentity& session);

/// How the counsellor of one track is heard in the history and on the console.
struct Counsel {
    /// Begins the console lines, as "[org/decide/turn]".
    std::string_view tag;
    /// Before what the person says, as "Team: ".
    std::string_view speaker;
};

/// Takes the turn, and once more with the results when it asks for a search and the client sent
/// none. A search that cannot be made leaves the first reply; one that fails is also reported.
ComparisonReply ask_with_one_search(
    const Counsel& counsel, std::string_view search_context,
    const std::function<ComparisonReply(std::string_view search_context)>& take_turn);

/// The person's line and the counsellor's, together; nothing for a turn without a response.
void record_exchange(std::vector<std::string>& history, const Counsel& counsel,
                     std::string_view user_input, const ComparisonReply& reply);

/// The graph and what the model is told of the person: the session's context block, made and kept
/// on first use, and a summary of the graph. Either may fail, which is reported under `tag`.
struct PersonContext {
    KuzuDriver driver;
    /// Empty when there is nothing to tell.
    std::string context_block;
};
PersonContext describe_person(const SharedSession& session, std::string_view tag);

}  // namespace velmora::web::decide
