/*
 * Takes group projects through the service's HTTP routes: creating them, registering options,
 * checking readiness, assessing, deciding and exchanging sealed artifacts with people on other
 * machines. The fixture starts a service with a scripted model, and its helpers seed graphs, open
 * sessions and add Leaves. OneMachine builds on it with a device owner who can be reached by two
 * names. Most tests create a project, act on it and then read its results page, which shows what
 * was really stored.
 */
#include <cmath>
#include <filesystem>
#include <future>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/collective/blobs.hpp"
#include "http/url.hpp"
#include "kit/blobs.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "physics/ends.hpp"
#include "support/crypto.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// The scripted model is told by this text which calls to answer, hold or fail, and the tests use
// it to find the calls again.
constexpr char RATING[] = "AGENTIC OPTION ASSESSMENT";

Json rated(std::string_view name, std::string_view bough, std::string_view severity) {
    return {{"name", name}, {"impacts", {{{"id", bough}, {"severity", severity}}}}};
}

/// Ann's home is kind to "Stay" and hard on "Move".
const Json RATINGS = {
    {"options",
     {rated("Stay", "BOUGH_CARE", "STRENGTHEN"), rated("Move", "BOUGH_CARE", "DESTROY")}}};

// Differs on purpose in form: one name has blanks around it, and the description comes once as
// "desc" and once as "description".
const Json OPTIONS = {{{"name", " Stay "}, {"desc", "Keep the flat"}},
                      {{"name", "Move"}, {"description", "Take the job"}}};

// Collects one key from a list of objects, in the list's order, so that a test can compare a whole
// column at once.
std::vector<std::string> column(const Json& entries, std::string_view key) {
    return lists::map(entries, [&](const Json& entry) { return json::plain(entry.at(key)); });
}

struct Collective : testing::Test {
    /// A session on the person's own graph, which lies in the data directory.
    std::string session_of(std::string_view person) const {
        // The graph is seeded before the session opens on it, and the file name is what ties it to
        // the participant of that name.
        const auto file = kit::seeded_graph_file(std::string(person) + ".db");
        return service->open_session({{"active_db", file.string()}});
    }

    /// A Leaf of the person's that furthers the Bough.
    void give_leaf(const std::string& session, std::string_view bough) const {
        // The name is built from the Bough, so one person can be given a Leaf for each Bough
        // without two sharing a name.
        service
            ->post("/nodes/create", {{"session_id", session},
                                     {"name", fmt::format("Tending {}", bough)},
                                     {"description", "Running the food bank every Tuesday morning"},
                                     {"basal_connections", {bough}}})
            .ok();
    }

    // Returns the reply as it came, so that a test can look at a refusal. Callers that need
    // success add ok().
    kit::HttpReply post(std::string_view path, const Json& body) const {
        return service->post(path, body);
    }

    // Works only for a project named Home, which the test must have created before.
    std::string readiness() const {
        return json::plain(
            post("/project/Home/readiness-check", {{"options", OPTIONS}}).ok().at("overall"));
    }

    // Optional so that a test can end this service and start another in its place on the same
    // data.
    std::optional<kit::Service> service{std::in_place};
};

