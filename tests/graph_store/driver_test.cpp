/*
 * Exercises the graph driver on real database files: creating and upgrading a schema, caching open
 * graphs, refusing files that are deleted or in use, and storing values, nodes and relations.
 * Tests that depend on what is open use a DriverCache of their own, so that they control its
 * limits and see its contents. Others install an observer for a while to count openings or
 * commands that leave no mark in the data. A FakeClock stands in for waiting where the age of a
 * graph decides.
 */
#include "graph_store/driver.hpp"

#include <sys/socket.h>
#include <sys/wait.h>

#include <latch>
#include <map>
#include <thread>

#include <gmock/gmock.h>

#include "database/observer.hpp"
#include "graph_store/group_admin.hpp"
#include "graph_store/schema.hpp"
#include "graph_store/stored_values.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "support/descriptor.hpp"
#include "support/lists.hpp"

namespace velmora::graph_store {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using database::Error;

TEST(Driver, ANewGraphGetsItsSchemaOnceAndAgainAfterItIsDeleted) {
    // Starts before the graph is opened, to catch the schema message. The exact comparison below
    // also shows that the second get_driver printed nothing.
    const kit::ConsoleCapture console;
    DriverCache cache;
    const auto graph = get_driver("~/new/Ann.db", &cache);
    EXPECT_EQ(get_driver(graph.path()), graph);
    EXPECT_EQ(console.text(), "[LADYBUG]: Schema ready — " + graph.db_path() + "\n");
    EXPECT_EQ(graph.count("CALL show_tables() RETURN count(*)"), 40);

    kit::add_leaf(graph, "L", "Leaf");
    EXPECT_THAT(graph.cells("MATCH (p:Project) RETURN p.attestation_status, p.law_id"),
                ElementsAre(ElementsAre(database::Value(), "")));

    // Removing the file also takes its driver out of the cache, and the copy still held here
    // reports an error instead of working on a file that is gone.
    database::remove_database(graph.path());
    EXPECT_THAT(cache.drivers(), IsEmpty());
    EXPECT_THAT([&] { graph.verify_connectivity(); },
                ThrowsMessage<Error>(HasSubstr("not accessible")));
    // Has to come before the next get_driver, which creates the graph anew. This call must find
    // nothing and create nothing.
    EXPECT_FALSE(get_existing_driver(graph.path(), &cache));
    EXPECT_EQ(get_driver("~/new/Ann.db", &cache).count("MATCH (p:Project) RETURN count(p)"), 0);
    EXPECT_THAT(cache.drivers(), SizeIs(1));
}

TEST(Driver, AnOlderGraphKeepsItsRowsAndGainsDefaults) {
    {
        // The old table has two columns and one row. Opening the file through get_driver has to
        // add the columns asked for below and fill them in for that row. The inner scope lets go
        // of the plain handle first.
        const auto old = database::Database::open("~/old.db");
        old.define("CREATE NODE TABLE PersonalEnd(id STRING PRIMARY KEY, name STRING)");
        old.execute("CREATE (:PersonalEnd {id: 'B', name: 'Kept'})");
    }
    EXPECT_THAT(
        get_driver("~/old.db")
            .cells("MATCH (b:PersonalEnd) RETURN b.name, b.integrity, b.attestation_status"),
        ElementsAre(ElementsAre("Kept", 1.0, "confirmed")));
}

/// Counts the definitions and other commands sent to any file.
class CommandCount final : database::Observer {
public:
    // exchange_observer returns the observer it replaces, which the destructor puts back.
    // Observers must therefore end in the reverse order of their creation, as local variables do.
    CommandCount() : before_(database::exchange_observer(this)) {}
    ~CommandCount() override { database::exchange_observer(before_); }

    std::vector<std::string> commands;

private:
    // Queries are left out of the count, as a schema check may ask questions but not send
    // commands.
    void on_run(const fs::path&, std::string_view, const database::Parameters&) override {}
    void on_command(const fs::path&, std::string_view statement) override {
        commands.emplace_back(statement);
    }
    void on_open(const fs::path&) override {}

