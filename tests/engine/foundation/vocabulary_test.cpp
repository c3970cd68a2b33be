/*
 * Small helpers that turn names, phrases and texts into tracks, labels, transcripts, rankings,
 * tool results and file paths are checked here. The tests are independent of each other, except
 * that the embedding model is shared by the whole process and must be put back after it is
 * replaced. Most cases sit at the edges: ties, unknown names, letter case and characters that do
 * not belong in a file name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/file_names.hpp"
#include "engine/foundation/ranking.hpp"
#include "engine/foundation/tool_dispatch.hpp"
#include "engine/foundation/track.hpp"
#include "engine/foundation/transcript.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"

namespace velmora::engine {
namespace {

using namespace std::string_view_literals;
using testing::ElementsAre;

TEST(Track, APhraseThatNamesATrackSelectsItAndTheOthersToggle) {
    // A phrase that names a track selects it even when it is already active; it does not toggle
    // away.
    EXPECT_EQ(requested_track("switch to individual", Track::Individual), Track::Individual);
    EXPECT_EQ(requested_track("org track", Track::Organization), Track::Organization);
    // Surrounding spaces and letter case are ignored. Without a named track, Organization goes to
    // Individual and Test goes to Organization.
    EXPECT_EQ(requested_track(" SWITCH TRACK ", Track::Organization), Track::Individual);
    EXPECT_EQ(requested_track("switch", Track::Test), Track::Organization);
    // The word inside a longer sentence is ordinary talk, so no switch is requested.
    EXPECT_EQ(requested_track("should I switch", Track::Individual), std::nullopt);
    EXPECT_EQ(track_of_mode("org"), Track::Test);
}

TEST(EndLabels, TheStylesDifferInWhatTheyMakeOfARoot) {
    const std::array ids{"BOUGH_CARE", "ROOT_AGENCY"};
    // Every style drops the BOUGH_ prefix, and only Bare leaves CARE in capitals. They part over
    // ROOT_AGENCY: Pillar drops the prefix, Words swaps the underscore for a space, Title and
    // Capitalised change only the case, and the last two keep the id.
    const std::pair<LabelStyle, std::string_view> cases[] = {
        {LabelStyle::Words, "Care, Root Agency"}, {LabelStyle::Pillar, "Care, Agency"},
        {LabelStyle::Title, "Care, Root_Agency"}, {LabelStyle::Capitalised, "Care, Root_agency"},
        {LabelStyle::Bare, "CARE, ROOT_AGENCY"},  {LabelStyle::BoughOrId, "Care, ROOT_AGENCY"},
    };
    for (const auto& [style, labels] : cases) EXPECT_EQ(end_labels(ids, style), labels);
    // The prefix alone is not enough for BoughOrId: an id that is no known bough comes back whole.
    EXPECT_EQ(end_label("BOUGH_X", LabelStyle::BoughOrId), "BOUGH_X");
}

TEST(Transcript, LabelsByExactRoleWithinTheWindow) {
    const Transcript history{{"person", "a"}, {"explorer", "b"}, {"Explorer", "c"}};
    // Roles match by exact case, so "Explorer" is not the explorer role and gets the default
    // label.
    EXPECT_EQ(render_transcript(history, {.speakers = {{EXPLORER_ROLE, "Explorer"}}}),
              "Person: a\nExplorer: b\nPerson: c");
    // A window of 1 keeps the newest entry, not the first.
    EXPECT_EQ(render_transcript(history, {.others = "Merovan", .window = 1}), "Merovan: c");
}

TEST(Ranking, IsStableAndKeepsWhatReachesTheFloor) {
    // Against {1, 0} the cosines are -1, 0, 1, about 0.71 and 1. Length plays no part, so places 2
    // and 4 tie and keep their input order. The zero vector has no direction and ranks as 0, which
    // still reaches a floor of 0.0.
    const std::vector<embedding::Vector> candidates{{-1, 0}, {0, 0}, {2, 0}, {1, 1}, {5, 0}};
    const auto places = [&](const RankOptions& options) {
        return lists::map(rank_by_cosine({1, 0}, candidates, options), &Ranked::index);
    };
    EXPECT_THAT(places({}), ElementsAre(2, 4, 3, 1, 0));
    EXPECT_THAT(places({.floor = 0.0}), ElementsAre(2, 4, 3, 1));
    EXPECT_THAT(places({.top_k = 1}), ElementsAre(2));
}

TEST(Ranking, FailsWhenATextCannotBeEmbedded) {
    struct Broken : embedding::Model {
        embedding::Vector encode(std::string_view) const override {
            throw std::runtime_error("broken");
        }
    };
    // The query has to be embedded while the working model is installed, since the replacement
    // below throws on any text.
    const auto query = embedding::get_embedding("keep my promises");
    EXPECT_EQ(rank_texts_by_cosine(query, {"tend the garden", "keep promises"})->front().index, 1);

    const auto before = embedding::exchange_model(std::make_shared<Broken>());
    EXPECT_FALSE(rank_texts_by_cosine(query, {"learn to sail"}).ok());
    // The model is global, so leaving the broken one in place would make later tests in this
    // process fail. The check above is an EXPECT, which lets this line run even if it fails.
    embedding::exchange_model(before);
}

TEST(ToolDispatch, RunsTheNamedHandlerAndEscapesAnUnknownName) {
    const std::vector<ToolHandler> handlers{{"echo", json::plain}};
    EXPECT_EQ(dispatch_tools(handlers)("echo", "hello"), "hello");
    // The name is placed inside a JSON string, so its quote must be escaped or the reply would not
    // parse.
    EXPECT_EQ(dispatch_tools(handlers)("a\"b", {}), R"({"error": "unknown tool: a\"b"})");
    // Handler names are matched by exact case, so "Echo" does not reach "echo".
    EXPECT_EQ(dispatch_tools(handlers, UnknownTool::AsText)("Echo", {}), "[unknown tool: Echo]");
}

TEST(FileNames, ANameCannotLeadToAnotherFile) {
    const auto data = settings::data_directory();
    EXPECT_EQ(named_data_file("Zoë HR/Ops", "_x.md"), data / "Zoë_HR_Ops_x.md");
    // The sv suffix keeps the NUL in the view, where a plain literal would end at it. NUL and
    // newline each become an underscore, and the third one belongs to the suffix.
    EXPECT_EQ(named_data_file("shared.db\0\n"sv, "_x.md"), data / "shared.db___x.md");
    // The dots stay, but with the slashes replaced they are only part of one file name and cannot
    // climb to a parent directory.
    EXPECT_EQ(named_data_file("/../a", "_x.md"), data / "_.._a_x.md");
}

}  // namespace
}  // namespace velmora::engine
