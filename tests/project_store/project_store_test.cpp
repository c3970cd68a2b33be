/*
 * Exercises the project store through its public functions against a database in the projects
 * directory, then reads the results back as records, encoded state or raw counts of nodes and
 * links. The free-standing checks cover opening a store: a missing file, a linked folder and an
 * unfinished or older schema. The fixture's checks start from one open store that already holds
 * the project "Retreat", with time under the test's control. Counting nodes and links over the
 * whole database shows duplicates and stray writes that the loading functions might not reveal.
 */
#include <cmath>
#include <thread>

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "project_store/decisions.hpp"
#include "project_store/project_state.hpp"
#include "project_store/projects.hpp"
#include "settings/settings.hpp"

namespace velmora::project_store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using physics::ImpactList;
using physics::rated;
using physics::Severity;
using physics::Verdict;

// Members are built from top to bottom, and the order matters: the clock is in place before
// anything is stored, and the project can be created only once the store is open. Every test
// therefore begins with exactly one node, the project "Retreat".
class ProjectStore : public testing::Test {
protected:
    std::string propose(std::string leaf_name) {
        // Moving the clock on first gives successive proposals different times, so ends proposed
        // one after another can be told apart by age.
        clock.advance(1s);
        // Returns the new end's id, which the answering functions take. Only the leaf name varies;
        // the branch, bough and proposer are the same for every end made here.
        return propose_project_end(store, project,
                                   {std::move(leaf_name), "why", "Home", "BOUGH_CARE", "ann"});
    }

    // Counts the links of the whole database, whatever their kind or project, so expected numbers
    // must include those of other projects too.
    std::int64_t links() const { return store.count("MATCH ()-[r]->() RETURN count(r)"); }

    kit::FakeClock clock;
    ProjectDriver store{projects_directory() / "retreat.db"};
    std::string project = upsert_project(store, "Retreat", "first");
};

TEST(ProjectDriver, KeepsWhatWasWrittenAndReopensSilently) {
    const kit::ConsoleCapture console;
    const auto file = projects_directory() / "retreat.db";
    // Opening an existing store must report a missing file by an empty result, which is what lets
    // a caller tell "no such project" from an empty one.
    EXPECT_FALSE(ProjectDriver::open_existing(file));
    // A quote, a backslash and a closing brace would upset a query that had the name pasted into
    // its text, so the name must travel as a value and come back unchanged.
    const std::string name = R"(O'Neil \'})";
    {
        // The inner scope closes this store before the file is opened again, so what is read below
        // has come from the file and not from a driver still in use.
        const ProjectDriver store(file);
        const auto project = upsert_project(store, "Retreat");
        upsert_participant(store, project, name, "");
        save_participant_furthers(store, project, name, {{"Garden", {{"BOUGH_CARE", 1.0}}}});
    }
    const auto store = ProjectDriver::open_existing(file).value();
    const auto participant = load_participants(store, first_project_id(store).value()).at(0);
    EXPECT_EQ(participant.name, name);
    EXPECT_EQ(participant.furthers_json, R"({"Garden": {"BOUGH_CARE": 1.0}})");
    // Reopening a store whose schema is already complete must print nothing.
    EXPECT_EQ(console.text(), "");
}

