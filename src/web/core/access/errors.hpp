#pragma once

#include <string_view>

#include <fmt/format.h>

#include "database/error.hpp"
#include "engine/foundation/llm.hpp"
#include "http/message.hpp"
#include "inference/context.hpp"

/// How a handler answers a failure. An `HttpError` ends the request as it says; an engine's failure
/// value becomes an answer through `http::unwrap`; a graph that cannot be read or written through
/// this; a feature refused its tools through `needing_tools`. Nothing else is caught: the router
/// answers any other exception with a bare 500 and logs it.
namespace velmora::web {

/// How a graph that another program holds is answered, whatever the request: with the sentence that
/// names the holder, as a conflict that ends once the person closes it, never as a fault of ours.
inline constexpr int GRAPH_IN_USE = 409;

/// Runs `work`, and answers a failure of the graph with a 500 whose detail is its text, after
/// `lead` where the route's answer names what failed; a graph that another program holds as
/// `GRAPH_IN_USE`.
template <class Work>
auto answering_failure(Work&& work, std::string_view lead = "") {
    try {
        return work();
    } catch (const database::InUse& in_use) {
        throw http::HttpError(GRAPH_IN_USE, in_use.what());
    } catch (const database::Error& error) {
        throw http::HttpError(500, fmt::format("{}{}", lead, error.what()));
    }
}

/// Runs `work`, which cannot go on without a model that calls tools, and answers 400 with the
/// reason when this request may not make such calls (nobody pays, or the provider has no tools).
template <class Work>
auto needing_tools(Work&& work) {
    try {
        return work();
    } catch (const engine::AgenticToolsUnavailable& refusal) {
        throw http::HttpError(400, refusal.what());
    }
}

/// Answers 400 with the gateway's refusal when nobody pays for this request's model calls, before
/// a route that cannot answer without them spends anything or reads a refusal as a result.
inline void require_payer() {
    if (const auto allowed = inference::authorize_inference(); !allowed) {
        throw http::HttpError(400, allowed.error().message);
    }
}

}  // namespace velmora::web
