#pragma once

#include "support/words.hpp"

namespace velmora::engine {

/// The two kinds of end that people declare: a Leaf and a Branch. The word is the table's name.
enum class NodeType { Project, PersonalEnd };
VELMORA_WORDS(NodeType, {NodeType::Project, "Project"}, {NodeType::PersonalEnd, "PersonalEnd"})

}  // namespace velmora::engine
