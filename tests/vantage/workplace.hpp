#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inference/call.hpp"
#include "kit/graph/graph.hpp"
#include "vantage/mediation_store.hpp"

namespace velmora::vantage {

/// An organisation's graph, and a model whose every reply is `answer`'s.
class Workplace : public testing::Test {
protected:
    /// Managers' rota hinders the nurses' rest, and the nurses' strike the managers' budget.
    void add_dispute() {
        kit::add_leaf(graph, "rest", "Rest breaks", "BOUGH_CARE", {{"contributor", "nurses"}});
        kit::add_leaf(graph, "strike", "Strike", "ROOT_JUSTICE", {{"contributor", "nurses"}});
        kit::add_leaf(graph, "rota", "Lean rota", "BOUGH_CARE", {{"contributor", "managers"}});
        kit::add_leaf(graph, "budget", "Budget", "ROOT_AGENCY", {{"contributor", "managers"}});
        kit::add_edge(graph, "rota", "HINDERS", "rest", {{"weight", 0.8}});
        kit::add_edge(graph, "strike", "HINDERS", "budget", {{"weight", 0.3}});
    }

    void add_maxim(std::string_view contributor, std::string_view maxim, std::string_view verdict) {
        ++points_;
        graph_store::upsert_node(graph, "ManifoldPoint", fmt::format("P{}", points_),
                                 {{"contributor", contributor},
                                  {"maxim", maxim},
                                  {"status", verdict},
                                  {"verdict", verdict},
                                  {"timestamp_ms", points_}});
    }

    MediationSession stored(std::string_view id) const { return med_load(graph, id)->value(); }

    void always_answer(std::string reply) {
        answer = [reply](std::string_view) { return reply; };
    }

    graph_store::KuzuDriver graph = kit::seeded_graph("shared.db");
    std::function<std::string(std::string_view)> answer = [](std::string_view) { return "Noted."; };
    std::vector<std::string> asked;
    /// Every reply stops at its output limit: as on every wire, a text that must be whole fails
    /// and any other keeps what was said.
    bool cut_off = false;
    inference::ModelEntry model = [this](std::string_view prompt,
                                         const inference::CallOptions& options) {
        {
            const std::scoped_lock lock(mutex_);
            asked.emplace_back(prompt);
        }
        if (cut_off && options.must_be_whole) {
            return inference::Reply(inference::CallFailure{"The reply was cut off at its limit."});
        }
        return inference::Reply::of(answer(prompt));
    };

private:
    std::mutex mutex_;
    int points_ = 0;
};

}  // namespace velmora::vantage