TEST_F(Collective, ACoordinatorSetsUpChecksAssessesAndDecides) {
    const auto ann = session_of("Ann"), bob = session_of("Bob");
    const auto created =
        post("/project/create", {{"name", " Home "}, {"participants", {" Bob ", "", "Ann", "Bob"}}})
            .ok();
    EXPECT_EQ(created.at("file_key"), "Home");
    // Names are trimmed and the blank one is dropped, but the repeated Bob is still listed. The
    // assessment further down runs him only once.
    EXPECT_EQ(created.at("participants"), Json({"Bob", "Ann", "Bob"}));
    EXPECT_EQ(post("/project/Home/options", {{"options", OPTIONS}}).ok().at("options_registered"),
              Json({"Stay", "Move"}));

    // The gate is taken through its three answers: blocked while nobody has a Leaf, gaps while Ann
    // has four Boughs and Bob has them all, ready once Ann has the last four as well.
    EXPECT_EQ(readiness(), "blocked");
    for (const auto bough : physics::BOUGH_IDS) give_leaf(bob, bough);
    for (const auto bough : physics::BOUGH_IDS.first(4)) give_leaf(ann, bough);
    EXPECT_EQ(readiness(), "gaps");
    for (const auto bough : physics::BOUGH_IDS.last(4)) give_leaf(ann, bough);
    EXPECT_EQ(readiness(), "ready");
    EXPECT_THAT(service->model.calls(), IsEmpty()) << "the gate spends nothing";

    service->model.on(RATING, json::dump(RATINGS));
    // The name in the path is reduced to its file key, so " Home!" reaches the project Home.
    const auto run = post("/project/" + http::percent_encode(" Home!") + "/assess-all",
                          {{"options", OPTIONS}, {"session_id", ann}})
                         .ok();
    EXPECT_EQ(run.at("participants_run"), Json({"Ann", "Bob"}));
    EXPECT_EQ(column(run.at("matrix"), "option"), (std::vector<std::string>{"Stay", "Move"}));
    EXPECT_EQ(run.at("results_url"), "/project/Home/results");
    EXPECT_EQ(run.at("setup_url"), "/project/Home/setup");
    const auto& move = run.at("matrix").at(1);
    // Both have Leaves for the same Boughs and the model rates both alike, so a difference could
    // come only from the calculation.
    EXPECT_EQ(move.at("personal_scores").at("Ann"), move.at("personal_scores").at("Bob"));
    EXPECT_GT(move.at("mean_comportment").get<double>(), 0.0);

    // An option is found whatever its case and outer blanks, and the answer gives the registered
    // spelling.
    const auto ratified =
        post("/project/Home/decision/ratify", {{"option_name", "  sTAY "}, {"rationale", " Kin "}})
            .ok();
    EXPECT_EQ(ratified.at("option"), "Stay");
    EXPECT_EQ(ratified.at("rationale"), "Kin");
    const auto contested =
        post("/project/Home/decision/contest", {{"option_name", "MOVE"}, {"contested_by", " "}})
            .ok();
    EXPECT_EQ(contested.at("option"), "Move");
    // A blank name counts as none given.
    EXPECT_EQ(contested.at("contested_by"), "unknown");
    // A blank inside the name does matter: "St ay" is not "Stay".
    EXPECT_EQ(post("/project/Home/decision/ratify", {{"option_name", "St ay"}}).status, 404);

    const auto results = service->get("/project/Home/results").ok();
    // Two people times two options gives four rows, grouped by person.
    EXPECT_EQ(column(results.at("assessments"), "person"),
              (std::vector<std::string>{"Ann", "Ann", "Bob", "Bob"}));
    EXPECT_THAT(column(results.at("ratified_decisions"), "option_name"), ElementsAre("Stay"));
    EXPECT_THAT(column(results.at("contestations"), "option_name"), ElementsAre("Move"));
    // Reading the page must not alter the hash.
    EXPECT_EQ(service->get("/project/Home/results").ok().at("content_hash"),
              results.at("content_hash"));
    const auto setup_hash = service->get("/project/Home/setup").ok().at("content_hash");
    EXPECT_EQ(json::plain(setup_hash).size(), 16u);

    // The first service is stopped before the second opens the same files. Equal hashes afterwards
    // show that they depend on what is stored and not on the running process.
    service->stop();
    service.emplace();
    EXPECT_EQ(service->get("/project/Home/results").ok().at("content_hash"),
              results.at("content_hash"));
    EXPECT_EQ(service->get("/project/Home/setup").ok().at("content_hash"), setup_hash);
    post("/project/Home/options", {{"options", {{{"name", "Wait"}}, {{"name", "Stay"}}}}}).ok();
    // One option was exchanged for another, so the setup hash has to move.
    EXPECT_NE(service->get("/project/Home/setup").ok().at("content_hash"), setup_hash);
}

