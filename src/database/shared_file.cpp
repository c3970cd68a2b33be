/*
 * Gives all holders of one canonical path the same object, with one engine opened on demand and
 * one transaction state. `run` and `command` pass through `with_engine`, which marks an open
 * transaction as undone when a statement throws. Further statements are then refused until
 * `commit` or `roll_back` brings the depth back to zero. A disk error also drops the engine, so
 * that the next statement opens a new one.
 */
#include "database/shared_file.hpp"

#include <atomic>
#include <map>

#include "database/database.hpp"
#include "database/disk.hpp"
#include "database/observer.hpp"
#include "support/console.hpp"
#include "support/result.hpp"

namespace velmora::database {
namespace {

std::atomic<Observer*> observer = nullptr;

/// Whether a checkpoint would fold anything into the file: with nothing in the log, it would only
/// touch the file, and a reading would seem to have written it.
bool has_log(const std::filesystem::path& file) {
    // A missing log counts as empty, but any other failure to read its size counts as a log, so
    // the checkpoint is tried rather than skipped.
    std::error_code unknown;
    const auto size = std::filesystem::file_size(disk::log_of(file), unknown);
    return unknown ? unknown != std::errc::no_such_file_or_directory : size > 0;
}

}  // namespace

Observer* exchange_observer(Observer* next) {
    return observer.exchange(next);
}

std::shared_ptr<SharedFile> SharedFile::at(const std::filesystem::path& file) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<SharedFile>> files;

    const auto path = canonical_path(file);
    const std::lock_guard lock(mutex);
    // Drops entries that only the map holds; its lock keeps new holders away meanwhile. One with
    // `schema_built` stays, or that knowledge would be lost.
    std::erase_if(files, [](const auto& entry) {
        if (entry.second.use_count() > 1) return false;
        const std::unique_lock idle(entry.second->mutex, std::try_to_lock);
        return idle && !entry.second->schema_built;
    });
    auto& shared = files[path];
    if (!shared) shared = std::make_shared<SharedFile>(path);
    return shared;
}

void SharedFile::open() {
    if (engine_) return;
    engine_.emplace(path);
    if (auto* const watching = observer.load()) watching->on_open(path);
}

void SharedFile::close() {
    if (engine_ && attempt([&] { return disk::exists(path); }).value_or(false)) checkpoint();
    engine_.reset();
    lease.reset();
    ++generation;
}

void SharedFile::abandon() {
    require_no_transaction();
    // With the engine gone, `close` skips its checkpoint and only ends the lease and raises the
    // generation.
    engine_.reset();
    close();
    schema_built = false;
}

template <class Action>
auto SharedFile::with_engine(Action&& action) {
    if (undone_) throw Error("An earlier failure has undone this transaction.");
    if (!engine_ && !disk::exists(path)) throw Error("The database " + path.string() + " is gone.");
    open();
    try {
        return action(*engine_);
    } catch (const DiskError&) {
        // Reopening recovers from the log, just as after a crash.
        engine_.reset();
        // Without an engine this only marks the transaction; no ROLLBACK is sent.
        undo();
        throw;
    } catch (const std::exception&) {
        undo();
        throw;
    }
}

std::vector<Cells> SharedFile::run(std::string_view statement, const Parameters& parameters) {
    if (auto* const watching = observer.load()) watching->on_run(path, statement, parameters);
    return with_engine([&](Engine& engine) { return engine.run(statement, parameters); });
}

void SharedFile::command(std::string_view statement) {
    if (auto* const watching = observer.load()) watching->on_command(path, statement);
    with_engine([&](Engine& engine) { engine.command(statement); });
}

void SharedFile::checkpoint(std::string_view tag) {
    // Inside a transaction the checkpoint is put off until the outermost `commit`.
    checkpoint_due_ = depth_ > 0;
    if (checkpoint_due_ || !has_log(path)) return;
    const auto done = attempt([&] { command("CHECKPOINT"); });
    if (done) return;
    console::line("[{}] WARNING: {}", tag, done.error().message);
    // Half a checkpoint leaves the engine's memory out of step with the file.
    engine_.reset();
}

void SharedFile::begin() {
    if (depth_ == 0) command("BEGIN TRANSACTION");
    ++depth_;
}

void SharedFile::commit() {
    // Read before the outermost level clears it. After a failure at depth 2, the inner `commit`
    // goes to 1 and throws, the outer goes to 0, clears the flag and throws too, and the next
    // `begin` starts afresh.
    const bool undone = undone_;
    if (--depth_ == 0) undone_ = false;
    if (undone) throw Error("An earlier failure has undone this transaction.");
    if (depth_ > 0) return;
    command("COMMIT");
    if (checkpoint_due_) checkpoint();
}

void SharedFile::roll_back() {
    undo();
    // After an inner rollback the flag stays set, so the outer `commit` throws.
    if (--depth_ == 0) undone_ = false;
}

void SharedFile::undo() {
    if (depth_ == 0 || undone_) return;
    undone_ = true;
    // After most errors the engine has rolled back by itself, and then it refuses this.
    if (engine_) std::ignore = attempt([&] { engine_->command("ROLLBACK"); });
}

void SharedFile::copy_to(const std::filesystem::path& target) {
    require_no_transaction();
    if (engine_) checkpoint();
    // Tested again because a failed checkpoint drops the engine.
    const auto claimed = engine_ ? Descriptor() : disk::claim(path);
    disk::copy(engine_ ? engine_->descriptor() : claimed.get(), path, target);
}

void SharedFile::require_no_transaction() const {
    if (depth_ > 0) throw Error("This cannot be done to a database inside a transaction.");
}

}  // namespace velmora::database
