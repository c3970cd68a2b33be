#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/manifold/proximity.hpp"
#include "support/words.hpp"

/// First looks at what a person said. Thread-safe.
namespace velmora::engine::orchestrator {

enum class InputKind { Intent, Epistemic, Context };
VELMORA_WORDS(InputKind, {InputKind::Intent, "INTENT"}, {InputKind::Epistemic, "EPISTEMIC"},
              {InputKind::Context, "CONTEXT"})

/// Keywords decide when they can, otherwise one short model call. Every doubt is `Intent`.
InputKind triage_user_input(std::string_view user_input);

/// Counted since the process started.
struct ClassifierStats {
    std::int64_t keyword_hits = 0;
    std::int64_t gemini_calls = 0;
    std::int64_t gemini_errors = 0;
};

ClassifierStats classifier_stats();

struct StructuralAlarm {
    bool alarm = false;
    /// 0, and no target, when the text is like none of the ends.
    double similarity = 0.0;
    std::optional<std::string> target;
};

/// Whether the text lies closer than `epsilon` to one of the ends. Throws `std::runtime_error` when
/// it cannot be embedded.
StructuralAlarm check_bip_reflex(std::string_view user_input,
                                 const manifold::ManifoldMap& fen_embeddings,
                                 double epsilon = 0.65);

}  // namespace velmora::engine::orchestrator