TEST_F(Collective, NamesReachOneProjectAndOnlyFilesOfTheirOwn) {
    // Gives back the raw reply, because many of the names below are meant to be refused.
    const auto created = [&](std::string_view name, const Json& participants = Json::array()) {
        return post("/project/create", {{"name", name}, {"participants", participants}});
    };
    // The file key drops the apostrophe and turns the blank into an underscore.
    EXPECT_EQ(created("Bob's trip").ok().at("file_key"), "Bobs_trip");
    EXPECT_EQ(post("/project/Bobs_trip/options", {{"options", OPTIONS}}).status, 200);
    // One bad entry is enough to refuse the list: a bare number in the first, a number as
    // description in the second.
    for (const auto* ill_typed :
         {R"([1, {"name": "A"}])", R"([{"name": "A", "desc": 5}, {"name": "B"}])"}) {
        EXPECT_EQ(post("/project/Bobs_trip/options", {{"options", Json::parse(ill_typed)}}).status,
                  422)
            << ill_typed;
    }
    // A project's name passes the rule of every name, which leaves no path in it.
    EXPECT_EQ(created("a/b c").status, 400);
    // "Plan (A)" and "Plan A" both shorten to the key Plan_A. The first name may be given again,
    // even with blanks around it, but the second is another project and must not take over the
    // file.
    EXPECT_EQ(created("Plan (A)").ok().at("file_key"), "Plan_A");
    EXPECT_EQ(created(" Plan (A) ").status, 200) << "the same project again";
    EXPECT_EQ(json::plain(created("Plan A").detail()),
              "Another project already uses the file key 'Plan_A'.");
    EXPECT_EQ(json::plain(created(" ").detail()), "Project name required");
    // A name of signs alone leaves nothing for a file key, and is told apart from a blank one.
    EXPECT_EQ(json::plain(created("!!").detail()), "Invalid project name");
    // A number is accepted as a participant and stored as text, while an object has no such
    // reading and is refused.
    EXPECT_EQ(created("Seven", {7}).ok().at("participants"), Json({"7"}));
    EXPECT_EQ(created("Odd", {Json::object()}).status, 422);
    // Ann is a fine name, but one participant that holds a path refuses the whole project, so no
    // file may be left for it.
    for (const auto* elsewhere : {"projects/Trip", "../Ann", "_deleted_groups/team"}) {
        EXPECT_EQ(created("Sneak", {"Ann", elsewhere}).status, 400) << elsewhere;
    }
    EXPECT_FALSE(fs::exists(environment::home() / ".zeq-kg/projects/Sneak.db"));

    const auto ann = kit::seeded_graph_file("Ann.db");
    // The time of the last write is kept to show that the requests below do not touch Ann's graph.
    const auto before = fs::last_write_time(ann);
    // Encoded, the slashes stay inside one segment of the path, so the whole text arrives as a
    // project name instead of choosing another route.
    const auto climbing = http::percent_encode("a/../../Ann");
    EXPECT_EQ(json::plain(service->get("/project/" + climbing).detail()),
              "Project not found: a/../../Ann");
    for (const auto* route : {"/options", "/readiness-check"}) {
        EXPECT_EQ(post("/project/" + climbing + route, {{"options", OPTIONS}}).status, 404);
    }
    EXPECT_EQ(fs::last_write_time(ann), before);
    // The page gives the file key as the name here, not "Plan (A)".
    EXPECT_EQ(service->get("/project/Plan_A").ok().at("name"), "Plan_A");
}

