#pragma once

#include "engine/cli/turn.hpp"

/// The deep path of a message that is about the graph, and not a maxim.
namespace velmora::engine::cli {

/// For an explicit request to add something.
Handler offer_project;

/// For the wish to start a project, which has to pass the metabolic gate.
Handler initiate_project;

/// For a casual remark that raised the structural alarm.
Handler follow_up_remark;

}  // namespace velmora::engine::cli