    database::Observer* before_;
};

TEST(Driver, ASchemaThatIsUpToDateIsCheckedWithoutADefinition) {
    {
        const auto old = database::Database::open("~/pairs.db");
        for (const auto* table : {"Project", "BasalEnd", "PersonalEnd"})
            old.define(fmt::format("CREATE NODE TABLE {}(id STRING PRIMARY KEY)", table));
        // The group has one pair of tables here, and get_driver must add the missing pairs to it.
        // The expected list names two of them next to the old one.
        old.define("CREATE REL TABLE GROUP FURTHERS(FROM Project TO BasalEnd, weight DOUBLE)");
    }
    const auto graph = get_driver("~/pairs.db");
    EXPECT_THAT(graph.query<std::string>("CALL show_connection('FURTHERS') RETURN "
                                         "`source table name` + ' ' + `destination table name`"),
                IsSupersetOf({"Project BasalEnd", "Project PersonalEnd", "PersonalEnd BasalEnd"}));

    // Installed after get_driver has done the upgrade, so it sees the second init_schema alone.
    const CommandCount sent;
    init_schema(graph);
    EXPECT_THAT(sent.commands, IsEmpty());
}

TEST(Driver, ADeletedGroupsGraphIsNotRecreated) {
    kit::write_file(group_admin_sidecar_path("old-team"), R"({"status": "deleted"})");
    EXPECT_THAT([] { get_driver("~/.zeq-kg/old-team.db"); },
                ThrowsMessage<Error>(StartsWith("Group 'old-team' was deleted")));
    // The refusal must come before the file is created, or the deleted group would be back as an
    // empty graph.
    EXPECT_FALSE(fs::exists(settings::data_directory() / "old-team.db"));
    // The mark stops a graph from being created, not from being opened: with a file of that name
    // in place, get_driver works.
    EXPECT_NO_THROW(get_driver(kit::seeded_graph_file("old-team.db")));
}

TEST(Driver, AGraphThatAnotherProgramHoldsIsLeftAlone) {
    const auto file = kit::seeded_graph_file();
    // A pair of sockets serves both ways: the child reports that it holds the graph, then waits
    // until the parent closes its end.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    char signal = 0;
    const auto child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const auto graph = get_driver(file);
        kit::add_leaf(graph, "L", "Leaf");
        ::_exit(::write(ends[1], &signal, 1) + ::read(ends[1], &signal, 1) != 1);
    }
    ::close(ends[1]);
    {
        // Its destructor closes the parent's end at the end of the scope, even after a failed
        // assertion. That releases the child, which would otherwise keep waitpid waiting.
        const Descriptor holds_the_child(ends[0]);
        // The byte arrives once the child has the graph open, so the refusals below do not depend
        // on timing.
        ASSERT_EQ(::read(ends[0], &signal, 1), 1);
        EXPECT_THAT([&] { get_driver(file); },
                    ThrowsMessage<database::InUse>(HasSubstr("another program")));
        EXPECT_THROW(database::copy_database(file, "~/copy.db"), database::InUse);
        EXPECT_THROW(database::move_database(file, "~/moved.db"), database::InUse);
        EXPECT_THROW(database::remove_database(file), database::InUse);
    }
    ::waitpid(child, nullptr, 0);
    // The child's leaf is still there, so the refused copy, move and removal did no harm to the
    // file.
    EXPECT_TRUE(node_exists(get_driver(file), {"Project", "L"}));
}

/// Counts the openings of each file by its name.
class OpenCount final : database::Observer {
public:
    OpenCount() : before_(database::exchange_observer(this)) {}
    ~OpenCount() override { database::exchange_observer(before_); }

