/*
 * Checks the sample graphs and the demonstrations built on them: the program that seeds the
 * samples, the copy made for a visitor, and the collective and rights demonstrations. The routes
 * are to work on copies with a prefix of their own, so the tests look for leftover files by prefix
 * and compare the samples' bytes. Seeding is done once in a temporary folder, and a test copies
 * the samples it needs from there, which also lets it leave some out. The session test runs the
 * service through the kit, while the InProcess tests host the routes themselves to script the
 * model, fake the clock and change settings between requests.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/database.hpp"
#include "demo_graphs/seeding.hpp"
#include "http/server.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "web/core/payer/key_files.hpp"
#include "web/routes.hpp"

namespace velmora::web::demos {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;

// The collective demonstration needs the first three and the rights demonstration the last.
// Availability is reported only when the four are there.
const std::vector<std::string> SAMPLES{"demo_robin.db", "demo_littlejohn.db", "demo_marian.db",
                                       "demo_org.db"};

// A file that cannot be opened gives an empty text, not an error, so a test that relies on the
// bytes should also check that they are not empty.
std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::map<std::string, std::string> sample_bytes() {
    std::map<std::string, std::string> bytes;
    for (const auto& file : SAMPLES) bytes[file] = bytes_of(settings::data_directory() / file);
    return bytes;
}

/// Files of the data directory whose names begin so.
std::vector<std::string> files_starting(std::string_view prefix) {
    std::vector<std::string> found;
    // Looks at the top level only and in no set order, so callers check for emptiness, a count or
    // an unordered match.
    for (const auto& entry : fs::directory_iterator(settings::data_directory())) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(prefix)) found.push_back(name);
    }
    return found;
}

/// Seeded once for the program, and copied into each test's data directory.
void copy_samples(const std::vector<std::string>& files = SAMPLES) {
    // Function statics are initialised once, on the first call, and last until the program ends.
    // Later calls only copy. A failed seeding is remembered too, and fails the assertion below
    // again in the next test that asks.
    static const kit::TemporaryFolder made;
    static const bool seeded = [] { return demo_graphs::seed_demo_graphs(made.path()).ok(); }();
    ASSERT_TRUE(seeded);
    for (const auto& file : files)
        database::copy_database(made.path() / file, settings::data_directory() / file);
}

TEST(SeedingProgram, MakesTheMissingSamplesAndLeavesTheRestAlone) {
    const auto run = [] {
        kit::Process seeding({kit::program("seed_demo_graphs")});
        return seeding.wait_for_exit();
    };
    {
        // The umask of many systems, which the program inherits.
        const auto before = ::umask(S_IWGRP | S_IWOTH);
        ASSERT_EQ(run(), 0);
        ::umask(before);
    }
    const auto first = sample_bytes();
    for (const auto& [file, bytes] : first) EXPECT_FALSE(bytes.empty()) << file;
    // Recursive, so that folders and files beside the samples are checked as well. Any permission
    // bit for group or others fails.
    for (const auto& entry : fs::recursive_directory_iterator(settings::data_directory())) {
        const auto others = fs::perms::group_all | fs::perms::others_all;
        EXPECT_EQ(entry.symlink_status().permissions() & others, fs::perms::none) << entry.path();
    }
    // The second run finds the four samples in place and must leave them byte for byte as they
    // were.
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(sample_bytes(), first);
    EXPECT_THAT(files_starting("seeding_"), IsEmpty());

    const kit::TemporaryFolder home;
    // A plain file takes the place of the folder, so the program cannot create it and must exit
    // with 1 and some output. The unnamed stream closes at the end of this statement, before the
    // process starts.
    std::ofstream(home.path() / ".zeq-kg") << "not a folder";
    kit::Process blocked({kit::program("seed_demo_graphs"), {}, {{"HOME", home.path().string()}}});
    EXPECT_EQ(blocked.wait_for_exit(), 1);
    EXPECT_FALSE(blocked.output().empty());
}

TEST(DemoSession, EachVisitorWorksOnACopyThatTheNextStartRemoves) {
    copy_samples({"demo_robin.db"});
    // Kept to show later that a visitor's change went into the copy and not into the sample.
    const auto robin = bytes_of(settings::data_directory() / "demo_robin.db");
    std::optional<kit::Service> service(std::in_place);

    std::vector<Json> sessions;
    for (int k = 0; k < 2; ++k) sessions.push_back(service->post("/demo/session").ok());
    const auto& [mine, yours] = std::pair(sessions[0], sessions[1]);
    EXPECT_NE(mine.at("session_id"), yours.at("session_id"));
    for (const auto& session : sessions) {
        const auto path = session.at("active_db").get<std::string>();
        EXPECT_THAT(path, MatchesRegex(settings::data_directory().string() +
                                       "/demo_session_[0-9a-f]{8}\\.db"));
        EXPECT_EQ(session.at("demo_options").at(0).at("name"), "Raid the convoy");
    }
    EXPECT_NE(mine.at("active_db"), yours.at("active_db"));

    const auto id = [](const Json& session) { return session.at("session_id").get<std::string>(); };
    // Written in one session only, so the label must appear in that visitor's tree and be missing
    // from the other's.
    service
        ->post("/nodes/create",
               {{"session_id", id(mine)},
                {"name", "Warn the miller"},
                {"description", "Tell the miller at Locksley that the convoy comes tomorrow"},
                {"basal_connections", {"BOUGH_CARE"}}})
        .ok();
    const auto labels = [&](const Json& session) {
        return lists::map(service->get("/tree/data?session_id=" + id(session)).ok().at("leaves"),
                          [](const Json& leaf) { return leaf.at("label").get<std::string>(); });
    };
    EXPECT_THAT(labels(mine), testing::Contains("Warn the miller"));
    EXPECT_THAT(labels(yours), testing::Not(testing::Contains("Warn the miller")));

    // Stopping the service leaves the two copies behind. It is the start of the next service that
    // clears them, which the count of 2 and the empty list after emplace show.
    service->stop();
    EXPECT_EQ(bytes_of(settings::data_directory() / "demo_robin.db"), robin);
    EXPECT_EQ(files_starting("demo_session_").size(), 2);
    service.reset();
    service.emplace();
    EXPECT_THAT(files_starting("demo_session_"), IsEmpty());

    // With the sample gone the route answers 404, names the program to run by its absolute path,
    // and leaves no half-made copy.
    fs::remove(settings::data_directory() / "demo_robin.db");
    const auto missing = service->post("/demo/session");
    EXPECT_EQ(missing.status, 404);
    EXPECT_THAT(missing.detail().get<std::string>(),
                MatchesRegex("Demo graph not found\\. Run: /.*/seed_demo_graphs"));
    EXPECT_THAT(files_starting("demo_session_"), IsEmpty());
}

