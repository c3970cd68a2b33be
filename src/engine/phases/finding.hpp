#pragma once

#include <optional>
#include <string_view>

#include "engine/foundation/verdict.hpp"

namespace velmora::engine::phases {

/// What a universalisation puts to the test: a maxim of action, or a norm of belief.
enum class Universalised { Maxim, BeliefNorm };

/// The verdict that a finding's labels give: the gravest label that it does not deny, or
/// `Approved` when it denies every label it names ("NOT SELF-DEFEATING"). None when it names no
/// label at all.
std::optional<Verdict> verdict_of_labels(std::string_view finding);

/// Whether a reply is a finding: it takes Step 2, where the finding stands (a line that begins
/// "STEP 2", in any case, after Markdown marks; for a norm, also one that begins with the words
/// that its Step 2 opens with), or names a label that `verdict_of_labels` reads. A step named
/// inside a sentence is no step.
bool is_finding(std::string_view reply, Universalised test);

}  // namespace velmora::engine::phases
