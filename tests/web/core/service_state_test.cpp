/*
 * Checks the state that requests share: key files on disk, installed settings, the session manager
 * and the open graphs. The payer tests write key files, install settings, run an authorization
 * inside a handler and read back which payer and key it left in the request's context. The session
 * and lifespan tests move a fake clock or delete a graph, then see whether a look-up still
 * succeeds and which files remain. Settings and sessions are reached through global functions, so
 * what one table row installs or creates is there for the next unless it is replaced or removed.
 */
#include <chrono>

#include <gmock/gmock.h>

#include "graph_store/group_admin.hpp"
#include "inference/context.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "sessions/manager.hpp"
#include "settings/settings.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/graphs/lifespan.hpp"
#include "web/core/payer/key_files.hpp"
#include "web/core/payer/payer.hpp"
#include "web/core/wording/verdict_wording.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using inference::Payer;
using sessions::session_manager;

/// What a request that runs `authorize` would pay with.
inference::RequestContext payer_after(const std::function<void()>& authorize) {
    inference::RequestContext seen;
    denied_by_default([&](const http::Request&) {
        authorize();
        // Copied while the handler still runs, right after `authorize`, so it shows what that
        // request would pay with and not what remains once the wrapper has returned.
        seen = inference::request_context();
        return http::Response{};
    })({});
    return seen;
}