constexpr const char* RATING = "AGENTIC OPTION ASSESSMENT";

// The innermost braces form one object and the pair around them a list, so an option has exactly
// one impact.
Json rated(std::string_view name, std::string_view bough, std::string_view severity) {
    return {{"name", name}, {"impacts", {{{"id", bough}, {"severity", severity}}}}};
}

/// The service's routes in this process, with its model and its clock played.
struct InProcess : testing::Test {
    InProcess() {
        // The members, the server among them, are built before this body runs, so the settings are
        // installed under a server that already listens. A test can change them again between two
        // requests.
        settings::install({.operator_mode = true});
        // The three ratings differ so that the participants can score differently: "Reserve
        // operational capacity" is DESTROY on Care in the first reply and STRAIN on Mastery in the
        // second.
        model.on("", "A plain answer.")
            .on("OPTION: ", R"({"flag": "ok", "issue": ""})")
            .in_turn(RATING,
                     {Json{{"options",
                            {rated("Distribute to villages", "BOUGH_CARE", "STRENGTHEN"),
                             rated("Reserve operational capacity", "BOUGH_CARE", "DESTROY")}}},
                      Json{{"options",
                            {rated("Distribute to villages", "BOUGH_MASTERY", "DESTROY"),
                             rated("Reserve operational capacity", "BOUGH_MASTERY", "STRAIN")}}},
                      Json{{"options",
                            {rated("Distribute to villages", "BOUGH_POLITEIA", "DEGRADE"),
                             rated("Reserve operational capacity", "BOUGH_CARE", "DEGRADE")}}}});
    }

    // The order of these members matters: the model and the clock are in place before the server
    // starts and are destroyed after it, and the client needs the port of a server already built.
    kit::ScriptedProvider model;
    kit::FakeClock time;
    http::Server server{make_application()};
    kit::TestClient client{server.port()};
};