TEST_F(Collective, PeopleOfThisMachineAreFoundByTheNamesThatTheyGave) {
    const auto ben = settings::data_directory() / "Ben.db";
    {
        // The inner block lets go of the graph before the service opens the same file.
        const auto graph = kit::seeded_graph(ben);
        graph_store::upsert_node(graph, "Person", "person_individual", {{"name", "Benedikt"}});
    }
    post("/user/setup", {{"name", "Ada"}}).ok();
    service->open_session();
    service->open_session({{"active_db", ben.string()}});
    session_of("Cleo");
    // The owner is the name that the person gave, if there is one: Ben's file belongs to Benedikt
    // and the device's graph to Ada. Cleo gave none, so her file's name stands in.
    EXPECT_EQ(service->get("/collective/local-graphs").ok().at("graphs"), Json::parse(R"([
        {"graph": "Ben", "owner": "Benedikt"},
        {"graph": "Cleo", "owner": "Cleo"},
        {"graph": "User", "owner": "Ada"}])"));

    post("/project/create", {{"name", "Home"}, {"participants", {"Ada", "Benedikt", "Cleo"}}}).ok();
    const auto checked = post("/project/Home/readiness-check", {{"options", OPTIONS}}).ok();
    // Three people are found by their given names, although two of the files are called otherwise.
    EXPECT_EQ(checked.at("by_person").size(), 3) << checked;
}

/// The device's person, who gave the name "ana" on the first page, with one Leaf.
struct OneMachine : Collective {
    // Runs after the base fixture has started its service. The name is given before the session
    // opens, and the session names no graph, so it lands on the device's own, User.
    OneMachine() {
        post("/user/setup", {{"name", "ana"}}).ok();
        device = service->open_session();
        give_leaf(device, "BOUGH_CARE");
        service->model.on(RATING, json::dump(RATINGS));
    }

    Json assess_all(std::string_view project) const {
        return post(fmt::format("/project/{}/assess-all", project),
                    {{"options", OPTIONS}, {"session_id", device}})
            .ok();
    }

    /// The artifact of the device's graph, as a second tab on this machine makes it.
    std::string artifact_of_device(std::string_view project) const {
        // The project must have options by now, since an invite is refused without them.
        const auto invite = service->get(fmt::format("/project/{}/invite", project)).ok();
        const auto answered = post("/collective/participant-assess",
                                   {{"session_id", device}, {"invite", invite.at("invite")}})
                                  .ok();
        // The artifact carries the graph's name and not "ana", which is what the tests below rely
        // on.
        EXPECT_EQ(answered.at("participant_name"), "User");
        return json::plain(answered.at("artifact"));
    }

    kit::HttpReply submit(std::string_view project, const std::string& artifact) const {
        return post(fmt::format("/project/{}/participant/submit", project),
                    {{"artifact", artifact}});
    }

    std::string device;
};

