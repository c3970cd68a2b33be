#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/manifold/proximity.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/provider/scripted_provider.hpp"

namespace velmora::engine::orchestrator {

/// A seeded graph, and a model that answers whatever has no rule of its own with harmless prose.
class Court : public testing::Test {
protected:
    Court() { model.on("", kit::PROSE).on(kit::UNIVERSALISE, kit::FINDING); }

    std::vector<double> weights() const {
        return graph.query<double>("MATCH (b:BasalEnd) RETURN b.weight ORDER BY b.id");
    }
    double weight_of(std::string_view id) const {
        return graph.query_one<double>("MATCH (b:BasalEnd {id: $id}) RETURN b.weight", {{"id", id}})
            .value();
    }
    /// Makes every later write to the ends' weights fail.
    void break_weights() const { graph.execute("ALTER TABLE BasalEnd DROP weight"); }

    const graph_store::KuzuDriver graph = kit::seeded_graph();
    const manifold::ManifoldMap ends = manifold::get_manifold_map(graph);
    kit::ScriptedProvider model;
    const kit::ConsoleCapture console;
};

}  // namespace velmora::engine::orchestrator