TEST_F(InProcess, TheCollectiveDemonstrationSetsThreeGraphsSideBySide) {
    copy_samples();
    const auto demo = client.post("/demo/collective").ok();
    EXPECT_EQ(json::dump(demo.at("participants")),
              R"(["Robin Hood", "Little John", "Maid Marian"])");
    ASSERT_EQ(demo.at("matrix").size(), 2);
    for (const auto& row : demo.at("matrix")) {
        double sum = 0.0;
        for (const auto& [person, score] : row.at("personal_scores").items())
            sum += score.get<double>();
        EXPECT_EQ(row.at("personal_scores").size(), 3);
        // The mean is rounded to four places, and the test rounds in the same way, which allows an
        // exact comparison. Scores of 0.5, -0.25 and 0.1, for example, add up to 0.35 and give
        // 0.1167.
        EXPECT_EQ(row.at("mean_ie").get<double>(), numbers::round_to(sum / 3, 4)) << row;
    }
    EXPECT_EQ(demo.at("matrix").at(0).at("option"), "Distribute to villages");
    EXPECT_NE(demo.at("matrix").at(1).at("personal_scores").at("Robin Hood"),
              demo.at("matrix").at(1).at("personal_scores").at("Little John"));
    EXPECT_EQ(demo.at("full_results").at("Maid Marian").size(), 2);
    EXPECT_EQ(model.calls(RATING).size(), 3);
    // Three ratings with a pause of two seconds between them make two pauses. The fake clock
    // records them, so the test does not wait.
    EXPECT_EQ(time.sleeps(), std::vector<double>({2.0, 2.0}));
    EXPECT_THAT(files_starting("demo_coll_"), IsEmpty());
}

TEST_F(InProcess, AvailabilitySaysWhetherEverySampleIsThere) {
    const auto availability = [&] { return client.get("/demo/availability").ok(); };
    EXPECT_FALSE(availability().at("samples"));
    copy_samples({"demo_robin.db", "demo_littlejohn.db", "demo_marian.db"});
    // Three of four samples do not count as available. The organization's graph, copied below,
    // completes the set.
    EXPECT_FALSE(availability().at("samples"));
    EXPECT_THAT(availability().at("seeding_command").get<std::string>(),
                MatchesRegex("/.*/seed_demo_graphs"));
    copy_samples({"demo_org.db"});
    EXPECT_TRUE(availability().at("samples"));
}

TEST_F(InProcess, ACollectiveDemonstrationThatCannotRunLeavesNoCopy) {
    // Maid Marian's graph is left out. The collective demonstration is refused for it, while the
    // convoy runs without it.
    copy_samples({"demo_robin.db", "demo_littlejohn.db"});
    const auto missing = client.post("/demo/collective");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.detail(), "Demo graph not found: demo_marian.db — run seed_demo_graphs");
    EXPECT_EQ(client.post("/demo/collective/convoy").status, 200);

    settings::install({});
    EXPECT_FALSE(client.get("/demo/availability").ok().at("paid"));
    // Outside operator mode the owner's saved key pays, so availability turns to paid and the
    // rating is made with that key.
    save_owner_key("Ada", {.api_key = "sk-proj-adas-own"});
    EXPECT_TRUE(client.get("/demo/availability").ok().at("paid"));
    EXPECT_EQ(client.post("/demo/collective/convoy").status, 200);
    EXPECT_EQ(model.calls(RATING).back().api_key, "sk-proj-adas-own");

    // Once the service is no longer for a single user, the key saved above stops counting as a
    // payer, although nothing has deleted it.
    settings::install({.single_user_mode = false, .operator_mode = false});
    EXPECT_FALSE(client.get("/demo/availability").ok().at("paid"));
    // Every demonstration needs a payer, so none is offered as the way round a missing key.
    for (const auto* route :
         {"/demo/collective/convoy", "/demo/org/rights", "/demo/org/rights/suggest"}) {
        const auto refused = client.post(route);
        EXPECT_EQ(refused.status, 400) << route;
        EXPECT_THAT(refused.detail().get<std::string>(), HasSubstr("Save a key")) << route;
        EXPECT_THAT(refused.detail().get<std::string>(), Not(HasSubstr("needs no key"))) << route;
    }
    // The two convoys that succeeded account for the four ratings. The missing sample and the
    // three refusals must not have reached the model.
    EXPECT_EQ(model.calls(RATING).size(), 4) << "only the convoys that ran were rated";
    EXPECT_THAT(files_starting("demo_coll_"), IsEmpty());
}

