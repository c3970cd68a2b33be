#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "database/engine.hpp"

namespace velmora::database {

/// All that the process has of one canonical path; private to this folder. Hold `mutex` for
/// everything but `at` and `path`.
class SharedFile {
public:
    static std::shared_ptr<SharedFile> at(const std::filesystem::path& file);

    explicit SharedFile(std::filesystem::path canonical) : path(std::move(canonical)) {}

    const std::filesystem::path path;
    std::recursive_mutex mutex;

    /// Who the file is open for. It has expired, but is still there, while its last holder is
    /// waiting for the lock in order to close the file.
    std::weak_ptr<void> lease;
    /// Goes up whenever the earlier holders lose the file.
    std::uint64_t generation = 0;
    bool schema_built = false;

    void open();
    /// Checkpoints and closes.
    void close();
    /// Closes without touching the disk, and forgets the schema, since the file is going or gone.
    void abandon();

    std::vector<Cells> run(std::string_view statement, const Parameters& parameters);
    void command(std::string_view statement);
    void checkpoint(std::string_view tag = "checkpoint");

    void begin();
    /// Both end the innermost transaction, even when they throw.
    void commit();
    void roll_back();

    void copy_to(const std::filesystem::path& target);
    /// Throws inside a transaction.
    void require_no_transaction() const;

private:
    template <class Action>
    auto with_engine(Action&& action);
    void undo();

    /// Also absent between a disk error and the next statement.
    std::optional<Engine> engine_;
    int depth_ = 0;
    bool undone_ = false;
    bool checkpoint_due_ = false;
};

}  // namespace velmora::database
