#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <gmock/gmock.h>

#include "graph_store/group_admin.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/web/service.hpp"
#include "support/environment.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "web/attack/data_files.hpp"

// The service is killed at random moments while it deletes groups, copies identities, imports
// mediation checkpoints, commits Reflect's proposals, records check-ins and help-chat exchanges,
// wires many relationships at once and appends long entries to the ledger. SERVICE_KILLS=100 and
// START_KILLS=30 in the environment make the runs longer, and KILL_SEED chooses other moments.
namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

constexpr auto DOING = "Walking to the market every single morning";
constexpr int TARGETS = 60;
constexpr std::size_t LONG_ENTRY = 200'000;
constexpr std::size_t SHORT_ENTRY = 1'000;
constexpr int ENTRIES_PER_LIFE = 3;
constexpr auto REVIEW = "GRAPH AUGMENTATION";
constexpr auto CHAT = "AVAILABLE BOUGH IDs";
constexpr auto CHAT_REPLY = "Ask away.";
constexpr auto NO_COPY = "No local copy of this session — import a checkpoint first.";

/// Far enough apart in meaning that none is taken for a duplicate of another, three to a commit.
constexpr std::array ACTIVITIES{
    "Repair bicycles for the neighbours",
    "Teach my niece to play chess",
    "Sing in the harbour choir",
    "Keep bees on the allotment",
    "Learn to read Portuguese poetry",
    "Restore the old sailing dinghy",
    "Cook soup for the night shelter",
    "Photograph migrating geese",
    "Build a telescope from spare lenses",
    "Coach the under-tens at football",
    "Knit blankets for the maternity ward",
    "Map the footpaths around the valley",
};
constexpr std::size_t COMMITS = ACTIVITIES.size() / 3;

unsigned setting(std::string_view name, unsigned fallback) {
    return static_cast<unsigned>(
        numbers::parse_integer(environment::get(name).value_or("")).value_or(fallback));
}

fs::path data_file(std::string_view name) {
    return settings::data_directory() / name;
}

std::vector<std::string> batch(std::size_t round) {
    const auto first = ACTIVITIES.begin() + static_cast<std::ptrdiff_t>(3 * (round % COMMITS));
    return {first, first + 3};
}

/// One request that changes something, and whether its answer came.
struct Sent {
    std::string what;
    bool answered = false;
};

/// The requests of one kind, and how many of those already looked at were answered or cut short.
struct Log : std::vector<Sent> {
    std::string_view kind;
    int acknowledged = 0;
    int cut = 0;
    std::size_t counted = 0;

    void count() {
        for (; counted < size(); ++counted) ++((*this)[counted].answered ? acknowledged : cut);
    }
    void forget() {
        count();
        clear();
        counted = 0;
    }
};

/// What every life has asked for, kind by kind; each kind is one thread's.
struct Asked {
    Log wirings{{}, "wirings"}, entries{{}, "entries"}, deletions{{}, "deletions"},
        copies{{}, "copies"}, imports{{}, "imports"}, commits{{}, "commits"},
        consents{{}, "consents"}, questions{{}, "questions"};
    /// Reflect's Branches found in the graph so far.
    std::set<std::string> branches;
    /// The mediation session whose checkpoint each party imported.
    std::map<std::string, std::string> imported_sessions;

    std::vector<Log*> logs() {
        return {&wirings, &entries, &deletions, &copies, &imports, &commits, &consents, &questions};
    }
};

kit::Answer proposing(const std::vector<std::string>& names) {
    std::vector<kit::ToolCall> calls;
    for (const auto& name : names) {
        calls.push_back({"propose_node", {{"name", name}, {"bough", "care"}}});
    }
    return kit::Answer::after_tools(calls, "");
}

/// One life of the service, with a thread for each kind of write.
class Life {
public:
    using Job = void (Life::*)();
    Life(Asked& asked, std::atomic<int>& serial) : asked_(asked), serial_(serial) {
        service_.model.on("", kit::PROSE).on(CHAT, CHAT_REPLY);
    }

    /// Whatever was acknowledged is there, and what was cut short is whole or absent. For what the
    /// service does as it starts, so the graph is looked at later.
    void expect_files_whole() const {
        if (const auto looked = attempt([&] { look_at_files(); }); !looked) {
            const auto output = service_.process.output();
            ADD_FAILURE() << looked.error().message << "\nThe service said:\n"
                          << output.substr(output.size() -
                                           std::min<std::size_t>(output.size(), 4000));
        }
    }

private:
    void look_at_files() const {
        expect_deletions_whole();
        expect_copies_whole();
        expect_imports_whole();
        expect_consent_whole();
        expect_chat_whole();
        attack::expect_readable_side_files();
        attack::expect_no_drafts();
    }

public:
    /// Kills the service that long after the start of the nth write of the aimed kind, while the
    /// other threads are somewhere in theirs.
    void work_until_cut(const Log& aimed, int writes, std::chrono::microseconds moment) {
        aimed_ = &aimed;
        {
            std::vector<std::jthread> workers;
            for (const auto job :
                 {&Life::wire, &Life::write_entry, &Life::delete_group, &Life::copy_identity,
                  &Life::import_checkpoint, &Life::commit_reflection, &Life::consent, &Life::ask}) {
                workers.emplace_back([this, job] { repeat(job); });
            }
            for (int seen = 0; seen < writes && !cut_; seen = aimed_writes_) {
                aimed_writes_.wait(seen);
            }
            std::this_thread::sleep_for(moment);
            cut_ = true;
            cut_.notify_all();
            service_.process.kill();
        }
    }

private:
    void repeat(Job job) {
        while (!cut_) {
            const auto worked = attempt([&] { (this->*job)(); });
            if (!worked && !cut_.exchange(true)) {
                cut_.notify_all();
                const auto output = service_.process.output();
                ADD_FAILURE() << "While " << kind_of(job) << ": " << worked.error().message
                              << "\nThe service said:\n"
                              << output.substr(output.size() -
                                               std::min<std::size_t>(output.size(), 4000));
                ++aimed_writes_;
                aimed_writes_.notify_one();
            }
        }
    }

