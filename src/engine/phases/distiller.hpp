#pragma once

#include <string>
#include <string_view>

namespace velmora::engine::phases {

struct DistilledMaxim {
    /// Empty when none could be distilled.
    std::string formal_maxim;
    /// The statement itself when the model names no goal.
    std::string latent_end;
};

/// A maxim from a single statement, in one small model call and without any dialogue.
DistilledMaxim call_distiller(std::string_view user_input);

}  // namespace velmora::engine::phases