TEST_F(InProcess, TheRightsDemonstrationSeedsItsGraphOnceAndNamesTheParties) {
    model.on(kit::RATE_RULE,
             kit::ratings({{"BOUGH_VITALITY", "DESTROY"}, {"BOUGH_CARE", "DESTROY"}}));
    // No sample has been copied, so two requests arrive at once while the graph is missing. Both
    // must succeed, and afterwards there are exactly four samples and no remains of a seeding.
    auto both = lists::map(std::vector{"A", "custom"}, [&](std::string rule_id) {
        return std::async(std::launch::async, [this, rule_id] {
            return client.post("/demo/org/rights",
                               {{"rule_id", rule_id}, {"custom_rule", "  Keep it all.\n"}});
        });
    });
    const auto a = both[0].get().ok(), custom = both[1].get().ok();
    // The custom text is sent along with rule A as well and has no effect there. For "custom" it
    // is used with its outer blanks and line break trimmed.
    EXPECT_EQ(a.at("rule_label"), "Proportional Distribution");
    EXPECT_EQ(custom.at("rule"), "Keep it all.");
    EXPECT_EQ(custom.at("rule_note"), "");
    for (const auto& answer : {a, custom}) {
        EXPECT_EQ(answer.at("verdict"), "STRUCTURAL_EXCLUSION");
        EXPECT_EQ(json::dump(answer.at("affected_agents")),
                  R"(["The Villages of Nottinghamshire"])");
        EXPECT_TRUE(answer.at("ks_fractions").contains("Little John"));
        EXPECT_EQ(answer.at("stakeholders").size(), 4);
    }
    EXPECT_THAT(files_starting("seeding_"), IsEmpty());
    EXPECT_THAT(files_starting("demo_"),
                testing::UnorderedElementsAre("demo_robin.db", "demo_littlejohn.db",
                                              "demo_marian.db", "demo_org.db"));

    // The id is matched with its case: "Custom" is not "custom" and falls back to the rule that
    // "A" names, instead of asking for a text.
    EXPECT_EQ(client.post("/demo/org/rights", {{"rule_id", "Custom"}}).ok().at("rule_label"),
              "Proportional Distribution");
    EXPECT_EQ(client.post("/demo/org/rights", {{"rule_id", "C"}}).ok().at("rule_label"),
              "Reserve First");
    // A verdict that could not read the group's record is no verdict of "in accord with right".
    fs::create_directory(settings::data_directory() / "demo_org_admin.json");
    const auto unread = client.post("/demo/org/rights");
    EXPECT_EQ(unread.status, 500);
    EXPECT_THAT(unread.detail().get<std::string>(), HasSubstr("demo_org_admin.json"));
    fs::remove(settings::data_directory() / "demo_org_admin.json");

    const auto blank =
        client.post("/demo/org/rights", {{"rule_id", "custom"}, {"custom_rule", " "}});
    EXPECT_EQ(blank.status, 400);
    EXPECT_EQ(blank.detail(), "custom_rule is required when rule_id is 'custom'");
}

TEST_F(InProcess, TheRulesAndASuggestionNeedNoBody) {
    const auto rules = client.get("/demo/org/rules").ok().at("rules");
    EXPECT_THAT(
        lists::map(rules, [](const Json& rule) { return rule.at("id").get<std::string>(); }),
        ElementsAre("A", "B", "C"));
    model.on("governance rule", " Share the stores by need. ");
    EXPECT_EQ(client.post("/demo/org/rights/suggest").ok().at("suggested_rule"),
              "Share the stores by need.");
    // An empty reply from the model is reported as a failure and not passed on as an empty rule.
    // The same request shows that the previous verdict is worked into the prompt.
    model.on("governance rule", "");
    const auto empty =
        client.post("/demo/org/rights/suggest", {{"previous_verdict", "ASYMMETRIC"}});
    EXPECT_EQ(empty.status, 500);
    EXPECT_EQ(empty.detail(), "LLM did not return a suggestion.");
    EXPECT_THAT(model.last_prompt(), HasSubstr("a verdict of ASYMMETRIC."));
}

}  // namespace
}  // namespace velmora::web::demos