TEST_F(OneMachine, AGraphIsOnePersonWhateverNameReachesIt) {
    const auto create = [&](const Json& participants) {
        return post("/project/create", {{"name", "Home"}, {"participants", participants}});
    };
    // Both names lead to the same graph, and counting it twice would give one person two voices.
    EXPECT_EQ(json::plain(create({"ana", "User"}).detail()),
              "'ana' and 'User' are one person: both name the graph User. Give each person once.");
    create({"ana", "ben"}).ok();
    // The check also covers people already in the project: ana is listed, so User is refused on a
    // later call.
    EXPECT_EQ(create({"User"}).status, 400) << "nor under another name later";

    const auto checked = post("/project/Home/readiness-check", {{"options", OPTIONS}}).ok();
    // ben is listed but has no graph on this machine, so he is set aside and does not hold up the
    // others.
    EXPECT_THAT(column(checked.at("not_assessed"), "name"), ElementsAre("ben"));
    const auto run = assess_all("Home");
    EXPECT_EQ(run.at("participants_run"), Json({"ana"}));
    EXPECT_THAT(column(run.at("not_assessed"), "why"),
                ElementsAre(StartsWith("ben has no graph on this computer. Send them the invite "
                                       "from “Participants elsewhere”")));

    // ana answers the invite on her own graph as well, where it is named "User".
    const auto results = service->get("/project/Home/results").ok();
    // assess-all has already recorded ana's graph, so an artifact made from that same graph must
    // be turned away as a conflict.
    const auto twice = submit("Home", artifact_of_device("Home"));
    EXPECT_EQ(twice.status, 409);
    // The refusal should speak of the person by the name in the project, so the graph's name User
    // must not slip into it.
    EXPECT_THAT(json::plain(twice.detail()),
                AllOf(StartsWith("This artifact was made on this computer, from the graph of "
                                 "“ana”. An assessment from the graph of “ana” is recorded in "
                                 "this project already"),
                      Not(HasSubstr("User")), Not(HasSubstr("'"))));
    EXPECT_EQ(service->get("/project/Home/results").ok(), results);

    // Another machine's device graph is named "User" too, and is someone else's.
    const Json elsewhere = {{"participant_name", "User"},
                            {"furthers", {{"Choir", {{"BOUGH_AESTHETICS", 0.8}}}}},
                            {"options", {{{"name", "Stay"}}, {{"name", "Move"}}}}};
    // The name alone does not decide who someone is: this User is accepted and listed as a third
    // participant beside ana and ben.
    EXPECT_EQ(submit("Home", kit::sealed(elsewhere)).ok().at("participant"), "User");
    EXPECT_THAT(column(service->get("/project/Home/results").ok().at("participants"), "name"),
                testing::UnorderedElementsAre("ana", "ben", "User"));
}

/// A mediation of hers makes her no second graph, which her name would reach from then on.
TEST_F(OneMachine, AfterHerMediationHerNamesStillReachHerOneGraph) {
    post("/mediate/async/session/create",
         {{"stakeholder_a", "ana"}, {"stakeholder_b", "ben"}, {"contributor_tag", "ana"}})
        .ok();
    // Were there a second graph for ana by now, the two names would no longer meet and this
    // project would be accepted.
    EXPECT_EQ(post("/project/create", {{"name", "Home"}, {"participants", {"ana", "User"}}}).status,
              400);
    post("/project/create", {{"name", "Home"}, {"participants", {"ana", "ben"}}}).ok();
    post("/project/Home/options", {{"options", OPTIONS}}).ok();
    const auto checked = post("/project/Home/readiness-check", {{"options", OPTIONS}}).ok();
    // Her one Leaf furthers BOUGH_CARE, so finding exactly that Bough shows that "ana" still leads
    // to the device's graph and not to an empty new one.
    EXPECT_EQ(checked.at("by_person").at("ana").at("wired_boughs"), Json({"BOUGH_CARE"}));

    // The artifact says User, yet it is recorded under the name that the project knows.
    EXPECT_EQ(submit("Home", artifact_of_device("Home")).ok().at("participant"), "ana");
    EXPECT_THAT(column(service->get("/project/Home/results").ok().at("participants"), "name"),
                ElementsAre("ana", "ben"));
}

TEST_F(OneMachine, AnArtifactOfAGraphHereStandsForItsPersonAndIsNotAssessedAgain) {
    session_of("Cleo");
    post("/project/create", {{"name", "Trip"}, {"participants", {"ana", "Cleo"}}}).ok();
    post("/project/Trip/options", {{"options", OPTIONS}}).ok();
    // The artifact comes before the assessment here, the reverse of the earlier test, and must
    // count just as well.
    const auto submitted = submit("Trip", artifact_of_device("Trip")).ok();
    EXPECT_EQ(submitted.at("participant"), "ana");

    const auto run = assess_all("Trip");
    // Cleo alone is run, since assessing ana again would record her twice.
    EXPECT_EQ(run.at("participants_run"), Json({"Cleo"}));
    EXPECT_THAT(column(run.at("not_assessed"), "why"),
                ElementsAre("ana answered the invite with a sealed artifact, which is recorded."));
    // Two rows each: ana's come from the artifact and Cleo's from the run.
    EXPECT_EQ(column(service->get("/project/Trip/results").ok().at("assessments"), "person"),
              (std::vector<std::string>{"ana", "ana", "Cleo", "Cleo"}));
}