    static std::string_view kind_of(Job job) {
        static constexpr std::array<std::pair<Job, std::string_view>, 8> KINDS{{
            {&Life::wire, "wiring"},
            {&Life::write_entry, "writing to the ledger"},
            {&Life::delete_group, "deleting a group"},
            {&Life::copy_identity, "copying an identity"},
            {&Life::import_checkpoint, "importing a checkpoint"},
            {&Life::commit_reflection, "committing a reflection"},
            {&Life::consent, "consenting"},
            {&Life::ask, "asking"},
        }};
        return std::ranges::find(KINDS, job, &std::pair<Job, std::string_view>::first)->second;
    }

    /// Sends the write, and notes whether its answer came.
    template <class Send>
    void sending(Log& log, std::string what, Send send) {
        auto& sent = log.emplace_back(Sent{std::move(what)});
        if (&log == aimed_) {
            ++aimed_writes_;
            aimed_writes_.notify_one();
        }
        send();
        sent.answered = true;
    }

    Json post(std::string_view path, Json body) const {
        body["session_id"] = session_;
        return service_.post(path, body).ok();
    }

    // ---- The writes ----

    /// A Leaf hinders every target in one request.
    void wire() {
        const auto id =
            json::plain(post("/nodes/create",
                             {{"name", fmt::format("Wired {}", ++serial_)}, {"description", DOING}})
                            .at("id"));
        Json targets = Json::array();
        for (int n = 0; n < TARGETS; ++n) targets.push_back(fmt::format("TARGET_{}", n));
        sending(asked_.wirings, id, [&] {
            return post(fmt::format("/nodes/{}/project-hinders-commit", id),
                        {{"basal_connections", targets}});
        });
    }

    /// The first of each life is long. A few are enough: each rewrites the whole ledger.
    void write_entry() {
        if (entries_ == ENTRIES_PER_LIFE) return cut_.wait(false);
        const auto marker = fmt::format("Entry {} ", ++serial_);
        const auto length = entries_++ == 0 ? LONG_ENTRY : SHORT_ENTRY;
        sending(asked_.entries, marker, [&] {
            return post("/ledger/save",
                        {{"entry_text", marker + std::string(length, 'x') + " ends."}});
        });
    }

    /// A group with a Leaf of its own, deleted.
    void delete_group() {
        const auto name = fmt::format("Crew_{}", ++serial_);
        const auto key =
            service_
                .post("/org/group/create",
                      {{"group_name", name}, {"creator_tag", "ann"}, {"invite_code", "open"}})
                .ok()
                .at("admin_key");
        const auto member = service_.open_session({{"velmora_mode", "organization"},
                                                   {"contributor_tag", "ann"},
                                                   {"active_db", "~/.zeq-kg/" + name + ".db"}});
        service_
            .post("/nodes/create",
                  {{"session_id", member}, {"name", "Rota"}, {"description", DOING}})
            .ok();
        sending(asked_.deletions, name, [&] {
            return service_.remove("/org/group/" + name, {{"admin_key", key}}).ok();
        });
    }