    // The key is the file name without its extension, so "~/.zeq-kg/a.db" counts under "a".
    std::map<std::string, int> opened;

private:
    void on_run(const fs::path&, std::string_view, const database::Parameters&) override {}
    void on_command(const fs::path&, std::string_view) override {}
    void on_open(const fs::path& path) override { ++opened[path.stem().string()]; }

    database::Observer* before_;
};

std::vector<std::string> names_of(const std::vector<KuzuDriver>& drivers) {
    return lists::map(drivers, &KuzuDriver::name);
}

TEST(Driver, TheCacheClosesTheLeastRecentlyUsedThatNobodyHolds) {
    kit::FakeClock clock;
    for (const auto* name : {"a.db", "b.db", "c.db"}) kit::seeded_graph_file(name);
    // Created after the files are seeded, so that just the openings through the cache are counted.
    OpenCount count;
    DriverCache cache({.most = 2});
    const auto held = get_driver("~/.zeq-kg/a.db", &cache);
    for (const auto* name : {"b", "c", "b"}) {
        // Gives each use a time of its own, so it is clear which graph was used least recently.
        clock.advance(std::chrono::seconds(1));
        get_driver(fmt::format("~/.zeq-kg/{}.db", name), &cache);
    }
    // Opening c makes three graphs, one too many. The oldest is a, but it is held, so b is closed.
    // Opening b again then closes c, which leaves a and b, with b opened twice.
    EXPECT_THAT(names_of(cache.drivers()), ElementsAre("a", "b"));
    EXPECT_THAT(count.opened, ElementsAre(Pair("a", 1), Pair("b", 2), Pair("c", 1)));
    EXPECT_EQ(held.count("MATCH (e:BasalEnd) RETURN count(e)"), 16);
}

TEST(Driver, TheCacheClosesIdleGraphsUnlessTheyAreHeldOrNeeded) {
    kit::FakeClock clock;
    DriverCache cache({.idle = std::chrono::seconds(30)});
    for (const auto* name : {"held", "needed", "idle", "used"}) {
        kit::seeded_graph_file(fmt::format("{}.db", name));
    }
    const auto open = [&](std::string_view name) {
        return get_driver(fmt::format("~/.zeq-kg/{}.db", name), &cache);
    };
    const auto held = open("held");
    // Keeps the path and not the driver, so nothing but the callback below protects this graph
    // from being closed.
    const auto needed = open("needed").path();
    open("idle");
    clock.advance(std::chrono::seconds(20));
    open("used");
    // Now 40 seconds have passed since the first three were used and 20 since the last, against a
    // limit of 30. Of the three, one is held and one is needed, which leaves one to close.
    clock.advance(std::chrono::seconds(20));

    OpenCount count;
    EXPECT_EQ(cache.let_go_of_idle([&](const fs::path& path) { return path == needed; }), 1);
    EXPECT_THAT(names_of(cache.drivers()), ElementsAre("held", "needed", "used"));
    EXPECT_THAT(count.opened, IsEmpty());
    // Opening it again must reach the file, which proves that it was really closed and not just
    // taken off the list.
    open("idle");
    EXPECT_THAT(count.opened, ElementsAre(Pair("idle", 1)));
}

TEST(StoredValues, JsonIsPrefixedAndReadEitherWay) {
    const auto list = Json::array({"é, b", 1.0});
    EXPECT_EQ(kuzu_safe_json_dumps(list), R"(JSON:["\u00e9, b", 1.0])");
    EXPECT_EQ(kuzu_safe_json_loads(kuzu_safe_json_dumps(list)), list);
    EXPECT_EQ(kuzu_safe_json_loads("[1]"), Json::array({1}));
    // A stored null is a value and is returned as such. The fallback, here 7, is for text that
    // cannot be read, as in the cases below, where a prefix in lower case is not recognised
    // either.
    EXPECT_EQ(kuzu_safe_json_loads("JSON: null", 7), Json());
    for (const auto* raw : {"", "JSON:", "json:1", "[{a: b}]"})
        EXPECT_EQ(kuzu_safe_json_loads(raw, 7), 7);
}

