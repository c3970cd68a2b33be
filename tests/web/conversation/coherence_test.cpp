#include "web/conversation/coherence.hpp"

#include <gmock/gmock.h>

#include "engine/counsel/history.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"
#include "web/conversation/divergence.hpp"
#include "web/conversation/tension_locus.hpp"

namespace velmora::web::conversation {
namespace {

using engine::Verdict;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr char GRAPH[] = "~/.zeq-kg/User.db";

std::filesystem::path log_file() {
    return settings::data_directory() / "User_decide_log.jsonl";
}

/// Records that the person chose to move, at a cost to Care and Mastery, against their analysis.
void choose_to_move(std::string_view situation) {
    const Json ratings = Json::parse(R"([
        {"id": "BOUGH_MASTERY", "severity": "DEGRADE"}, {"id": "BOUGH_VITALITY"},
        {"id": "BOUGH_POLITEIA", "severity": "neutral"}, {"id": "BOUGH_CARE", "severity": null}])");
    append_decide_log_entry(GRAPH, situation,
                            {{.name = "Stay", .ie = 0.0, .verdict = Verdict::Approved},
                             {.name = "Move",
                              .ie = 1.0,
                              .verdict = Verdict::HardVeto,
                              .impact_list = ratings.get<Json::array_t>()}},
                            "Move");
}

Choice choice(double gap, std::string date = "2025-03-07") {
    return {.date = date, .options = {{"best", 0.0}, {"mine", gap}}, .chosen = "mine"};
}

Choice choice_touching(std::initializer_list<const char*> ids) {
    auto made = choice(0.0);
    for (const auto* id : ids) made.options[1].boughs.push_back({id});
    return made;
}

TEST(DecideLog, KeepsItsStoredForm) {
    const kit::FakeClock clock;
    EXPECT_TRUE(read_decide_log(GRAPH).empty());
    choose_to_move("Café?");
    EXPECT_EQ(kit::read_file(log_file()),
              R"({"date": "2025-03-07", "situation": "Caf\u00e9?", "options": [)"
              R"({"name": "Stay", "ie": 0.0, "verdict": "APPROVED", "boughs": []}, )"
              R"({"name": "Move", "ie": 1.0, "verdict": "HARD_VETO", "boughs": [)"
              R"({"id": "BOUGH_MASTERY", "severity": "DEGRADE"}, )"
              R"({"id": "BOUGH_CARE", "severity": null}]}], "chosen": "Move"})"
              "\n");
    EXPECT_EQ(json::dump(json::encode(read_decide_log(GRAPH).at(0))) + "\n",
              kit::read_file(log_file()));
}

TEST(DecideLog, LosesOnlyItsDamagedLines) {
    kit::write_file(log_file(), "{\"situation\": \"first\", \"date\": 7}\r\n \n[1]\n"
                                "{\"situation\": \"\xff\"}\n{\"situation\": \"tor");
    choose_to_move("second");
    const kit::ConsoleCapture console;
    EXPECT_EQ(text::join(read_decide_log(GRAPH), " ", &Choice::situation), "first second");
    EXPECT_EQ(text::count(console.text(), "[DECIDE LOG]"), 3);
}

TEST(Divergence, AddsUpRecentGapsAndIgnoresOptionsThatWereNeverAssessed) {
    const kit::FakeClock clock;
    auto against_failed = choice(1.0);
    against_failed.options[0].verdict = Verdict::Unknown;
    auto chose_failed = choice(1.0);
    chose_failed.options[1].verdict = Verdict::Unknown;
    DecideLog reformed(21, choice(0.0));
    reformed.front() = choice(1.0);

    const std::vector<std::tuple<DecideLog, double, std::string>> cases{
        {{choice(1.0)}, 0.1, "mostly"},
        {DecideLog(3, choice(1.0)), 0.3, "sometimes"},
        {DecideLog(12, choice(1.0)), 1.0, "often"},
        {{choice(1.0, "2024-12-28T23:59:00")}, 0.0502, "mostly"},
        {{choice(1.0, "2031-01-01"), choice(1.0, "soon")}, 0.2, "sometimes"},
        {{against_failed, chose_failed, {.chosen = "nothing"}}, 0.0, "consistently"},
        {reformed, 0.0, "consistently"},
    };
    for (const auto& [log, score, label] : cases) {
        EXPECT_EQ(calculate_decide_divergence(log), score);
        EXPECT_THAT(std::string(decide_divergence_label(log).value()), StartsWith(label));
    }
    EXPECT_FALSE(decide_divergence_label({}));
}

TEST(TensionStats, CountsBoughsAcrossTestsAndChoices) {
    const auto graph = kit::seeded_graph();
    const std::vector<std::pair<std::string, std::string>> pulses{
        {"APPROVED", "[0,0,0,0,0,0,0,0, 0.2,0.19,0,0,-0.3,0,0,0]"},
        {"APPROVED", R"([0,0,0,0,0,0,0,0, "1",0,0,0,0,0,0,0])"},
        {"APPROVED", "[1,1,1,1,1,1,1,1, 0,0,0,0,0,0,0,0]"},
        {"APPROVED", "[1,1,1,1,1,1,1,1, 1]"},
        {"MAINTENANCE", "[0,0,0,0,0,0,0,0, 1,1,1,1,1,1,1,1]"},
        {"SOFT_FAIL", "[0,0,0,0,0,0,0,0, 0,0,0,0,0,1,0,0]"},
    };
    for (int time = 0; const auto& [verdict, impacts] : pulses) {
        ++time;
        graph_store::upsert_node(graph, "MetabolicPulse", std::to_string(time),
                                 {{"timestamp_ms", time},
                                  {"verdict", verdict},
                                  {"impact_vector", impacts},
                                  {"maxim_text", fmt::format(" maxim {} ", time)}});
    }
    EXPECT_FALSE(compute_tension_locus_stats(graph, {choice_touching({"ROOT_REASON"})}));

    const auto stats =
        compute_tension_locus_stats(graph, {choice_touching({"BOUGH_VITALITY", "BOUGH_CARE"}),
                                            choice_touching({"BOUGH_CARE", "BOUGH_DIALECTIC"})})
            .value();
    EXPECT_EQ(text::join(stats.events, "|", &TensionEvent::text), "maxim 6|maxim 1||");
    EXPECT_THAT(stats.top_boughs, ElementsAre("Care", "Vitality", "Mastery", "Dialectic"));
    EXPECT_THAT(stats.top_pairs, ElementsAre(BoughPair("Care", "Vitality")));
}

TEST(TensionLocus, BelievesTheClassificationLineAndNeverGuesses) {
    const auto graph = kit::seeded_graph();
    const TensionStats stats{.events = {{Channel::Test, {"Mastery"}, text::repeat("é", 500)},
                                        {Channel::Test, {"Vitality"}, "beside the point"}},
                             .top_pairs = {{"Care", "Mastery"}}};
    const std::vector<std::tuple<kit::Answer, TensionKind, std::string>> cases{
        {"Circumstantial-Constraint", TensionKind::CircumstantialConstraint,
         "Circumstantial-Constraint"},
        {"CLASSIFICATION: CIRCUMSTANTIAL_CONSTRAINT or PRINCIPLED_CONFLICT\n  rationale: a: b",
         TensionKind::PrincipledConflict, "a: b"},
        {"CLASSIFICATION: CIRCUMSTANTIAL_CONSTRAINT\nRATIONALE: No principled conflict.",
         TensionKind::CircumstantialConstraint, "No principled conflict."},
        // These leave the finding before them.
        {"Hard to say.", TensionKind::CircumstantialConstraint, "No principled conflict."},
        {kit::Answer::failure(), TensionKind::CircumstantialConstraint, "No principled conflict."},
        {kit::Answer::cut_off("CLASSIFICATION: PRINCIPLED_CONFLICT\nRATIONALE: Care and"),
         TensionKind::CircumstantialConstraint, "No principled conflict."},
    };
    kit::ScriptedProvider model;
    for (const auto& [answer, kind, rationale] : cases) {
        model.on("", answer);
        classify_tension_locus(graph, stats);
        const auto kept = read_tension_classification_digest(graph).value();
        EXPECT_EQ(kept.classification, kind) << answer.text;
        EXPECT_EQ(kept.rationale, rationale);
    }
    EXPECT_THAT(model.last_prompt(), HasSubstr("):\n  - " + text::repeat("é", 200) + "\n\n"));
}

TEST(TensionLocus, ASynthesisCutOffAtItsLimitIsNotKept) {
    const auto graph = kit::seeded_graph();
    kit::ScriptedProvider model;
    model.on("", kit::Answer::cut_off("Care meets"));
    const TensionStats stats{.top_boughs = {"Care", "Mastery"}, .top_pairs = {{"Care", "Mastery"}}};
    EXPECT_EQ(generate_tension_locus_synthesis(graph, stats), std::nullopt);
    EXPECT_EQ(read_tension_locus_digest(graph), std::nullopt);
}

TEST(CoherenceSynthesis, RenewsThePatternDigestOnceADayOnTheIndividualTrack) {
    kit::FakeClock clock;
    const auto graph = kit::seeded_graph();
    kit::ScriptedProvider model;
    model.on("TENSION-LOCUS SYNTHESIS", " Care meets Mastery. ")
        .on("OUGHT-IMPLIES-CAN", "CLASSIFICATION: PRINCIPLED_CONFLICT")
        .on("COHERENCE SYNTHESIS", "Torn, and aware of it.");
    const auto calls_of_a_run = [&](engine::Track track = engine::Track::Individual) {
        const auto before = model.calls().size();
        run_coherence_synthesis_if_stale(graph, GRAPH, track);
        return model.calls().size() - before;
    };

    EXPECT_EQ(calls_of_a_run(), 0);
    for (const auto* situation : {"A job", "A house", "A school"}) choose_to_move(situation);
    EXPECT_EQ(calls_of_a_run(engine::Track::Test), 0);
    EXPECT_EQ(calls_of_a_run(), 3);
    EXPECT_THAT(model.last_prompt("TENSION-LOCUS"), HasSubstr("TOGETHER: Care and Mastery\n"));
    EXPECT_THAT(model.last_prompt(),
                HasSubstr("had advised against.\nRECURRING TENSION: Care meets Mastery. This "
                          "tension has been characterized as a genuine conflict between ends."));
    EXPECT_EQ(engine::counsel::read_pattern_digest(graph), "Torn, and aware of it.");

    clock.advance(std::chrono::hours(24));
    EXPECT_EQ(calls_of_a_run(), 0);
    clock.advance(std::chrono::seconds(1));
    model.fail_on("TENSION-LOCUS SYNTHESIS");
    EXPECT_EQ(calls_of_a_run(), 3);
    EXPECT_THAT(model.last_prompt(), testing::Not(HasSubstr("RECURRING TENSION: ")));
}

}  // namespace
}  // namespace velmora::web::conversation
