#pragma once

#include <initializer_list>
#include <string>

#include <gmock/gmock.h>

#include "engine/cli/loop.hpp"
#include "engine/manifold/proximity.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/scripted_terminal.hpp"

namespace velmora::engine::cli {

/// The loop in this process, on the individual track of a seeded graph.
class Chat : public testing::Test {
protected:
    /// Types the lines, each at the next prompt, and gives all that was shown meanwhile, the
    /// console included. The session goes on in the next call.
    std::string say(std::initializer_list<std::string> lines) {
        for (const auto& line : lines) terminal.type(line);
        std::string shown;
        {
            const kit::ConsoleCapture console;
            try {
                take_turns(session);
                left = true;
            } catch (const EndOfInput&) {
                left = false;
            }
            shown = console.text();
        }
        console::write(shown);
        return shown;
    }

    void join_organization(std::string contributor) {
        session.track = Track::Organization;
        session.contributor_tag = std::move(contributor);
    }

    kit::ScriptedProvider model;
    kit::ScriptedTerminal terminal;
    const graph_store::KuzuDriver graph = kit::seeded_graph();
    Session session{terminal, graph, manifold::get_manifold_map(graph)};
    /// The latest `say` ended at an exit word.
    bool left = false;
};

}  // namespace velmora::engine::cli