    void copy_identity() {
        const auto name = fmt::format("Copy_{}", ++serial_);
        sending(asked_.copies, name, [&] {
            return service_.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}})
                .ok();
        });
    }

    /// Each import is of a session with a party of its own, into that party's graph, which it
    /// creates.
    void import_checkpoint() {
        const auto party = fmt::format("party_{}", ++serial_);
        const auto mediation =
            json::plain(service_
                            .post("/mediate/async/session/create", {{"stakeholder_a", "ann"},
                                                                    {"stakeholder_b", party},
                                                                    {"contributor_tag", "ann"},
                                                                    {"case_summary", "The rota"}})
                            .ok()
                            .at("session_id"));
        const auto checkpoint = json::plain(
            service_
                .post(fmt::format("/mediate/async/session/{}/checkpoint/export", mediation),
                      {{"contributor_tag", "ann"}})
                .ok()
                .at("checkpoint"));
        asked_.imported_sessions[party] = mediation;
        sending(asked_.imports, party, [&] {
            return service_
                .post("/mediate/async/session/checkpoint/import",
                      {{"contributor_tag", party}, {"checkpoint", checkpoint}})
                .ok();
        });
    }

    /// Three Branches at once; a batch that is there already adds none.
    void commit_reflection() {
        const auto round = static_cast<std::size_t>(++serial_);
        service_.model.on(REVIEW, proposing(batch(round)));
        post("/explore/think/start", {});
        post("/explore/think/turn", {{"input", "I want to give my evenings to something."}});
        if (post("/explore/think/close", {}).at("proposals").size() != 3) {
            throw std::runtime_error("Reflect proposed no three Branches");
        }
        sending(asked_.commits, std::to_string(round), [&] {
            return post("/explore/think/review", {{"response", "yes"}});
        });
    }

    void consent() {
        const bool given = ++serial_ % 2 == 0;
        sending(asked_.consents, given ? "true" : "false", [&] {
            return post("/individual/checkin/consent", {{"consent", given}});
        });
    }

    void ask() {
        const auto question = fmt::format("Question {}", ++serial_);
        sending(asked_.questions, question, [&] {
            return post("/chat/turn", {{"input", question}});
        });
    }

    // ---- What a later life finds ----

    void expect_deletions_whole() const {
        for (const auto& [name, answered] : asked_.deletions) {
            const auto record = graph_store::load_group_admin(name).value();
            const bool deleted = std::holds_alternative<graph_store::DeletedGroup>(record);
            const bool live = std::holds_alternative<graph_store::LiveGroup>(record);
            const bool graph = fs::exists(data_file(name + ".db"));
            EXPECT_TRUE((deleted && !graph) || (!answered && live && graph))
                << name << (answered ? " was deleted" : " was being deleted") << "; the record is "
                << (deleted ? "a tombstone" : "live") << ", the graph "
                << (graph ? "is there" : "is gone");
        }
    }

    /// A copy is an identity with its database, or there is no database of its name.
    void expect_copies_whole() const {
        const auto listed = service_.get("/personal-graphs").ok().at("graphs");
        for (const auto& [name, answered] : asked_.copies) {
            const bool graph = fs::exists(data_file(name + ".db"));
            const bool is_listed = std::ranges::find(listed, Json(name)) != listed.end();
            EXPECT_TRUE(is_listed == graph && (graph || !answered))
                << name << (answered ? " was copied" : " was being copied")
                << (graph ? "; its database is there" : "; it has no database")
                << (is_listed ? " and it is listed" : " and it is not listed");
        }
    }

    void expect_imports_whole() const {
        for (const auto& [party, answered] : asked_.imports) {
            const auto reply =
                service_.get(fmt::format("/mediate/async/session/{}?contributor_tag={}",
                                         asked_.imported_sessions.at(party), party));
            if (reply.status == 200) {
                EXPECT_EQ(reply.json().at("stakeholder_a"), "ann") << party;
            } else {
                EXPECT_FALSE(answered) << party << ": " << reply;
                EXPECT_EQ(reply.detail(), NO_COPY) << party;
            }
        }
    }

    /// The last value sent, or the one before it if that never had its answer.
    void expect_consent_whole() const {
        const auto& sent = asked_.consents;
        if (sent.empty()) return;
        const auto stored =
            json::dump(post("/individual/checkin/preferences", {}).at("abandonment_consent"));
        const bool last = stored == sent.back().what;
        const bool before =
            !sent.back().answered && sent.size() > 1 && stored == sent[sent.size() - 2].what;
        EXPECT_TRUE(last || before) << "the consent is " << stored;
    }

    /// A question is kept with its answer, or not at all.
    void expect_chat_whole() const {
        const auto history =
            lists::map(service_.get("/chat/resume?session_id=" + session_).ok().at("history"),
                       [](const Json& message) { return json::plain(message.at("content")); });
        for (const auto& [question, answered] : asked_.questions) {
            const auto found = std::ranges::find(history, question);
            if (found == history.end()) {
                EXPECT_FALSE(answered) << question << " was recorded, and is gone";
                continue;
            }
            EXPECT_TRUE(found + 1 != history.end() && found[1] == CHAT_REPLY)
                << question << " is there without its answer";
        }
    }

    Asked& asked_;
    std::atomic<int>& serial_;
    kit::Service service_;
    const std::string session_ = service_.open_session();
    int entries_ = 0;
    const Log* aimed_ = nullptr;
    std::atomic<int> aimed_writes_ = 0;
    std::atomic<bool> cut_ = false;
};

/// The ledger as the file holds it: every entry whole or absent.
void expect_ledger_whole(const Asked& asked) {
    const auto ledger = files::read(data_file("User_ledger.md")).value().value_or("");
    // In the order they were sent, which is the order of the file.
    std::size_t from = 0;
    for (const auto& [marker, answered] : asked.entries) {
        const auto at = ledger.find(marker, from);
        if (at != std::string::npos) from = at;
        if (at == std::string::npos) {
            EXPECT_FALSE(answered) << marker << "was saved, and is gone";
            continue;
        }
        const auto body = ledger.find_first_not_of('x', at + marker.size());
        const auto length = body - at - marker.size();
        EXPECT_TRUE((length == LONG_ENTRY || length == SHORT_ENTRY) &&
                    ledger.substr(body, 6) == " ends.")
            << marker << "is cut short";
    }
}