TEST_F(Collective, TheListingNamesEachFileAndSkipsADamagedOne) {
    // Created in the order b, a.x, to show that the listing sorts by file key.
    post("/project/create", {{"name", "b"}, {"participants", {"Ann"}}}).ok();
    post("/project/create", {{"name", "a.x"}, {"participants", Json::array()}}).ok();
    const auto folder = environment::home() / ".zeq-kg/projects";
    // Neither file is a database, but only the one without a leading dot is looked at, so the log
    // must hold a single complaint.
    kit::write_file(folder / "broken.db", "not a database");
    kit::write_file(folder / ".hidden.db", "not a database");
    const auto projects = service->get("/project/groups").ok().at("projects");
    EXPECT_EQ(column(projects, "file_key"), (std::vector<std::string>{"ax", "b"}));
    // The project after the damaged file in the folder is still listed in full, with its people
    // and status.
    EXPECT_EQ(projects.at(1).at("participants"), Json({"Ann"}));
    EXPECT_EQ(projects.at(1).at("status"), "ACTIVE");
    // The output is read once the service has ended, when it can no longer grow.
    service->stop();
    EXPECT_EQ(text::count(service->process.output(), "[project/groups] "), 1);
    EXPECT_THAT(service->process.output(), HasSubstr("[project/groups] broken: "));
}

TEST_F(Collective, WithoutAPayerNothingIsSpentAndTheOptionsStay) {
    // Replaces the fixture's service by one with other settings, before any graph or project
    // exists.
    service.emplace("");
    const auto ann = session_of("Ann");
    post("/project/create", {{"name", "Home"}, {"participants", {"Ann"}}}).ok();
    const auto run = post("/project/Home/assess-all", {{"options", OPTIONS}, {"session_id", ann}});
    EXPECT_EQ(run.status, 400);
    EXPECT_THAT(json::plain(run.detail()), testing::Not(IsEmpty()));
    const auto local =
        post("/collective/participant-assess", {{"session_id", ann}, {"options", OPTIONS}});
    EXPECT_EQ(local.status, 400);
    // Both ways of assessing must refuse with the same explanation.
    EXPECT_EQ(local.detail(), run.detail());
    EXPECT_THAT(service->model.calls(), IsEmpty());
    // The options sent with the refused run are kept, so the coordinator need not type them again.
    EXPECT_EQ(column(service->get("/project/Home").ok().at("options"), "name"),
              (std::vector<std::string>{"Stay", "Move"}));
}

TEST_F(Collective, PagesReadAProjectWhileItIsAssessed) {
    const auto ann = session_of("Ann");
    post("/project/create", {{"name", "Home"}, {"participants", {"Ann"}}}).ok();
    service->model.on(RATING, json::dump(RATINGS));
    // Holds back the model's answer, so that the assessment stays unfinished while the pages are
    // read.
    service->model.hold(RATING);
    // The request blocks until the assessment ends, so it needs a thread of its own.
    auto run = std::async(std::launch::async, [&] {
        return post("/project/Home/assess-all", {{"options", OPTIONS}, {"session_id", ann}});
    });
    // Without this wait the pages could be read before the assessment had begun, and the test
    // would prove nothing.
    service->model.wait_for_calls(RATING);
    for (const auto* page : {"/project/Home", "/project/Home/results", "/project/groups"}) {
        EXPECT_EQ(service->get(page).status, 200) << page;
    }
    // A decision is a write, and it too must get through during the run.
    post("/project/Home/decision/ratify", {{"option_name", "Stay"}}).ok();
    // Has to come before get(), which would otherwise wait for a run that is itself waiting for
    // the model.
    service->model.release();
    EXPECT_EQ(run.get().ok().at("participants_run"), Json({"Ann"}));
}

