#pragma once

#include <string_view>

#include <fmt/format.h>

#include "database/error.hpp"
#include "engine/foundation/llm.hpp"
#include "http/message.hpp"

/// How a handler answers a failure. An `HttpError` ends the request as it says; an engine's failure
/// value becomes an answer through `http::unwrap`; a graph that cannot be read or written through
/// this; a feature refused its tools through `needing_tools`. Nothing else is caught: the router
/// answers any other exception with a bare 500 and logs it.
namespace velmora::web {

/// Runs `work`, and answers a failure of the graph with a 500 whose detail is its text, after
/// `lead` where the route's answer names what failed.
template <class Work>
auto answering_failure(Work&& work, std::string_view lead = "") {
    try {
        return work();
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

}  // namespace velmora::web