/// The graph, read from a copy, so that the next life has the recovery to do.
void expect_graph_whole(Asked& asked) {
    const kit::TemporaryFolder folder;
    database::copy_database(data_file("User.db"), folder / "copy.db");
    const auto graph = database::Database::open(folder / "copy.db");

    for (const auto& [id, answered] : asked.wirings) {
        const auto wired = graph.count(
            "MATCH (:Project {id: $id})-[r:HINDERS]->(:Project) RETURN count(r)", {{"id", id}});
        EXPECT_TRUE(wired == TARGETS || (!answered && wired == 0))
            << id << (answered ? " was wired" : " was being wired") << " and hinders " << wired;
    }

    const auto names = graph.query<std::string>("MATCH (b:PersonalEnd) RETURN b.name");
    const std::set<std::string> found(names.begin(), names.end());
    auto before = asked.branches;
    for (const auto& [round, answered] : asked.commits) {
        const auto proposed = batch(std::stoul(round));
        const auto count = [&](const std::set<std::string>& set) {
            return std::ranges::count_if(proposed,
                                         [&](const auto& name) { return set.contains(name); });
        };
        EXPECT_TRUE(count(found) == 3 || (!answered && count(found) == count(before)))
            << "commit " << round << (answered ? " was made" : " was being made") << " and left "
            << count(found) << " of its Branches";
        if (answered) before.insert(proposed.begin(), proposed.end());
    }
    asked.branches = found;
    asked.commits.forget();
}

/// Copies are many and large; once checked, they go.
void remove_copies(const Asked& asked) {
    for (const auto& [name, answered] : asked.copies) {
        for (const auto& entry : fs::directory_iterator(settings::data_directory())) {
            const auto file = entry.path().filename().string();
            if (file.starts_with(name + ".") || file.starts_with(name + "_")) fs::remove_all(entry);
        }
    }
}

void seed_targets() {
    const auto graph = kit::seeded_graph();
    for (int n = 0; n < TARGETS; ++n) {
        kit::add_leaf(graph, fmt::format("TARGET_{}", n), fmt::format("Target {}", n));
    }
}

TEST(Kill, EveryAcknowledgedWriteStaysAndNothingIsHalfDone) {
    seed_targets();
    std::mt19937 random(setting("KILL_SEED", 5));
    Asked asked;
    std::atomic<int> serial = 0;
    const auto kills = setting("SERVICE_KILLS", 3);
    for (unsigned kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE(fmt::format("after {} kills", kill));
        {
            Life life(asked, serial);
            life.expect_files_whole();
            remove_copies(asked);
            asked.copies.forget();
            asked.imports.forget();
            const auto& aimed = *asked.logs()[random() % asked.logs().size()];
            life.work_until_cut(aimed, 1 + static_cast<int>(random() % 3),
                                std::chrono::microseconds(random() % 150'000));
        }
        expect_ledger_whole(asked);
        expect_graph_whole(asked);
    }
    Life(asked, serial).expect_files_whole();
    RecordProperty("kills", static_cast<int>(kills));
    for (auto* log : asked.logs()) {
        log->count();
        RecordProperty(std::string(log->kind),
                       fmt::format("{} acknowledged, {} cut short", log->acknowledged, log->cut));
    }
}

/// What a start has to finish: drafts, and a group's deletion cut short after its tombstone.
std::string leave_unfinished_work(int round) {
    for (const auto* folder : {"", "User_chat_archive/"}) {
        kit::write_file(data_file(fmt::format("{}.{:016x}.tmp", folder, round)), "{\"cut");
    }
    const auto name = fmt::format("Gone_{}", round);
    kit::seeded_graph_file(name + ".db");
    graph_store::save_group_admin(name, graph_store::DeletedGroup{.group_name = name,
                                                                  .deleted_at = 1000 + round,
                                                                  .deleted_by = "ann"})
        .or_throw();
    return name;
}

/// Where a start may be cut: at once, or after one of the lines that it prints on its way.
constexpr std::array START_LINES{"", "[API BOOT]: Loading embedding engine...",
                                 "Loading Embedding Engine (384-dim)...", "[API BOOT]: Ready."};

TEST(Kill, EveryStartAfterAKillInTheStartIsClean) {
    kit::seeded_graph_file();
    std::mt19937 random(setting("KILL_SEED", 5));
    std::vector<std::string> gone;
    for (unsigned kill = 0; kill < setting("START_KILLS", 3) && !HasFailure(); ++kill) {
        SCOPED_TRACE(fmt::format("after {} kills in the start", kill));
        gone.push_back(leave_unfinished_work(static_cast<int>(kill)));
        {
            const kit::ProviderServer model;
            kit::Process start({kit::program("velmora_api"),
                                {"--port", std::to_string(kit::free_port())},
                                model.environment("OPERATOR_MODE = true")});
            if (const std::string_view line = START_LINES[random() % START_LINES.size()];
                !line.empty()) {
                start.wait_for(line);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 40'000));
            start.kill();
        }

        kit::Service service;
        attack::expect_no_drafts();
        attack::expect_readable_side_files();
        for (std::size_t round = 0; round < gone.size(); ++round) {
            EXPECT_FALSE(fs::exists(data_file(gone[round] + ".db"))) << gone[round];
            EXPECT_TRUE(fs::exists(
                data_file(fmt::format("_deleted_groups/{}_{}.db", 1000 + round, gone[round]))));
        }
        const auto session = service.open_session();
        service.get("/nodes/list?session_id=" + session).ok();
        service.stop();
        EXPECT_THAT(service.process.output(), Not(HasSubstr("stays unfinished")));
    }
}

// ---- Writes that span files, each killed at its own moment ----

/// What one life leaves for the next: the secrets and texts that only an answer gave.
struct Kept {
    std::map<std::string, std::string> admin_keys;
    std::map<std::string, std::string> checkpoints;
    std::map<std::string, std::string> sessions;
    std::map<std::string, std::string> archives;
};

/// The entries of the data directory that a graph of this name would own.
std::vector<std::string> entries_named(std::string_view name) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(settings::data_directory())) {
        const auto file = entry.path().filename().string();
        if (file.starts_with(std::string(name) + ".db") ||
            file.starts_with(std::string(name) + "_")) {
            found.push_back(file);
        }
    }
    std::ranges::sort(found);
    return found;
}

std::string graph_of(std::string_view name) {
    return fmt::format("~/.zeq-kg/{}.db", name);
}

// Deleting an identity, killed once its database is gone.

void make_identity(const kit::Service& service, const std::string& name, Kept&) {
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}}).ok();
    const auto session = service.open_session({{"active_db", graph_of(name)}});
    service.post("/ledger/save", {{"session_id", session}, {"entry_text", "Private to " + name}})
        .ok();
}