TEST(Upsert, AnAbsentUpdateRewritesAndAnEmptyOneDoesNot) {
    const auto graph = kit::seeded_graph();
    const auto weights = [&] {
        return graph.query<std::pair<double, double>>(
            "MATCH (p:Project {id: 'L'})-[r]->() RETURN p.weight, r.weight");
    };
    // Passes on either no update at all or one set of properties, and the two mean different
    // things. The "id" among the properties must not win over the id argument, or the query for L
    // would find nothing.
    const auto write = [&](double weight, const auto&... update) {
        upsert_node(graph, "Project", "L", {{"id", "other"}, {"weight", weight}}, update...);
        return upsert_rel(graph, {"Project", "L"}, "FURTHERS", {"BasalEnd", "BOUGH_CARE"},
                          {{"weight", weight}}, update...);
    };
    // Node and relation are new here, so they take 0.1 and the update's 0.9 is ignored. The next
    // call finds them and has an empty update, so 0.1 stays.
    EXPECT_TRUE(write(0.1, Properties{{"weight", 0.9}}));
    EXPECT_TRUE(write(0.2, Properties{}));
    EXPECT_THAT(weights(), ElementsAre(Pair(0.1, 0.1)));
    // Without an update argument the creation properties are written again, so both weights become
    // 0.3.
    write(0.3);
    EXPECT_THAT(weights(), ElementsAre(Pair(0.3, 0.3)));
    // With an update for an existing row, that update counts and not the 0.4. The integer 1 is
    // read back as the double 1.0.
    write(0.4, Properties{{"weight", 1}});
    // The relation needs both its ends: with one missing the result is false and nothing is
    // written.
    EXPECT_FALSE(upsert_rel(graph, {"Project", "L"}, "FURTHERS", {"BasalEnd", "NOWHERE"}));
    EXPECT_THAT(weights(), ElementsAre(Pair(1.0, 1.0)));
}

TEST(Upsert, RefusesNamesThatCouldChangeTheStatement) {
    const auto graph = kit::seeded_graph();
    // Property names become part of the statement's text, where a value would be passed as a
    // parameter, so they must be plain identifiers. The last three look plain but are refused as
    // well.
    for (const auto* name :
         {"", "1st", "name = 1 DETACH DELETE n //", "name\n", "pk", "fid", "tid"}) {
        EXPECT_THROW(upsert_node(graph, "Project", "L", {}, {{name, 1}}), Error) << name;
    }
    EXPECT_THROW(upsert_node(graph, "Project:Person", "L", {}), Error);
    EXPECT_THROW(upsert_rel(graph, {"Project", "L"}, "FURTHERS|HINDERS", {"Project", "L"}), Error);
    // The refused calls must not have created the leaf on their way to the error.
    EXPECT_FALSE(node_exists(graph, {"Project", "L"}));
}

TEST(Upsert, EightThreadsLeaveNoDuplicate) {
    const auto file = kit::seeded_graph_file();
    // Holds the threads until all eight have started, so that they open the graph and write the
    // same ids at the same time.
    std::latch start(8);
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            const auto graph = get_driver(file);
            for (int n = 0; n < 15; ++n) {
                const auto id = std::to_string(n);
                upsert_node(graph, "Project", id, {{"name", id}});
                upsert_rel(graph, {"Project", id}, "FURTHERS", {"BasalEnd", "BOUGH_CARE"},
                           {{"weight", 0.5}});
            }
        });
    }
    // Destroying a jthread joins it, so the writing is over before the counting starts.
    threads.clear();
    const auto graph = get_driver(file);
    // Eight threads with 15 ids make 120 upserts of nodes and as many of relations, yet 15 of each
    // must remain.
    EXPECT_EQ(graph.count("MATCH (p:Project) RETURN count(p)"), 15);
    EXPECT_EQ(graph.count("MATCH (:Project)-[r]->() RETURN count(r)"), 15);
}

}  // namespace
}  // namespace velmora::graph_store
