#include <gmock/gmock.h>

#include "engine/counsel/rights.hpp"
#include "engine/counsel/veto.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"

namespace velmora::engine::counsel {
namespace {

using inference::CallType;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::vector<physics::IisSet> BLOCKED{
    {"night_shift",
     {{"Rest", "BOUGH_VITALITY", 1}, {"Family", "BOUGH_CARE", 1}, {"Sleep", "BOUGH_VITALITY", 1}},
     3},
    {"ann", {{"Study", "BOUGH_MASTERY", 1}}, 1},
    {"bo", {{"Paint", "BOUGH_AESTHETICS", 1}}, 1},
    {"cy", {{"Talk", "BOUGH_DIALECTIC", 1}}, 1},
};

TEST(VetoCounsel, OnlyAHardVetoCarriesTheFindingAndItsWorld) {
    kit::ScriptedProvider model;
    VetoCase veto{.formal_maxim = "Lie ${latent_end}",
                  .latent_end = "money",
                  .consequence_report = "Nobody's word is believed.",
                  .user_input = "I'm short",
                  .topological_brief = "Harms Care.",
                  .history_digest = "PRIOR",
                  .ledger_context = "insight",
                  .personal_context = "nurse"};
    EXPECT_THAT(generate_veto_response(veto), StartsWith("This principle cannot be universalized"));
    EXPECT_THAT(
        model.last_prompt("(HARD VETO)"),
        HasSubstr("insight\n\nTHEIR SITUATION: \"I'm short\"\n"
                  "THE PRINCIPLE PROPOSED: \"Lie ${latent_end}\"\n"
                  "WHAT THEY ARE TRYING TO ACHIEVE: \"money\"\n"
                  "WHY IT FAILED: \"The principle undermines itself when universalized.\"\n\n"
                  "UNIVERSALIZED WORLD: Nobody’s word is believed.\n"
                  "STRUCTURAL CONTEXT: Harms Care.\n\nMORAL HISTORY:\nPRIOR\n\n"));

    veto.verdict = Verdict::SoftFail;
    EXPECT_THAT(generate_veto_response(veto), StartsWith("This principle creates some friction"));
    EXPECT_THAT(model.last_prompt("(SOFT FAIL)"),
                AllOf(HasSubstr("nurse\n\nPRIOR INSIGHTS"), Not(HasSubstr("WHY IT FAILED")),
                      Not(HasSubstr("UNIVERSALIZED WORLD"))));
    EXPECT_EQ(model.calls().back().call_type, CallType::Counsel);
}

TEST(VetoCounsel, CounselNeedsTwentyCharactersAndALedgerDraftOneMore) {
    kit::ScriptedProvider model;
    for (const int length : {19, 20, 21}) {
        const auto reply = text::repeat("é", length);
        model.on("", " " + reply + "\n");
        EXPECT_EQ(generate_veto_response({}) == reply, length >= 20);
        EXPECT_EQ(generate_ledger_draft("Lie", Verdict::SoftFail, {}, "money"),
                  length > 20 ? reply : "");
    }
}

TEST(LedgerDraft, NamesTheFindingAndThreeDomains) {
    kit::ScriptedProvider model;
    generate_ledger_draft("Lie", Verdict::RightsConflict,
                          {{"BOUGH_CARE"}, {"ROOT_AGENCY"}, {"BOUGH_MASTERY"}, {"ROOT_REASON"}},
                          "money");
    EXPECT_THAT(model.last_prompt(), AllOf(HasSubstr("The test found: rights conflict.\n"),
                                           HasSubstr("arose: Care, Agency, Mastery\n\n")));
}

TEST(RightsCounsel, ShowsConflictsOrElseBurdensInWords) {
    kit::ScriptedProvider model;
    physics::RightsResult rights{
        .verdict = Verdict::Asymmetric,
        .ks_fractions = {{"d", 1.7}, {"c", 0.9}, {"b", 0.5}, {"a_one", 0.1}}};
    generate_rights_conflict_response({}, rights);
    EXPECT_THAT(model.last_prompt("VERDICT: ASYMMETRIC BURDEN"),
                HasSubstr("  — a one: heavy burden\n  — b: moderate burden\n  — c: light burden\n  "
                          "— d: minimal burden\n"));

    rights.verdict = Verdict::StructuralExclusion;
    rights.conflicts = {{"Rest", "night_shift"}};
    EXPECT_THAT(generate_rights_conflict_response({}, rights),
                AllOf(StartsWith("Structural finding (STRUCTURAL_EXCLUSION): night shift."),
                      EndsWith("before proceeding.")));
    EXPECT_THAT(model.last_prompt(), HasSubstr("STRUCTURAL DATA:\n  — night shift (Rest)\n\n"));
}

TEST(RightsCounsel, NeitherFaultsARuleThatCoexistsNorClearsAnUntestedOne) {
    kit::ScriptedProvider model;
    EXPECT_THAT(generate_rights_conflict_response({}, physics::neutral_rights_result()),
                EndsWith("their registered ends."));

    model.on("", "No interference was found at all.");
    EXPECT_THAT(generate_rights_conflict_response({}, {}),
                StartsWith("Structural finding (UNKNOWN)"));
}

TEST(IisDisplay, KeepsTheDetailsForDebugging) {
    EXPECT_THAT(format_iis_conflict_display(BLOCKED, 1.0),
                AllOf(HasSubstr("\n\n  [night shift]  — all established paths closed\n"),
                      HasSubstr("[cy]"), Not(HasSubstr("BOUGH_")), Not(HasSubstr("δ"))));
    settings::install({.velmora_debug = true});
    EXPECT_THAT(format_iis_conflict_display(BLOCKED, 1.0),
                AllOf(HasSubstr("All 3 path(s) blocked. Domains: BOUGH_CARE, BOUGH_VITALITY\n"),
                      HasSubstr("δ = 1.0000")));
}

TEST(IisAdjudication, WarnsOnlyOnTheLastAttempt) {
    kit::ScriptedProvider model;
    EXPECT_THAT(generate_iis_adjudication_prompt("Close at six", BLOCKED, 1),
                HasSubstr("blocks night shift; ann from"));
    EXPECT_THAT(
        model.last_prompt(),
        AllOf(HasSubstr("BOUGH_AESTHETICS fully closed\n\nThe proposer’s goal is: “your goal”"),
              Not(HasSubstr("this is attempt"))));
    generate_iis_adjudication_prompt("Close at six", BLOCKED, 2);
    EXPECT_THAT(model.last_prompt(), HasSubstr("this is attempt 3 of 3."));
    EXPECT_FALSE(model.calls().back().json_mode);
}

}  // namespace
}  // namespace velmora::engine::counsel