void delete_identity(const kit::Service& service, const std::string& name, const Kept&) {
    service.remove("/identity/" + name);
}

/// Nothing of it is left, and a new graph of its name starts with none of its notes.
void expect_identity_gone(const kit::Service& service, const std::string& name, const Kept&) {
    EXPECT_THAT(entries_named(name), testing::IsEmpty());
    EXPECT_EQ(service.remove("/identity/" + name).status, 404);
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}}).ok();
    const auto session = service.open_session({{"active_db", graph_of(name)}});
    EXPECT_THAT(json::plain(service.get("/ledger?session_id=" + session).ok().at("content")),
                Not(HasSubstr("Private to")));
}

// Deleting a group, killed once its database is gone.

void make_group(const kit::Service& service, const std::string& name, Kept& kept) {
    kept.admin_keys[name] = json::plain(
        service
            .post("/org/group/create",
                  {{"group_name", name}, {"creator_tag", "ann"}, {"invite_code", "open"}})
            .ok()
            .at("admin_key"));
    const auto member = service.open_session({{"velmora_mode", "organization"},
                                              {"contributor_tag", "ann"},
                                              {"active_db", graph_of(name)}});
    service
        .post("/nodes/create", {{"session_id", member}, {"name", "Rota"}, {"description", DOING}})
        .ok();
}

void delete_group(const kit::Service& service, const std::string& name, const Kept& kept) {
    service.remove("/org/group/" + name, {{"admin_key", kept.admin_keys.at(name)}});
}

/// Only the tombstone is left beside the other graphs, and the archive has the rest.
void expect_group_archived(const kit::Service&, const std::string& name, const Kept&) {
    EXPECT_TRUE(std::holds_alternative<graph_store::DeletedGroup>(
        graph_store::load_group_admin(name).value()));
    EXPECT_THAT(entries_named(name), testing::ElementsAre(name + "_admin.json"));
    std::vector<std::string> archived;
    for (const auto& entry : fs::directory_iterator(data_file("_deleted_groups"))) {
        const auto file = entry.path().filename().string();
        if (file.ends_with("_" + name + ".db") || file.ends_with("_" + name + "_onboarded")) {
            archived.push_back(file.substr(file.find('_') + 1));
        }
    }
    EXPECT_THAT(archived, testing::UnorderedElementsAre(name + ".db", name + "_onboarded"));
}

// Creating a group, killed once its record or its graph is there.

void prepare_nothing(const kit::Service&, const std::string&, Kept&) {}

void create_group(const kit::Service& service, const std::string& name, const Kept&) {
    service.post("/org/group/create",
                 {{"group_name", name}, {"creator_tag", "ann"}, {"invite_code", "open"}});
}

/// Nobody was given its admin key, so it is not there, and the name is free.
void expect_group_absent(const kit::Service& service, const std::string& name, const Kept&) {
    EXPECT_THAT(entries_named(name), testing::IsEmpty());
    EXPECT_EQ(service.get(fmt::format("/org/group/{}/roster", name)).status, 404);
    service
        .post("/org/group/create",
              {{"group_name", name}, {"creator_tag", "ann"}, {"invite_code", "open"}})
        .ok();
}

// Copying an identity, killed once a side file of the copy is there.

void copy_identity(const kit::Service& service, const std::string& name, const Kept&) {
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}});
}

void expect_copy_absent(const kit::Service& service, const std::string& name, const Kept&) {
    EXPECT_THAT(entries_named(name), testing::IsEmpty());
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}}).ok();
}

// A copy that failed, and then a graph made under its name before the service was killed.

void fail_copy_then_take_its_name(const kit::Service& service, const std::string& name,
                                  const Kept&) {
    if (!fs::exists(data_file("User_usage.json")))
        kit::write_file(data_file("User_usage.json"), "{}");
    const auto blocked = data_file(name + "_usage.json");
    fs::create_directories(blocked);
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}});
    fs::remove(blocked);
    const auto session = service.open_session({{"active_db", graph_of(name)}});
    service
        .post("/nodes/create", {{"session_id", session}, {"name", "Rota"}, {"description", DOING}})
        .ok();
}

void expect_later_graph_kept(const kit::Service& service, const std::string& name, const Kept&) {
    const auto session = service.open_session({{"active_db", graph_of(name)}});
    EXPECT_THAT(service.get("/nodes/list?session_id=" + session).ok().dump(), HasSubstr("Rota"));
}