// The contents of an artifact from Cleo, not yet sealed. The tests seal it themselves to get a
// matching checksum around contents of their choice.
Json artifact_of(Json options) {
    return {{"participant_name", "Cleo"}, {"options", std::move(options)}};
}

TEST_F(Collective, AParticipantElsewhereAnswersTheInviteWithAnArtifact) {
    post("/project/create", {{"name", "Trip"}, {"participants", Json::array()}}).ok();
    // There is nothing to answer yet, so no invite is given until options are registered.
    EXPECT_EQ(service->get("/project/Trip/invite").status, 400);
    post("/project/Trip/options", {{"options", OPTIONS}}).ok();
    const auto invite = service->get("/project/Trip/invite").ok().at("invite");

    const auto elsewhere = environment::home() / "elsewhere";
    std::optional<kit::Service> theirs;
    {
        // HOME is changed only while the second service starts, which gives it a data directory of
        // its own, and goes back afterwards for the first service and the test.
        const kit::ScopedVariable home("HOME", elsewhere.string());
        theirs.emplace();
    }
    theirs->model.on(RATING, json::dump(RATINGS));
    const auto cleo = kit::seeded_graph_file(elsewhere / ".zeq-kg" / "Cleo.db");
    const auto session = theirs->open_session({{"active_db", cleo.string()}});
    // The session is looked up before the invite is read: both are wrong here, and the answer is
    // 404.
    EXPECT_EQ(
        theirs->post("/collective/participant-assess", {{"session_id", "nobody"}, {"invite", "x"}})
            .status,
        404);
    EXPECT_THAT(json::plain(theirs
                                ->post("/collective/participant-assess",
                                       {{"session_id", session}, {"invite", "x"}})
                                .detail()),
                StartsWith("Invalid invite: malformed invite: "));
    const auto assessed =
        theirs
            ->post(
                "/collective/participant-assess",
                {{"session_id", session}, {"invite", invite}, {"options", {{{"name", "Other"}}}}})
            .ok();
    EXPECT_EQ(assessed.at("participant_name"), "Cleo");
    // The invite's two options are used and the "Other" sent beside it is ignored, so a
    // participant cannot answer a different question.
    EXPECT_EQ(assessed.at("options_assessed"), 2);
    // The description has travelled inside the invite, as this machine knows nothing else of the
    // project.
    EXPECT_THAT(theirs->model.calls(RATING).at(0).prompt, HasSubstr("Take the job"));
    theirs->stop();

    const auto artifact = json::plain(assessed.at("artifact"));
    const auto results_before = service->get("/project/Trip/results").ok();
    // Decoded so that a letter can be changed in the contents while the old checksum stays.
    const auto edited = *crypto::base64url_decode(artifact);
    // The first two blobs are damaged from outside: one letter altered, or half cut off. The
    // others are sealed properly, so their checksum holds and the refusal must come from reading
    // the contents: wrong types, an unknown verdict, numbers that are not finite, control
    // characters, too many options.
    const std::vector<std::pair<std::string, std::string>> refused{
        {crypto::base64url_encode(text::replace(edited, "\"Cleo\"", "\"Clea\"")),
         "checksum mismatch"},
        {artifact.substr(0, artifact.size() / 2), "malformed artifact: "},
        {kit::sealed(artifact_of({{{"name", "Stay"}, {"ie", "high"}}})), "Invalid artifact: "},
        {kit::sealed(artifact_of({{{"name", "Stay"}, {"verdict", "FINE"}}})), "Invalid artifact: "},
        {kit::sealed(artifact_of({"Stay"})), "Invalid artifact: "},
        {kit::sealed(artifact_of({{{"name", 7}}})), "Invalid artifact: "},
        {kit::sealed({{"participant_name", "Cleo"}, {"options", {}}, {"furthers", {{"a", 1}}}}),
         "Invalid artifact: "},
        {kit::sealed(artifact_of({{{"name", "Stay"}, {"ie", std::nan("")}}})),
         "Invalid artifact: "},
        {kit::sealed(artifact_of({{{"name", "Stay"}, {"ie", HUGE_VAL}}})), "Invalid artifact: "},
        {kit::sealed({{"participant_name", "Cleo\r\nCoordinator"}, {"options", Json::array()}}),
         "cannot hold line breaks or other control characters"},
        {kit::sealed(artifact_of({{{"name", "Stay\u001b[2J"}}})),
         "cannot hold line breaks or other control characters"},
        {kit::sealed(artifact_of(Json(std::vector<Json>(5, {{"name", "Stay"}})))),
         "Invalid artifact: it holds 5 options, and this project takes at most 4"},
    };
    for (const auto& [blob, expected] : refused) {
        const auto reply = post("/project/Trip/participant/submit", {{"artifact", blob}});
        EXPECT_EQ(reply.status, 400) << expected;
        EXPECT_THAT(json::plain(reply.detail()), HasSubstr(expected));
    }
    // None of the refused artifacts may have left a row or a participant behind.
    EXPECT_EQ(service->get("/project/Trip/results").ok(), results_before);

    // The untouched artifact is still accepted, so the failed attempts in Cleo's name have not
    // used up her turn.
    const auto submitted = post("/project/Trip/participant/submit", {{"artifact", artifact}}).ok();
    EXPECT_EQ(submitted.at("participant"), "Cleo");
    EXPECT_EQ(submitted.at("options_recorded"), 2);
    const auto results = service->get("/project/Trip/results").ok();
    EXPECT_THAT(column(results.at("participants"), "name"), ElementsAre("Cleo"));
    EXPECT_EQ(column(results.at("assessments"), "option"),
              (std::vector<std::string>{"Stay", "Move"}));

    // A second artifact from the same graph would count one person twice.
    const auto again = post("/project/Trip/participant/submit", {{"artifact", artifact}});
    // The refusal names Cleo, and the results must stay exactly as the first submission left them.
    EXPECT_EQ(again.status, 409);
    EXPECT_THAT(json::plain(again.detail()), HasSubstr("Cleo"));
    EXPECT_EQ(service->get("/project/Trip/results").ok(), results);
}

