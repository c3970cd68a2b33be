/*
 * Lets threads share database files. The Database objects of one opening hold a common Lease, and
 * a statement runs under the file's mutex once that lease is found current; when the last holder
 * goes, the lease closes the file. Opening, copying, moving and removing take the same mutex. It
 * is recursive, so these can call one another, and a schema or a transaction can run statements on
 * its own thread.
 */
#include "database/database.hpp"

#include "database/disk.hpp"
#include "database/shared_file.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace velmora::database {

namespace fs = std::filesystem;

/// One opening of a file, shared by all its `Database` objects.
class Database::Lease {
public:
    /// Under the file's lock. It takes over from a lease that is about to close the file.
    explicit Lease(std::shared_ptr<SharedFile> shared)
        : file(std::move(shared)), generation_(++file->generation) {}

    ~Lease() {
        // The last holder can go while another thread opens the file anew. If that thread gets the
        // lock first, its new lease has raised the generation, say from 3 to 4, and this one must
        // leave the file open.
        const std::lock_guard lock(file->mutex);
        if (is_current()) file->close();
    }

    bool is_current() const { return generation_ == file->generation; }

    /// Locks the file, which must still be this lease's.
    std::unique_lock<std::recursive_mutex> enter() const {
        std::unique_lock lock(file->mutex);
        if (is_current()) return lock;
        throw Error("The database " + file->path.string() + " has been removed.");
    }

    // Declared before generation_, whose initializer reads through it.
    const std::shared_ptr<SharedFile> file;

private:
    const std::uint64_t generation_;
};

Database Database::open(const fs::path& path, const BuildSchema& build_schema) {
    const auto file = SharedFile::at(path);
    const std::lock_guard lock(file->mutex);
    if (!disk::exists(file->path)) file->abandon();
    file->open();

    auto lease = std::static_pointer_cast<Lease>(file->lease.lock());
    if (!lease) file->lease = lease = std::make_shared<Lease>(file);
    const Database database(std::move(lease));
    if (build_schema && !file->schema_built) {
        // Runs under the lock, so no other thread gets the database half built. If it throws,
        // schema_built stays false and the next opening tries again.
        build_schema(database);
        file->schema_built = true;
    }
    return database;
}

std::optional<Database> Database::open_existing(const fs::path& path,
                                                const BuildSchema& build_schema) {
    const auto file = SharedFile::at(path);
    const std::lock_guard lock(file->mutex);
    // The lock is held from this check through open(), which takes it again, so no removal by
    // another thread's remove_database comes between.
    if (!disk::exists(file->path)) return std::nullopt;
    return open(file->path, build_schema);
}

const fs::path& Database::path() const {
    return lease_->file->path;
}

bool Database::is_open() const {
    // Not enter(), which throws for a stale lease, where this must answer false.
    const auto held = lock();
    return lease_->is_current();
}

std::vector<Cells> Database::cells(std::string_view statement, const Parameters& parameters) const {
    const auto held = lease_->enter();
    return lease_->file->run(statement, parameters);
}

std::int64_t Database::count(std::string_view statement, const Parameters& parameters) const {
    return query_one<std::int64_t>(statement, parameters).value_or(0);
}

bool Database::exists(std::string_view statement, const Parameters& parameters) const {
    // A row is enough, whatever it holds: a statement that returns a count gives a row even for 0,
    // and so is true here.
    return !cells(statement, parameters).empty();
}

void Database::execute(std::string_view statement, const Parameters& parameters) const {
    cells(statement, parameters);
}

void Database::define(std::string_view statement) const {
    const auto held = lease_->enter();
    lease_->file->require_no_transaction();
    try {
        lease_->file->command(statement);
    } catch (const Error& error) {
        // Makes a definition repeatable. The wording of the message decides, so the same error in
        // other words would be thrown on.
        const bool done_before = text::contains_any(
            error.what(), {"already exists", "already defined", "already has property"});
        if (!done_before) throw;
    }
}

std::unique_lock<std::recursive_mutex> Database::lock() const {
    return std::unique_lock(lease_->file->mutex);
}

void Database::checkpoint(std::string_view tag) const {
    const auto held = lock();
    if (lease_->is_current()) lease_->file->checkpoint(tag);
}

// The lock is kept after the constructor, so statements from other threads wait while those of
// this thread go through.
Database::Transaction::Transaction(const Database& database)
    : lease_(database.lease_), lock_(lease_->enter()) {
    lease_->file->begin();
}

Database::Transaction::~Transaction() {
    if (!ended_) lease_->file->roll_back();
}

void Database::Transaction::commit() {
    // Set first, so that a commit that throws is not followed by a roll-back in the destructor.
    ended_ = true;
    lease_->file->commit();
}

fs::path canonical_path(const fs::path& file) {
    try {
        return fs::weakly_canonical(fs::absolute(files::expand_home(file.string())));
    } catch (const fs::filesystem_error& error) {
        throw Error(fmt::format("Cannot reach {}: {}", file.string(), error.code().message()));
    }
}

void copy_database(const fs::path& from, const fs::path& to) {
    const auto source = SharedFile::at(from);
    const auto target = SharedFile::at(to);
    if (source == target) throw Error("Cannot copy a database onto itself.");
    // Takes both locks without deadlock, even when another thread copies the other way.
    const std::scoped_lock lock(source->mutex, target->mutex);
    if (!disk::exists(target->path)) target->abandon();
    source->copy_to(target->path);
}

void move_database(const fs::path& from, const fs::path& to) {
    const auto source = SharedFile::at(from);
    const auto target = SharedFile::at(to);
    if (source == target) throw Error("Cannot move a database onto itself.");
    // Held through every step, so no statement changes the source between its copy and its
    // removal. The calls below take the same locks again.
    const std::scoped_lock lock(source->mutex, target->mutex);
    // The holders lose the source only once it is safe in its new place.
    copy_database(source->path, target->path);
    disk::copy_kept_logs(source->path, target->path);
    remove_database(source->path);
}

std::size_t remove_unfinished_copies(const fs::path& folder) {
    return disk::remove_unfinished_copies(folder);
}

void remove_database(const fs::path& path) {
    const auto file = SharedFile::at(path);
    const std::lock_guard lock(file->mutex);
    file->abandon();
    disk::remove(file->path);
}

}  // namespace velmora::database
