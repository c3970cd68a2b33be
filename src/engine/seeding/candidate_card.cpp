/*
 * Prints one candidate as a framed card on the terminal, from heading through name, description
 * and connections to the possible answers, with missing fields replaced and nothing kept between
 * calls.
 */
#include "engine/seeding/candidate_card.hpp"

#include "engine/foundation/end_labels.hpp"
#include "support/fit.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::seeding {
namespace {

// Used for both taking and skipping a piece, so no text is lost or repeated between rows. It must
// stay above 0, or the loop would never end.
constexpr std::size_t DESCRIPTION_PIECE = 50;

}  // namespace

void e2_present_candidate(Terminal& terminal, const Candidate& candidate,
                          const CardOptions& options) {
    const auto rule = text::repeat("─", 56);
    const auto heading = fmt::format("{} {}/{}", options.proposed ? "PROPOSED" : "CANDIDATE",
                                     options.idx + 1, options.total);
    terminal.print("\n┌{}┐", rule);
    terminal.print("│  {}│", text::pad_right(heading, 52));
    terminal.print("├{}┤", rule);
    terminal.print("│  End: {}│", text::fit(candidate.name.value_or("Unnamed"), 49));
    // A description 120 long gives rows of 50, 50 and 20. An empty or missing one gives no row.
    for (auto rest = candidate.description.value_or(""); !rest.empty();
         rest = text::skip(rest, DESCRIPTION_PIECE)) {
        terminal.print("│  {}│", text::pad_right(text::head(rest, DESCRIPTION_PIECE), 53));
    }
    terminal.print("├{}┤", rule);
    terminal.print("│  Connects to: {}│", text::fit(end_labels(candidate.basal_connections), 40));
    terminal.print("├{}┤", rule);
    terminal.print("│  [y]es to approve  │  [skip]  │  [done] to exit     │");
    terminal.print("│  Or ask a question / request changes               │");
    terminal.print("└{}┘\n", rule);
}

}  // namespace velmora::engine::seeding