TEST_F(Collective, AnArtifactsSeveritiesAreReadInAnyCase) {
    post("/project/create", {{"name", "Trip"}, {"participants", Json::array()}}).ok();
    // The impacts are given under "impact_list" here, while the model's own answers call them
    // "impacts".
    const auto rated_as = [](std::string_view name, std::string_view severity) {
        return Json{{"name", name},
                    {"impact_list", {{{"id", "BOUGH_CARE"}, {"severity", severity}}}}};
    };
    const auto submit = [&](const Json& options) {
        return post("/project/Trip/participant/submit",
                    {{"artifact", kit::sealed(artifact_of(options))}});
    };
    // Lower case and mixed case both pass, and both options are recorded.
    EXPECT_EQ(submit({rated_as("Stay", "strengthen"), rated_as("Move", "Destroy")})
                  .ok()
                  .at("options_recorded"),
              2);
    // Ignoring case does not mean taking any word: an unknown severity is refused although the
    // seal is right.
    EXPECT_EQ(submit({rated_as("Stay", "ruin")}).status, 400);
}

TEST_F(Collective, AFailedLocalAssessmentSaysWhy) {
    const auto ann = session_of("Ann");
    // Makes each call for a rating fail, as if the provider could not be reached.
    service->model.fail_on(RATING);
    const auto failed =
        post("/collective/participant-assess", {{"session_id", ann}, {"options", OPTIONS}});
    EXPECT_EQ(failed.status, 500);
    // The provider's own message has to reach the person, and the header marks the failure as the
    // model's for the page that shows it.
    EXPECT_THAT(json::plain(failed.detail()), HasSubstr("the scripted provider is down"));
    EXPECT_TRUE(failed.headers.get("X-Model-Failure"));
}

}  // namespace
}  // namespace velmora::web