// A key of the owner's wins even where the deployment has an operator; without one, the settings
// decide between the device's key, the operator and refusal.
TEST(Payer, FollowsTheOwnersKeyAndThenTheDeployment) {
    save_owner_key("a.b", {.api_key = "older"});
    // Written in quick succession, the two key files could look equally old. Setting this one back
    // by an hour makes "User" the owner of the more recent key beyond doubt.
    fs::last_write_time(apikey_sidecar_path("a.b"),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    save_owner_key("User", {.api_key = "newer"});
    // A session's graph is made with it.
    const auto user = kit::seeded_graph_file("User.db").string();
    // No key is saved for this graph's owner, so its rows show what happens when only the
    // deployment can pay.
    const auto other = kit::seeded_graph_file("Other.db").string();
    const auto shared = kit::seeded_graph_file("shared.db").string();
    struct Case {
        sessions::NewSession session;
        settings::Settings settings;
        Payer payer;
        // A row that leaves this out expects an empty key, so the Denied and Operator rows also
        // check that no person's key travels in the context.
        std::string key;
    };
    // Rows come in groups that differ in one setting. The demo on Other.db, for example, uses the
    // device's key "newer" by default, the operator's account under `operator_mode`, and nothing
    // once `single_user_mode` is off, whereas the same graph without `is_demo` is denied by
    // default.
    for (const auto& [opening, configured, payer, key] : std::vector<Case>{
             {{"individual", "a.b", user}, {.operator_mode = true}, Payer::Byok, "newer"},
             {{"organization", "a.b", user}, {}, Payer::Byok, "older"},
             // A contributor without a key of their own is the device's person.
             {{"organization", "ann", shared}, {}, Payer::Byok, "newer"},
             {{"organization", "ann", shared}, {.single_user_mode = false}, Payer::Denied},
             {{.active_db = other}, {}, Payer::Denied},
             {{.active_db = other}, {.operator_mode = true}, Payer::Operator},
             {{.active_db = other, .is_demo = true}, {}, Payer::Byok, "newer"},
             {{.active_db = other, .is_demo = true}, {.operator_mode = true}, Payer::Operator},
             {{.active_db = other, .is_demo = true}, {.single_user_mode = false}, Payer::Denied},
         }) {
        // Installed before the session is created, so that both its creation and the look-up below
        // run under this row's settings.
        settings::install(configured);
        const auto id = session_manager().create(opening)->session_id;
        const auto paying = payer_after([&] { Session::supply(id); });
        EXPECT_EQ(paying.payer, payer);
        EXPECT_EQ(paying.api_key, key);
        session_manager().remove(id);
    }
}

TEST(SessionTypes, OnlyTheActiveOnesKeepASessionAlive) {
    kit::FakeClock clock;
    // Finding a session names its payer, which must not outlast the test.
    const inference::RequestScope request;
    kit::seeded_graph_file("Clock.db");
    const auto session = session_manager().create({.active_db = "~/.zeq-kg/Clock.db"});
    const auto id = session->session_id;
    const auto last_active = [&] { return session->last_active(); };
    const auto before = last_active();

    clock.advance(clock::Seconds(60));
    // The clock is already 60 seconds on, so if one of these four look-ups refreshed the session,
    // the time below would read `before + 60` instead of `before`.
    Session::supply(id), SessionGraph::supply(id), Dialogue::supply(id), GraphEditor::supply(id);
    EXPECT_EQ(last_active(), before);
    ActiveSession::supply(id);
    EXPECT_EQ(last_active(), before + 60);
    clock.advance(clock::Seconds(60));
    // The session was last refreshed at 60 seconds, and the clock now stands at 120, so only a
    // refresh by this very look-up gives `before + 120`.
    ActiveDialogue::supply(id);
    EXPECT_EQ(last_active(), before + 120);

    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs one common type to loop over.
    for (const auto& look_up : {+[](std::string_view id) { Session::supply(id); },
                                +[](std::string_view id) { Dialogue::supply(id); },
                                +[](std::string_view id) { GraphEditor::supply(id); }}) {
        try {
            look_up("gone");
            ADD_FAILURE() << "an unknown session was found";
        } catch (const http::HttpError& error) {
            EXPECT_EQ(error.status(), 404);
            EXPECT_EQ(error.detail(), "Session not found: gone");
        }
    }
    // An unknown session must leave the request without a payer.
    EXPECT_EQ(payer_after([] { SessionPayer::supply("gone"); }).payer, Payer::Denied);
    session_manager().remove(id);
}

// A graph can be gone in two ways: its file was removed after the session opened, or its group is
// recorded as deleted. Both answer 410 with a wording of their own, not the 404 of an unknown
// session.
TEST(SessionTypes, ASessionWhoseGraphWasDeletedIsGoneRatherThanGivenAnEmptyOne) {
    const inference::RequestScope request;
    const auto identity = kit::seeded_graph_file("Ann.db");
    // Only a path: the test never creates this file, so finding it at the end would mean that a
    // look-up had made it.
    const auto group = settings::data_directory() / "Team.db";
    graph_store::save_group_admin("Team", graph_store::DeletedGroup{.group_name = "Team"})
        .or_throw();
    const std::vector<std::pair<std::string, std::string>> sessions{
        {session_manager().create({.active_db = identity.string()})->session_id,
         "The graph of this session has been deleted."},
        {session_manager().create({.active_db = group.string()})->session_id,
         "Group 'Team' was deleted — refusing to silently recreate its database."},
    };
    // Has to come after both sessions are created, since the case under test is a session that
    // outlives its graph.
    remove_graph(identity);

    for (const auto& [id, detail] : sessions) {
        for (const auto& look_up : {+[](std::string_view id) { Session::supply(id); },
                                    +[](std::string_view id) { SessionGraph::supply(id); },
                                    +[](std::string_view id) { ActiveDialogue::supply(id); }}) {
            EXPECT_THAT([&] { look_up(id); },
                        Throws<http::HttpError>(AllOf(Property(&http::HttpError::status, 410),
                                                      Property(&http::HttpError::detail, detail))));
        }
        session_manager().remove(id);
    }
    // The refusal also holds for a caller that asks for the driver by path, without a session.
    EXPECT_THAT([&] { get_driver(group); },
                Throws<http::HttpError>(Property(&http::HttpError::status, 410)));
    EXPECT_FALSE(fs::exists(identity) || fs::exists(group));
}

// "ann" pays with her own key even under `operator_mode`, while "ben", who has none, falls back to
// the device's key, the operator or a denial, depending on the settings.
TEST(Payer, AContributorIsPaidForAsTheirKeyStatusSays) {
    save_owner_key("User", {.api_key = "the device's"});
    save_owner_key("ann", {.api_key = "hers"});
    struct Case {
        std::string tag;
        settings::Settings settings;
        Payer payer;
        std::string key;
    };
    for (const auto& [tag, configured, payer, key] : std::vector<Case>{
             {"ann", {}, Payer::Byok, "hers"},
             // On one person's machine, whoever speaks there is that person.
             {"ben", {}, Payer::Byok, "the device's"},
             {"ben", {.single_user_mode = false}, Payer::Denied},
             {"ben", {.operator_mode = true}, Payer::Operator},
             {"ann", {.operator_mode = true}, Payer::Byok, "hers"},
         }) {
        settings::install(configured);
        const auto paying = payer_after([&] { ContributorPayer::supply(tag); });
        EXPECT_EQ(paying.payer, payer) << tag;
        EXPECT_EQ(paying.api_key, key) << tag;
        // The key status and the payment must agree, also where both are empty because the
        // operator pays or nobody does.
        EXPECT_EQ(contributors_key(tag).api_key, key) << tag;
    }
}

TEST(Payer, NothingIsLeftForTheNextRequestOrTheNextSpeaker) {
    save_owner_key("ann", {.api_key = "hers", .claude_model = "chosen"});
    const auto hers = payer_after([] { authorize_by_contributor("ann"); });
    EXPECT_EQ(hers.api_key, "hers");
    // The model saved beside the key does not come along with it into the request's context.
    EXPECT_EQ(hers.claude_model, "");

    const auto next = payer_after([] { authorize_by_session_id("unknown"); });
    EXPECT_EQ(next.payer, Payer::Denied);
    EXPECT_EQ(next.api_key, "");
    // Both calls run within one request. "bo" has no key and no device key was saved here, so the
    // second call must replace the payer that "ann" left with a denial.
    EXPECT_EQ(
        payer_after([] { authorize_by_contributor("ann"), authorize_by_contributor("bo"); }).payer,
        Payer::Denied);
}

TEST(KeyFile, IsOnePrivateLine) {
    save_owner_key("../é", {.api_key = "k"});
    const auto file = apikey_sidecar_path("../é");
    // Only the beginning is compared, because the value of `saved_at` changes from run to run.
    EXPECT_THAT(
        kit::read_file(file),
        testing::StartsWith(
            R"({"api_key": "k", "claude_model": "", "openai_model": "", "deepseek_model": "", "saved_at": ")"));
    // Compared for equality, so a single permission for the group or for others fails the test.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(KeyFile, OwnersWhoseNamesTheSafeNameRuleWouldMixKeepTheirOwn) {
    save_owner_key("zoë", {.api_key = "hers"});
    save_owner_key("zoé", {.api_key = "his"});
    EXPECT_EQ(load_owner_key("zoë").api_key, "hers");
    EXPECT_EQ(load_owner_key("zoé").api_key, "his");
    // Replacing the last letter would turn both names into "zo_" and let one owner's key overwrite
    // the other's. Such a name gets eight hex digits in its file name, while "ann" below needs
    // none and keeps the plain form.
    EXPECT_THAT(apikey_sidecar_path("zoë").filename().string(),
                testing::MatchesRegex("zo__[0-9a-f]{8}_apikey\\.json"));
    EXPECT_EQ(apikey_sidecar_path("ann").filename(), "ann_apikey.json");
    EXPECT_NE(apikey_sidecar_path("ann-b"), apikey_sidecar_path("ann.b"));
}

TEST(Graphs, EverySpellingIsOneGraphUntilItIsRemoved) {
    const auto file = kit::seeded_graph_file();
    const auto driver = get_driver("~/.zeq-kg/./User.db");
    EXPECT_EQ(get_driver(file), driver);
    EXPECT_EQ(get_fen_embeddings("~/.zeq-kg/./User.db"), get_fen_embeddings(file));

    remove_graph(file);
    // `driver` was obtained before the removal, so this shows that handles still held elsewhere
    // are closed too.
    EXPECT_FALSE(driver.is_open());
    EXPECT_TRUE(get_fen_embeddings("~/.zeq-kg/./User.db")->empty());
    // Until the schema is set up again, the removed graph's embeddings are empty, as checked
    // above; the 16 entries are there only after this call.
    graph_store::initialize_manifold_schema_kuzu(get_driver(file));
    EXPECT_EQ(get_fen_embeddings(file)->size(), 16);
    close_graphs();
}

TEST(Lifespan, ADemonstrationGraphGoesWithItsSession) {
    kit::FakeClock time;
    const auto orphan = kit::seeded_graph_file("demo_session_0.db");
    const auto kept = kit::seeded_graph_file("demo_x.db");
    // Constructing it already sweeps up: the `demo_session_` file that no session uses goes, while
    // demo_x.db stays. Both files must therefore exist beforehand.
    const Lifespan lifespan;
    EXPECT_FALSE(fs::exists(orphan));

    // Made after `lifespan`, so that the sweep at its construction cannot be what removes it.
    const auto demo = kit::seeded_graph_file("demo_session_1.db");
    // A write to the graph, so that a log file beside the database, if there is one, has to go
    // with it.
    kit::add_leaf(get_driver(demo), "L1", "Logged");
    for (const auto& file : {demo, kept}) session_manager().create({.active_db = file});
    // Three hours without activity make both sessions stale, yet only the `demo_session_` graph
    // loses its file.
    time.advance(std::chrono::hours(3));
    cleanup_stale_sessions();
    EXPECT_FALSE(fs::exists(demo) || fs::exists(demo.string() + ".wal"));
    EXPECT_TRUE(fs::exists(kept));
}

TEST(VerdictWording, DependsOnTheTrack) {
    using engine::Track;
    using engine::Verdict;
    // One verdict reads differently on each track, whereas a transducer error is shown under its
    // raw name on the individual track.
    EXPECT_EQ(verdict_display_label(Verdict::HardVeto, Track::Organization), "Contrary to Right");
    EXPECT_EQ(verdict_display_label(Verdict::HardVeto, Track::Test), "Contradiction in Conception");
    EXPECT_EQ(verdict_display_label(Verdict::TransducerError, Track::Individual),
              "TRANSDUCER_ERROR");
    EXPECT_THAT(verdict_prefix(Verdict::TransducerError, Track::Organization),
                testing::EndsWith("try again.\n\n"));
    EXPECT_EQ(verdict_prefix(Verdict::Coexists, Track::Individual), "");
}

}  // namespace
}  // namespace velmora::web