TEST(ProjectDriver, AFolderOfProjectsThatIsALinkIsNeverFollowed) {
    const kit::TemporaryFolder elsewhere;
    fs::create_directories(settings::data_directory());
    // The projects folder itself is the link here. Asking for a project's file has to throw, and
    // the link's target must stay empty, so the refusal comes before anything is created there.
    fs::create_directory_symlink(elsewhere.path(), settings::data_directory() / "projects");
    EXPECT_THROW(project_file("Rota"), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(ProjectDriver, ASchemaThatFailedOrIsOldIsCompletedAtTheNextOpening) {
    const kit::ConsoleCapture console;
    const auto file = projects_directory() / "retreat.db";
    const auto raw = database::Database::open(file);
    raw.define("CREATE NODE TABLE Other(id STRING PRIMARY KEY)");
    // A link table takes the name that the store wants for a node table, so that part of the
    // schema cannot be made. Opening only warns, and the project can still be written.
    raw.define("CREATE REL TABLE ZeqParticipant(FROM Other TO Other)");
    const auto project = upsert_project(ProjectDriver(file), "Retreat");
    EXPECT_THAT(console.text(), testing::StartsWith("[project_store schema] WARNING: "));

    raw.define("DROP TABLE ZeqParticipant");
    // Stands for a table from an earlier schema: it has the basic columns but none for what a
    // participant furthers. The name is free again because the clashing table was dropped just
    // before.
    raw.define("CREATE NODE TABLE ZeqParticipant(id STRING PRIMARY KEY, project_id STRING, "
               "name STRING, db_path STRING, role STRING)");
    // This row is written directly, without a link to its project, and must still be listed after
    // the reopening, beside the participant added through the store.
    raw.execute("CREATE (:ZeqParticipant {id: 'old', project_id: $pid, name: 'ann'})",
                {{"pid", project}});
    const auto store = ProjectDriver::open_existing(file).value();
    upsert_participant(store, project, "bo", "");
    EXPECT_THAT(load_participants(store, project), testing::SizeIs(2));
}

TEST_F(ProjectStore, TheStateGathersOneProjectsRecords) {
    // Names differ by case alone, yet "retreat" is a second project. Its option "Hills" must not
    // appear in the state of "Retreat", where an option of the same name is added later.
    upsert_option(store, upsert_project(store, "retreat"), "Hills", "another project's");
    // Upserting a known name returns the same id and leaves the first description standing;
    // changing it takes the separate setter.
    EXPECT_EQ(upsert_project(store, "Retreat", "dropped"), project);
    EXPECT_EQ(get_project_description(store, project), "first");
    set_project_description(store, project, "brief");
    upsert_participant(store, project, "ann", "ann.db", "host");
    // A second upsert of the same participant changes nothing: the state below still shows ann.db
    // and the role "host".
    upsert_participant(store, project, "ann", "dropped.db");
    upsert_option(store, project, "Hills", "walks");
    save_assessment(store, project, {"ann", "Hills", {}, 0.018, Verdict::Approved});
    save_contested_decision(store, project, "Hills", "ann", "far");
    save_ratified_decision(store, project, "Hills");
    // The verdict is attached to the contestation saved above, so that one has to exist first.
    // "Coast" has no contestation, and its verdict leaves no trace in the state or in the link
    // count.
    update_rights_verdict(store, project, "Hills", Verdict::Asymmetric);
    update_rights_verdict(store, project, "Coast", Verdict::Coexists);
    // Proposed last because it moves the clock; the ratification and the contestation before it
    // therefore carry the same time.
    propose("Rest");

    EXPECT_EQ(json::encode(get_project_state(store, project)), Json::parse(R"({
        "participants": [{"name": "ann", "role": "host", "db_path": "ann.db"}],
        "options": [{"name": "Hills", "description": "walks"}],
        "ratified": [
            {"option_name": "Hills", "rationale": "", "ratified_at": "2025-03-07T14:05:09+00:00"}],
        "assessments_done": [
            {"person": "ann", "option": "Hills", "verdict": "APPROVED", "ie": 0.018}],
        "contestations": [{"option_name": "Hills", "contested_by": "ann", "reason": "far",
            "rights_verdict": "ASYMMETRIC", "contested_at": "2025-03-07T14:05:09+00:00"}],
        "project_ends": [{"leaf_name": "Rest", "branch_name": "Home", "bough_id": "BOUGH_CARE",
            "proposed_by": "ann", "status": "proposed"}],
        "description": "brief"})"));
    // Agrees with one link for each stored record: the other project's option, then the
    // participant, option, assessment, contestation, ratification and end of this one. A link made
    // twice by a repeated upsert would raise the sum.
    EXPECT_EQ(links(), 7);
}

TEST_F(ProjectStore, TheLatestAssessmentCountsWhateverTheOrderOfRows) {
    const ImpactList latest{rated("BOUGH_CARE", Severity::Destroy)};
    save_assessment(store, project, {"ann", "Hills", latest});
    // Turns time back, so the row written next is older than the one before it. Taking the last
    // row written instead of the latest time would give Strain where Destroy is expected.
    clock.advance(-1500ms);
    save_assessment(store, project, {"ann", "Hills", {rated("BOUGH_CARE", Severity::Strain)}});
    save_assessment(store, project, {"bob", "Hills", {}});
    // A score that is not a number is refused with an error, and "eve" must then be missing from
    // the assessments loaded below.
    EXPECT_THROW(save_assessment(store, project, {"eve", "Hills", {}, std::nan("")}),
                 database::Error);

    const auto assessments = load_option_assessments(store, project, "Hills");
    EXPECT_EQ(assessments.size(), 2);
    EXPECT_EQ(assessments.at("ann"), latest);
    EXPECT_EQ(assessments.at("bob"), ImpactList{});
    EXPECT_EQ(load_all_ratings(store, project).size(), 2);
}

TEST_F(ProjectStore, StoredRatingsAreReadTolerantly) {
    save_assessment(store, project, {"ann", "Hills"});
    // In the first case the stray 3 is passed over and the good rating kept. In the second the
    // text breaks off inside a string, so no rating can be read, but "ann" must still have an
    // entry, since at() would throw without one.
    const std::pair<std::string, ImpactList> cases[]{
        {R"([{"id": "BOUGH_CARE", "severity": "strain"}, 3])",
         {rated("BOUGH_CARE", Severity::Strain)}},
        {R"([{"id": "BOU)", {}},
    };
    for (const auto& [stored, ratings] : cases) {
        store.execute("MATCH (a:ZeqAssessment) SET a.ratings_json = $r", {{"r", stored}});
        EXPECT_EQ(load_option_assessments(store, project, "Hills").at("ann"), ratings);
    }
}

TEST_F(ProjectStore, AnEndIsRatifiedOnceAndStaysContested) {
    const auto rest = propose("Rest");
    const auto play = propose("Play");
    EXPECT_TRUE(abstain_project_end(store, project, play, "bob"));
    EXPECT_TRUE(ratify_project_end(store, play));
    // Ratifying reports whether it changed the end, so the second call on the same end returns
    // false.
    EXPECT_FALSE(ratify_project_end(store, play));

    const auto contestation = contest_project_end(store, project, rest, "bob", "dull").value();
    EXPECT_EQ(get_end_reviews(store, rest).at(0).response, Response::Contested);
    EXPECT_TRUE(has_open_end_contestation(store, rest));
    // Closing the contestation ends only the open dispute. The end keeps its status "contested",
    // which is why it still cannot be ratified after the abstention below.
    resolve_end_contestation(store, contestation, Resolution::Withdrawn);
    EXPECT_FALSE(has_open_end_contestation(store, rest));
    EXPECT_TRUE(abstain_project_end(store, project, rest, "bob"));
    EXPECT_FALSE(ratify_project_end(store, rest));

    const auto first = json::encode(get_project_ends(store, project).at(0));
    EXPECT_EQ(first["status"], "contested");
    // One review remains, not two: a participant's later answer replaces the earlier one, here
    // "abstained" in place of "contested".
    EXPECT_EQ(json::dump(first["reviews"]),
              R"([{"participant_name": "bob", "response": "abstained"}])");
    EXPECT_THAT(get_project_ends(store, project, EndStatus::Ratified),
                testing::ElementsAre(testing::Field(&ProjectEnd::id, play)));
}

TEST_F(ProjectStore, AnswersToAnUnknownEndWriteNothing) {
    EXPECT_FALSE(contest_project_end(store, project, "nowhere", "bob"));
    EXPECT_FALSE(abstain_project_end(store, project, "nowhere", "bob"));
    EXPECT_FALSE(ratify_project_end(store, "nowhere"));
    // The single node is the fixture's project, so a refused answer leaves behind neither a review
    // nor a contestation nor an end.
    EXPECT_EQ(store.count("MATCH (n) RETURN count(n)"), 1);
}

TEST_F(ProjectStore, ConcurrentRequestsMakeNoDuplicates) {
    const auto end = propose("Rest");
    std::vector<std::jthread> requests;
    for (int k = 0; k < 8; ++k) {
        requests.emplace_back([&] {
            // Each thread opens its own driver on the same file, as separate requests would, so
            // they meet in the database and not in one shared driver.
            const ProjectDriver own(store.path());
            upsert_project(own, "Second");
            upsert_participant(own, project, "ann", "");
            upsert_option(own, project, "Hills");
            EXPECT_TRUE(abstain_project_end(own, project, end, "ann"));
        });
    }
    // Destroying a jthread joins it, so clearing the vector waits for all eight before anything is
    // counted.
    requests.clear();
    // Two projects, one end, one participant, one option and one review make six. The four links
    // belong to the last four of these; "Second" has nothing attached to it.
    EXPECT_EQ(store.count("MATCH (n) RETURN count(n)"), 6);
    EXPECT_EQ(links(), 4);
}

}  // namespace
}  // namespace velmora::project_store