// A copy that fails on a folder in the way of its side file, killed as it takes back what it wrote.

void block_side_file(const kit::Service&, const std::string& name, Kept&) {
    if (!fs::exists(data_file("User_usage.json")))
        kit::write_file(data_file("User_usage.json"), "{}");
    fs::create_directories(data_file(name + "_usage.json"));
}

/// The folder was not the copy's, and stays; the name is free.
void expect_only_the_folder_left(const kit::Service& service, const std::string& name,
                                 const Kept&) {
    EXPECT_THAT(entries_named(name), testing::ElementsAre(name + "_usage.json"));
    fs::remove(data_file(name + "_usage.json"));
    service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}}).ok();
}

// Opening a session on a new graph, killed once its graph is there.

void open_new_graph(const kit::Service& service, const std::string& name, const Kept&) {
    service.post("/session/create", {{"active_db", graph_of(name)}});
}

/// Nobody was answered, so the half-made graph is not there, and the name is free.
void expect_graph_absent(const kit::Service& service, const std::string& name, const Kept&) {
    EXPECT_THAT(entries_named(name), testing::IsEmpty());
    service.open_session({{"active_db", graph_of(name)}});
}

// Creating a project, killed once its file is there.

void create_project(const kit::Service& service, const std::string& name, const Kept&) {
    service.post("/project/create", {{"name", name}, {"participants", {"User"}}});
}

void expect_project_absent(const kit::Service& service, const std::string& name, const Kept&) {
    EXPECT_FALSE(fs::exists(data_file("projects/" + name + ".db")));
    EXPECT_EQ(service.get("/project/" + name).detail(), "Project not found: " + name);
    service.post("/project/create", {{"name", name}, {"participants", {"User"}}}).ok();
}

// Importing a mediation checkpoint into a party's first graph, killed once that graph is there.

std::string exported_by_ann(const kit::Service& service, const std::string& session) {
    return json::plain(
        service
            .post(fmt::format("/mediate/async/session/{}/checkpoint/export", session),
                  {{"contributor_tag", "ann"}})
            .ok()
            .at("checkpoint"));
}

void export_checkpoint(const kit::Service& service, const std::string& name, Kept& kept) {
    const auto session = json::plain(
        service
            .post("/mediate/async/session/create",
                  {{"stakeholder_a", "ann"}, {"stakeholder_b", name}, {"contributor_tag", "ann"}})
            .ok()
            .at("session_id"));
    kept.sessions[name] = session;
    kept.checkpoints[name] = exported_by_ann(service, session);
}

void import_checkpoint(const kit::Service& service, const std::string& name, const Kept& kept) {
    service.post("/mediate/async/session/checkpoint/import",
                 {{"contributor_tag", name}, {"checkpoint", kept.checkpoints.at(name)}});
}

void expect_party_absent(const kit::Service& service, const std::string& name, const Kept& kept) {
    EXPECT_THAT(entries_named(name), testing::IsEmpty());
    EXPECT_THAT(service.get("/mediate/contributors").ok().at("contributors"),
                Not(testing::Contains(Json(name))));
    import_checkpoint(service, name, kept);
    EXPECT_TRUE(fs::exists(data_file(name + ".db")));
}

// Importing a newer checkpoint into a party's copy, killed once its passage is remembered.

constexpr auto ANNS_WORDING = "Ann pays for the fence";

kit::HttpReply act_on_copy(const kit::Service& service, const std::string& name, const Kept& kept,
                           std::string_view what, Json body = Json::object()) {
    body["contributor_tag"] = name;
    return service.post(fmt::format("/mediate/async/session/{}/{}", kept.sessions.at(name), what),
                        body);
}

/// The party holds Ann's first checkpoint; the one to import carries Ann's wording.
void export_newer_checkpoint(const kit::Service& service, const std::string& name, Kept& kept) {
    export_checkpoint(service, name, kept);
    import_checkpoint(service, name, kept);
    const auto& session = kept.sessions.at(name);
    service
        .post(fmt::format("/mediate/async/session/{}/set-maxim", session),
              {{"contributor_tag", "ann"}, {"maxim", ANNS_WORDING}})
        .ok();
    kept.checkpoints[name] = exported_by_ann(service, session);
}

kit::HttpReply import_again(const kit::Service& service, const std::string& name,
                            const Kept& kept) {
    return service.post("/mediate/async/session/checkpoint/import",
                        {{"contributor_tag", name}, {"checkpoint", kept.checkpoints.at(name)}});
}

/// Whether or not the checkpoint went in, once it has and the party has worded the maxim anew, it
/// never takes the party's wording back.
void expect_passage_with_its_copy(const kit::Service& service, const std::string& name,
                                  const Kept& kept) {
    const auto copy = service
                          .get(fmt::format("/mediate/async/session/{}?contributor_tag={}",
                                           kept.sessions.at(name), name))
                          .ok();
    const bool taken_in = copy.at("agreed_maxim") == ANNS_WORDING;
    act_on_copy(service, name, kept, "set-maxim", {{"maxim", "Mine"}}).ok();
    EXPECT_EQ(import_again(service, name, kept).status, taken_in ? 409 : 200);
    act_on_copy(service, name, kept, "set-maxim", {{"maxim", "Mine"}}).ok();
    EXPECT_EQ(import_again(service, name, kept).status, 409);
    EXPECT_EQ(service
                  .get(fmt::format("/mediate/async/session/{}?contributor_tag={}",
                                   kept.sessions.at(name), name))
                  .ok()
                  .at("agreed_maxim"),
              "Mine");
}

