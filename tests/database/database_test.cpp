/*
 * Tests the database layer on real files in a temporary folder: binding and reading values,
 * transactions, sharing one handle per file, copying, moving and removing, and recovery after
 * damage or a full disk. Most tests open the file through the fixture, which applies the schema,
 * write notes and compare the ids that come back. Crashes are imitated by copying the file and its
 * log while the database is open, and a second process by a forked child.
 */
#include "database/database.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "support/crypto.hpp"
#include "support/interrupt.hpp"

namespace velmora::database {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Has a single word, so that 'cross' can stand for a stored word that no value matches.
enum class Mood { Calm };
VELMORA_WORDS(Mood, {Mood::Calm, "calm"})

void build_schema(const Database& database) {
    database.define("CREATE NODE TABLE Note(id STRING PRIMARY KEY, body STRING, weight DOUBLE)");
    database.define("CREATE REL TABLE CITES(FROM Note TO Note)");
}

// Without a body the parameter is still bound, to null, because a statement with a parameter left
// out is refused.
void add(const Database& database, std::string_view id, const Value& body = {}) {
    database.execute("CREATE (:Note {id: $id, body: $body})", {{"id", id}, {"body", body}});
}

std::vector<std::string> ids(const Database& database) {
    return database.query<std::string>("MATCH (n:Note) RETURN n.id ORDER BY n.id");
}

/// Asked from a child, since a process never conflicts with its own lock.
bool locked_against_others(const fs::path& file) {
    const auto child = ::fork();
    // `F_TLOCK` fails at once instead of waiting, and the child turns that failure into exit
    // status 1. `_exit` keeps the child from running the exit handlers and flushing the buffers
    // that it inherited from the test.
    if (child == 0) ::_exit(::lockf(::open(file.c_str(), O_RDWR), F_TLOCK, 0) != 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WEXITSTATUS(status) == 1;
}

/// While it lives, no file can grow beyond `bytes`.
class FullDisk : kit::Scoped {
public:
    explicit FullDisk(rlim_t bytes) {
        // Growing a file past the limit raises this signal, which would end the process; ignored,
        // the write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before_);
        // Only the soft limit is lowered. An unprivileged process could not raise the hard one
        // again in the destructor.
        const rlimit limit{bytes, before_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() { ::setrlimit(RLIMIT_FSIZE, &before_); }

private:
    rlimit before_{};
};

struct DatabaseTest : Test {
    static Database open(const fs::path& path) { return Database::open(path, build_schema); }

    /// What a crash at this moment would leave behind. Reading the file drops its lock.
    fs::path crash_image() const {
        const auto image = folder / "image.db";
        fs::copy(file, image);
        // The log has to take the image's name for it to be replayed with the image. After a
        // checkpoint there may be none to copy.
        if (fs::exists(log)) fs::copy(log, folder / "image.db.wal");
        return image;
    }

    // Declared first, since the two paths below are built from it.
    kit::TemporaryFolder folder;
    // Nothing here makes the folder `deep`, so opening the file has to.
    fs::path file = folder / "deep/notes.db";
    fs::path log = folder / "deep/notes.db.wal";
};

TEST_F(DatabaseTest, ValuesComeBackAsTheyWereBound) {
    const auto database = open(file);
    const auto echo = [&](const Value& value) {
        return database.query_one<Value>("RETURN $value", {{"value", value}}).value();
    };
    // Strings that look like a list or like query text must stay strings. The explicit length 3
    // keeps the zero byte and the "b" after it, which a plain literal would lose.
    for (const Value& value : std::vector<Value>{"[]", "['a, b']", "it's \"é\" \\ }) DELETE n //",
                                                 std::string("a\0b", 3), true, -7, 0.1,
                                                 std::nullopt, std::vector<std::string>{"a", "b"},
                                                 std::vector{1.5, 2.0}, Mood::Calm}) {
        EXPECT_EQ(echo(value), value);
    }
    // A byte that is not valid UTF-8 comes back as the replacement character.
    EXPECT_EQ(echo("\xff"), Value("\uFFFD"));

    add(database, "a");
    const auto among = "MATCH (n:Note) WHERE n.id IN $ids RETURN count(n)";
    // An empty list has no element to show its type, yet it must bind and match nothing.
    EXPECT_EQ(database.count(among, {{"ids", std::vector<std::string>{}}}), 0);
    EXPECT_EQ(database.count(among, {{"ids", std::vector{"a", "z"}}}), 1);
    // 2 + -5 = -3: `count` returns whatever whole number the query yields, negative ones included.
    EXPECT_EQ(database.count("UNWIND [2, -5] AS n RETURN sum(n)"), -3);
}

TEST_F(DatabaseTest, RowsFillStructsAndRefuseWhatDoesNotFit) {
    struct Row {
        std::string id;
        std::optional<std::string> body;
        double weight = 0.5;
        double whole;
        std::optional<Mood> unknown;
    };
    const auto database = open(file);
    add(database, "a");
    // The columns fill the fields by position. The null weight leaves the default 0.5 in place,
    // the whole number 2 widens to 2.0, and the unknown word becomes an empty optional.
    EXPECT_THAT(database.query<Row>("MATCH (n:Note) RETURN n.id, n.body, n.weight, 2, 'cross'"),
                ElementsAre(FieldsAre("a", std::nullopt, 0.5, 2.0, std::nullopt)));
    EXPECT_EQ(database.query_one<Mood>("RETURN 'calm'"), Mood::Calm);
    EXPECT_EQ(database.query_one<int>("MATCH (n:Note {id: 'b'}) RETURN 1"), std::nullopt);
    // One column cannot fill five fields; below, 0.5 would lose its fraction as an `int`, and an
    // unknown word has no empty state to fall back on when the target is a bare `Mood`.
    EXPECT_THROW(database.query<Row>("RETURN 'a'"), Error);
    EXPECT_THROW(database.query<int>("RETURN 0.5"), Error);
    EXPECT_THROW(database.query<Mood>("RETURN 'cross'"), Error);
}

TEST_F(DatabaseTest, AParameterThatIsLeftOutNeverKeepsItsEarlierValue) {
    const auto database = open(file);
    add(database, "a", "secret");
    // The text is the same as in `add`, so a prepared statement kept from that call could still
    // hold "secret" as its body.
    EXPECT_THROW(database.execute("CREATE (:Note {id: $id, body: $body})", {{"id", "b"}}), Error);
    EXPECT_THAT(ids(database), ElementsAre("a"));
}

TEST_F(DatabaseTest, ATransactionKeepsAllOrNothing) {
    const auto database = open(file);
    database.transaction([&] {
        add(database, "a");
        // The inner transaction joins the outer one, and a checkpoint asked for inside must not
        // split it. Once the outer one has ended, the log is gone.
        database.transaction([&] { add(database, "b"); });
        database.checkpoint();
    });
    EXPECT_FALSE(fs::exists(log));

    // The body catches the failure and tries to go on. The next write must be refused and the
    // whole transaction must throw, so that "c", written before the failure, is not kept.
    const auto carry_on_after = [&](auto failure) {
        database.transaction([&] {
            add(database, "c");
            EXPECT_ANY_THROW(failure());
            EXPECT_THROW(add(database, "d"), Error);
        });
    };
    // "a" is already a primary key, so the engine refuses it; the next two cases fail on a
    // statement that cannot be parsed and on an exception from a nested transaction.
    EXPECT_THROW(carry_on_after([&] { add(database, "a"); }), Error);
    EXPECT_THROW(carry_on_after([&] { database.execute("nonsense"); }), Error);
    EXPECT_THROW(carry_on_after([&] { database.transaction([] { throw Interrupted{}; }); }), Error);

    add(database, "e");
    EXPECT_THAT(ids(database), ElementsAre("a", "b", "e"));
}

TEST_F(DatabaseTest, EveryNameOfAFileSharesOneHandleUntilTheLastHolderGoes) {
    EXPECT_FALSE(Database::open_existing(file));
    {
        const auto database = open(file);
        fs::create_directory_symlink(file.parent_path(), folder / "link");
        // The link leads to `deep`, so this longer path ends at the same file, and both names must
        // yield an equal handle.
        EXPECT_EQ(open(folder / "link/../link/notes.db"), database);
        // POSIX drops a process's locks on a file when it closes any descriptor of it, so a second
        // opening that touched the file could have lost the lock.
        EXPECT_TRUE(locked_against_others(file));
    }
    EXPECT_FALSE(locked_against_others(file));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DatabaseTest, ThreadsThatOpenAndDropTheFileLoseNothing) {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&, thread] {
            // The handle is a temporary that goes at the end of the statement, so the last holder
            // may leave while another thread is opening the file.
            for (int n = 0; n < 5; ++n) add(open(file), fmt::format("{}-{}", thread, n));
        });
    }
    // Clearing joins the threads, so all 4 × 5 = 20 notes are written before they are counted.
    threads.clear();
    EXPECT_THAT(ids(open(file)), SizeIs(20));
}

TEST_F(DatabaseTest, ACopyIsWholeAndLeavesTheSourceLocked) {
    const auto database = open(file);
    add(database, "a");
    copy_database(file, folder / "copy.db");
    // Reading the source through a second descriptor and closing it would have released the lock.
    EXPECT_TRUE(locked_against_others(file));
    EXPECT_THAT(ids(open(folder / "copy.db")), ElementsAre("a"));
    EXPECT_THROW(copy_database(file, folder / "copy.db"), Error);

    add(database, "b");
    // Here the source comes with the log of a crash, and "b" must reach the copy even if only the
    // log holds it.
    copy_database(crash_image(), folder / "recovered.db");
    EXPECT_THAT(ids(open(folder / "recovered.db")), ElementsAre("a", "b"));
}

TEST_F(DatabaseTest, HoldersOfAMovedOrRemovedFileNeverReachItsSuccessor) {
    const auto first = open(file);
    add(first, "a");
    kit::write_file(folder / "taken.db", "precious");
    // The target exists, so the move is refused before it does harm: the handle stays open.
    EXPECT_THROW(move_database(file, folder / "taken.db"), Error);
    EXPECT_TRUE(first.is_open());
    move_database(file, folder / "archive/notes.db");
    EXPECT_THAT(ids(open(folder / "archive/notes.db")), ElementsAre("a"));

    const auto second = open(file);
    add(second, "b");
    // The path now leads to a new file. The old handle must fail rather than read "b" from it.
    EXPECT_THROW(ids(first), Error);
    remove_database(file);
    // The log and other side files have to go with the database.
    EXPECT_TRUE(fs::is_empty(file.parent_path()));

    const auto third = open(file);
    add(third, "c");
    EXPECT_FALSE(second.is_open());
    // Removed behind the library's back, with `third` still open. The next opening must neither
    // hand out that handle nor replay its log, so "c" is not seen.
    fs::remove(file);
    EXPECT_THAT(ids(open(file)), IsEmpty());
}

TEST_F(DatabaseTest, AJunkFileIsRefusedAndLeftAlone) {
    for (const auto& junk :
         {std::string("hi"), std::string(20'000, 'x'), "LBUG" + std::string(20'000, 'x')}) {
        kit::write_file(file, junk);
        EXPECT_THAT([&] { open(file); }, ThrowsMessage<Error>(HasSubstr(file.string())));
        // Compares every byte, since opening could have written a fresh database over the junk.
        EXPECT_EQ(kit::read_file(file), junk);
    }
}

TEST_F(DatabaseTest, ATornLogIsKeptAndReplayedAsFarAsItGoes) {
    const auto database = open(file);
    add(database, "a", std::string(9000, 'a'));
    add(database, "b", std::string(9000, 'b'));
    const auto image = crash_image();
    // The 100 bytes cut from the end fall within the write of "b", whose body alone takes 9000, so
    // the write of "a" stays whole.
    fs::resize_file(folder / "image.db.wal", fs::file_size(log) - 100);
    const auto torn = kit::read_file(folder / "image.db.wal");

    const kit::ConsoleCapture console;
    EXPECT_THAT(ids(open(image)), ElementsAre("a"));
    // The kept log is named after the first 12 hex digits of its own hash, which is why its bytes
    // are read before opening replays it.
    const auto kept = folder / ("image.db.wal.kept-" + crypto::sha256_hex(torn).substr(0, 12));
    EXPECT_THAT(console.text(), HasSubstr(kept.string()));
    EXPECT_EQ(kit::read_file(kept), torn);

    remove_database(image);
    EXPECT_FALSE(fs::exists(kept));
}

TEST_F(DatabaseTest, AFullDiskFailsTheWriteAndHarmsNeitherEarlierNorLaterOnes) {
    const auto database = open(file);
    add(database, "a");
    {
        const kit::ConsoleCapture console;
        // Leaves room for 1000 more bytes in the log, too few for a body of 9000. The limit is
        // lifted at the end of this block.
        const FullDisk full(fs::file_size(log) + 1000);
        EXPECT_THROW(add(database, "b", std::string(9000, 'b')), Error);
        EXPECT_THAT(ids(database), ElementsAre("a"));
        // A checkpoint that fails only warns and does not throw, since the log still holds the
        // writes.
        database.checkpoint();
        EXPECT_THAT(console.text(), HasSubstr("[checkpoint] WARNING: "));
        EXPECT_THROW(copy_database(file, folder / "copy.db"), Error);
    }
    EXPECT_FALSE(fs::exists(folder / "copy.db"));
    // "c" follows the failed write in the log. The crash image shows that no remains of "b" stop
    // the replay before it.
    add(database, "c");
    EXPECT_THAT(ids(open(crash_image())), ElementsAre("a", "c"));
}

// Until a checkpoint the engine keeps, for each write, a whole vector of every field that it sets,
// in far more room than the write takes in the log, and numbers the most. Without checkpoints by
// the size of the log a few hundred such writes filled the engine's memory, and after that every
// statement on the file failed.
TEST_F(DatabaseTest, ManySmallWritesNeitherFillTheEngineNorGrowTheLog) {
    constexpr int FIELDS = 128;
    constexpr int WRITES = 250;
    std::string fields;
    std::string assignments;
    for (int field = 0; field < FIELDS; ++field) {
        fields += fmt::format(", f{} DOUBLE", field);
        // Yields "r.f0 = $value, r.f1 = $value" and so on: one parameter sets all the fields.
        assignments += fmt::format("{}r.f{} = $value", field == 0 ? "" : ", ", field);
    }
    const auto database = open(file);
    database.define("CREATE NODE TABLE Reading(id STRING PRIMARY KEY" + fields + ")");
    database.execute("CREATE (:Reading {id: 'r'})");
    const auto write = "MATCH (r:Reading {id: 'r'}) SET " + assignments;
    for (int n = 1; n <= WRITES; ++n) {
        ASSERT_NO_THROW(database.execute(write, {{"value", double(n)}})) << "write " << n;
        // The bound is 524,288 bytes. Just after a checkpoint there may be no log, which counts as
        // 0.
        ASSERT_LT(fs::exists(log) ? fs::file_size(log) : 0, 1 << 19) << "write " << n;
    }
    EXPECT_EQ(database.query_one<double>("MATCH (r:Reading) RETURN r.f0"), WRITES);
}

// These two pin faults of the engine that third_party/ladybug/storage-fixes.patch mends.

void cite(const Database& database, std::string_view from, std::string_view to) {
    // If either id is missing, the match is empty and no edge is made, without an error.
    database.execute("MATCH (a:Note {id: $a}), (b:Note {id: $b}) CREATE (a)-[:CITES]->(b)",
                     {{"a", from}, {"b", to}});
}

void uncite(const Database& database, std::string_view from) {
    database.execute("MATCH (:Note {id: $a})-[r:CITES]->() DELETE r", {{"a", from}});
}

// Gives an id once for each edge, so a leftover or doubled edge shows up in the result.
std::vector<std::string> citing(const Database& database) {
    return database.query<std::string>("MATCH (a:Note)-[:CITES]->() RETURN a.id ORDER BY a.id");
}

TEST_F(DatabaseTest, AnEdgeMadeAndRemovedBetweenCheckpointsLeavesNoTrace) {
    const auto database = open(file);
    for (const auto* id : {"a", "b", "c"}) add(database, id);
    for (const auto* from : {"a", "b"}) {
        // Each round makes and removes an edge from "c" before the checkpoint, then adds a lasting
        // one from another note. "c" must not appear among the citing notes.
        cite(database, "c", "a");
        uncite(database, "c");
        database.checkpoint();
        cite(database, from, "c");
        database.checkpoint();
    }
    EXPECT_THAT(citing(database), ElementsAre("a", "b"));
}

TEST_F(DatabaseTest, DeletingTheOnlyEdgeOfALaterRegionKeepsThoseOfTheFirst) {
    {
        const auto database = open(file);
        // `range` includes both ends, which makes 1101 notes, "0" to "1100".
        database.execute("UNWIND range(0, 1100) AS n CREATE (:Note {id: cast(n, 'STRING')})");
        cite(database, "1", "2");
        cite(database, "1090", "1091");
        database.checkpoint();
        uncite(database, "1090");
    }
    // The block above released its handle, so this reads what was stored, not what was in memory.
    EXPECT_THAT(citing(open(file)), ElementsAre("1"));
}

}  // namespace
}  // namespace velmora::database