// The help chat's live thread and its archive.

std::string chat_session(const kit::Service& service) {
    return service.open_session();
}

void say(const kit::Service& service, const std::string& session, const std::string& text) {
    service.post("/chat/turn", {{"session_id", session}, {"input", text}}).ok();
}

void close_thread(const kit::Service& service, const std::string& session) {
    service.post("/chat/history/close", {{"session_id", session}}).ok();
}

/// The person's messages of each archive.
std::vector<std::vector<std::string>> archived_threads(const kit::Service& service,
                                                       const std::string& session) {
    std::vector<std::vector<std::string>> threads;
    const auto listed = service.get("/chat/history?session_id=" + session).ok();
    for (const auto& entry : listed.at("sessions")) {
        const auto archive = service
                                 .get(fmt::format("/chat/history/view?session_id={}&filename={}",
                                                  session, json::plain(entry.at("filename"))))
                                 .ok();
        std::vector<std::string> said;
        for (const auto& message : archive.at("history")) {
            if (message.at("role") == "user") said.push_back(json::plain(message.at("content")));
        }
        threads.push_back(said);
    }
    return threads;
}

/// The newest archive that holds `text`.
std::string archive_holding(const kit::Service& service, const std::string& session,
                            const std::string& text) {
    const auto listed = service.get("/chat/history?session_id=" + session).ok();
    for (const auto& entry : listed.at("sessions")) {
        const auto name = json::plain(entry.at("filename"));
        const auto archive =
            service.get(fmt::format("/chat/history/view?session_id={}&filename={}", session, name))
                .ok();
        if (json::dump(archive.at("history")).find(text) != std::string::npos) return name;
    }
    throw std::runtime_error("no archive holds " + text);
}

/// No conversation is archived twice.
void expect_each_thread_archived_once(const kit::Service& service, const std::string& session) {
    const auto threads = archived_threads(service, session);
    const std::set<std::vector<std::string>> distinct(threads.begin(), threads.end());
    EXPECT_EQ(distinct.size(), threads.size()) << "an archive was written twice";
}

void archive_and_go_on(const kit::Service& service, const std::string& name, Kept& kept) {
    const auto session = chat_session(service);
    say(service, session, name + " first thread");
    close_thread(service, session);
    kept.archives[name] = archive_holding(service, session, name + " first thread");
    say(service, session, name + " second thread");
}

void continue_archived(const kit::Service& service, const std::string& name, const Kept& kept) {
    service.post("/chat/history/continue",
                 {{"session_id", chat_session(service)}, {"filename", kept.archives.at(name)}});
}

/// The live thread is the one that was reopened, or the one that was live before.
void expect_one_thread_live(const kit::Service& service, const std::string& name, const Kept&) {
    const auto session = chat_session(service);
    const auto live = json::dump(service.get("/chat/resume?session_id=" + session).ok());
    const bool reopened = live.find(name + " first thread") != std::string::npos;
    const bool before = live.find(name + " second thread") != std::string::npos;
    EXPECT_TRUE(reopened != before) << "the live thread is " << live;
    close_thread(service, session);
    expect_each_thread_archived_once(service, session);
}

void talk(const kit::Service& service, const std::string& name, Kept&) {
    say(service, chat_session(service), name + " thread to close");
}

void close_chat(const kit::Service& service, const std::string&, const Kept&) {
    service.post("/chat/history/close", {{"session_id", chat_session(service)}});
}

void expect_closed_once(const kit::Service& service, const std::string&, const Kept&) {
    const auto session = chat_session(service);
    close_thread(service, session);
    expect_each_thread_archived_once(service, session);
}

/// A thread reopened before the service went, and closed after it came back.
void reopen_archived(const kit::Service& service, const std::string& name, Kept& kept) {
    const auto session = chat_session(service);
    say(service, session, name + " reopened thread");
    close_thread(service, session);
    kept.archives[name] = archive_holding(service, session, name + " reopened thread");
    service
        .post("/chat/history/continue",
              {{"session_id", session}, {"filename", kept.archives[name]}})
        .ok();
}

void send_nothing(const kit::Service&, const std::string&, const Kept&) {}

void expect_same_archive(const kit::Service& service, const std::string& name, const Kept& kept) {
    const auto session = chat_session(service);
    say(service, session, name + " goes on");
    close_thread(service, session);
    EXPECT_EQ(archive_holding(service, session, name + " reopened thread"), kept.archives.at(name));
    EXPECT_EQ(archive_holding(service, session, name + " goes on"), kept.archives.at(name));
    expect_each_thread_archived_once(service, session);
}

/// A write that spans files, the moment at which it is killed, and what a later life must find.
/// `{}` in the pattern is the round's name; without a moment the service is killed after the write.
struct Torn {
    std::string_view what;
    std::string_view prefix;
    std::string_view moment;
    std::string_view pattern;
    void (*prepare)(const kit::Service&, const std::string&, Kept&);
    void (*send)(const kit::Service&, const std::string&, const Kept&);
    void (*expect_whole)(const kit::Service&, const std::string&, const Kept&);
};

constexpr std::array TORN{
    Torn{"deleting an identity", "Gone", "gone", "*/{}.db", make_identity, delete_identity,
         expect_identity_gone},
    Torn{"deleting a group", "Crew", "gone", "*/{}.db", make_group, delete_group,
         expect_group_archived},
    Torn{"creating a group, once its graph is there", "Team", "made", "*/{}.db", prepare_nothing,
         create_group, expect_group_absent},
    Torn{"creating a group, once its record is there", "Band", "made", "*/{}_admin.json",
         prepare_nothing, create_group, expect_group_absent},
    Torn{"copying an identity", "Copy", "made", "*/{}_onboarded", prepare_nothing, copy_identity,
         expect_copy_absent},
    Torn{"copying an identity that fails, and then making a graph of its name", "Later", "", "",
         prepare_nothing, fail_copy_then_take_its_name, expect_later_graph_kept},
    Torn{"copying an identity that fails on a folder, as it takes back what it wrote", "Blocked",
         "gone", "*/{}_onboarded", block_side_file, copy_identity, expect_only_the_folder_left},
    Torn{"opening a session on a new graph, once its graph is there", "Fresh", "made", "*/{}.db",
         prepare_nothing, open_new_graph, expect_graph_absent},
    Torn{"creating a project", "Plan", "made", "*/projects/{}.db", prepare_nothing, create_project,
         expect_project_absent},
    Torn{"importing a checkpoint", "Side", "made", "*/{}.db", export_checkpoint, import_checkpoint,
         expect_party_absent},
    Torn{"importing a checkpoint into a party's first graph, once its passage is remembered",
         "Aside", "made", "*/{}_handovers.json", export_checkpoint, import_checkpoint,
         expect_party_absent},
    Torn{"importing a newer checkpoint, once its passage is remembered", "Newer", "made",
         "*/{}_handovers.json", export_newer_checkpoint, import_checkpoint,
         expect_passage_with_its_copy},
    Torn{"continuing a chat, once the reopened thread is live", "Gap", "made", "*/User_chat.json",
         archive_and_go_on, continue_archived, expect_one_thread_live},
    Torn{"continuing a chat, once the live thread is archived", "Fold", "made",
         "*/User_chat_archive/2*.json", archive_and_go_on, continue_archived,
         expect_one_thread_live},
    Torn{"closing a chat", "Shut", "made", "*/User_chat_archive/2*.json", talk, close_chat,
         expect_closed_once},
    Torn{"closing a reopened chat after a restart", "Again", "", "", reopen_archived, send_nothing,
         expect_same_archive},
};

/// The failures of the running test so far, so that one write's failure does not stop the others.
int failures_so_far() {
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

/// A service whose model answers the help chat, with more laid over its environment.
std::unique_ptr<kit::Service> chatting_service(const kit::Variables& environment = {}) {
    auto service = std::make_unique<kit::Service>("OPERATOR_MODE = true", environment);
    service->model.on("", kit::PROSE).on(CHAT, CHAT_REPLY);
    return service;
}

/// Sends the write to a service whose kill switch ends it at the write's moment, and fails unless
/// the switch fired while the request was unanswered. Without a moment, the service is killed once
/// the write has been answered.
void cut_short(const Torn& torn, const std::string& name, const Kept& kept) {
    const auto aim = fmt::format(fmt::runtime(torn.pattern), name);
    const auto cut = chatting_service(torn.moment.empty() ? kit::Variables{}
                                                          : kit::killed_when(torn.moment, aim));
    const auto sent = attempt([&] { torn.send(*cut, name, kept); });
    if (torn.moment.empty() || sent) {
        if (torn.moment.empty() && !sent) ADD_FAILURE() << sent.error().message;
        if (!torn.moment.empty()) ADD_FAILURE() << "The write was answered before its moment came.";
        return cut->process.kill();
    }
    EXPECT_EQ(cut->process.wait_for_exit(), 128 + SIGKILL) << "The service ended otherwise.";
}

/// The request of each life but the first is killed at its moment, and the next life, after its
/// start, finds the write whole or absent, and its later requests work as on a clean directory.
/// TORN_KILLS=10 kills each write ten times in a row.
TEST(Kill, AWriteThatSpansFilesIsWholeOrAbsentWhereverItIsCut) {
    kit::seeded_graph_file();
    for (const auto* side : {"User_onboarded", "User_context.md"})
        kit::write_file(data_file(side), "");
    Kept kept;
    const auto rounds = setting("TORN_KILLS", 1);
    for (const auto& torn : TORN) {
        SCOPED_TRACE(torn.what);
        auto later = chatting_service();
        const auto failed_before = failures_so_far();
        for (unsigned round = 0; round < rounds && failures_so_far() == failed_before; ++round) {
            const auto name = fmt::format("{}_{}", torn.prefix, round);
            torn.prepare(*later, name, kept);
            later.reset();
            cut_short(torn, name, kept);
            later = chatting_service();
            SCOPED_TRACE(name);
            if (const auto looked = attempt([&] { torn.expect_whole(*later, name, kept); });
                !looked) {
                ADD_FAILURE() << looked.error().message;
            }
            attack::expect_no_drafts();
            attack::expect_readable_side_files();
        }
    }
}

}  // namespace
}  // namespace velmora::web
