#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "database/error.hpp"
#include "database/row.hpp"
#include "database/value.hpp"

namespace velmora::database {

/// An open database file. Cheap to copy and safe to share between threads.
///
/// However often and by whatever name a file is opened, the process has one handle on it and one
/// lock, and the handle goes with the last `Database`. A write that has returned survives a crash.
/// Whatever fails throws `Error`.
///
///     struct Leaf { std::string id; std::optional<double> weight; };
///     const auto leaves = graph.query<Leaf>(
///         "MATCH (p:Project) WHERE p.status = $status RETURN p.id, p.weight", {{"status",
///         status}});
///
/// Bind every value: a statement is kept, prepared, for as long as the file is open.
class Database {
public:
    /// Brings a file's tables up to date. It runs before anyone else can use the file, when this
    /// process first opens it and whenever it is created.
    using BuildSchema = std::function<void(const Database&)>;

    /// Creates the file and its folders when they are missing.
    static Database open(const std::filesystem::path& file, const BuildSchema& build_schema = {});
    /// Nothing when there is no such file.
    static std::optional<Database> open_existing(const std::filesystem::path& file,
                                                 const BuildSchema& build_schema = {});

    /// As `canonical_path` gives it.
    const std::filesystem::path& path() const;
    /// False for good once the file has been removed or moved; statements then fail.
    bool is_open() const;
    /// Whether another `Database` shares this opening of the file. Another thread may change that
    /// at any moment, but never while this one is the only holder and keeps it to itself.
    bool is_shared() const { return lease_.use_count() > 1; }

    /// Every row; database/row.hpp says what a `Row` may be.
    template <class Row>
    std::vector<Row> query(std::string_view statement, const Parameters& parameters = {}) const {
        return read_rows<Row>(cells(statement, parameters));
    }

    /// The first row, if there is one.
    template <class Row>
    std::optional<Row> query_one(std::string_view statement,
                                 const Parameters& parameters = {}) const {
        const auto table = cells(statement, parameters);
        if (table.empty()) return std::nullopt;
        return std::optional<Row>(std::in_place, read_row<Row>(table.front()));
    }

    /// The number that a `RETURN count(...)` gives.
    std::int64_t count(std::string_view statement, const Parameters& parameters = {}) const;
    /// Whether the statement gives any row.
    bool exists(std::string_view statement, const Parameters& parameters = {}) const;
    void execute(std::string_view statement, const Parameters& parameters = {}) const;
    /// The rows untyped, for a statement whose columns vary.
    std::vector<Cells> cells(std::string_view statement, const Parameters& parameters = {}) const;

    /// Runs a CREATE or ALTER of a table; that the table, column or pair exists is no failure.
    /// Not inside a transaction.
    void define(std::string_view statement) const;

    /// Runs `work` under the file's lock, keeps all of its writes or none, and returns its result.
    /// It is also much faster than the same writes one by one. Never call a model inside.
    ///
    /// An inner transaction joins the outer. Once a statement or an inner transaction has failed,
    /// everything is undone and the rest fails too, even if the error was caught.
    template <class Work>
    auto transaction(Work&& work) const {
        Transaction scope(*this);
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            work();
            scope.commit();
        } else {
            auto result = work();
            scope.commit();
            return result;
        }
    }

    /// Keeps other threads out between statements that commit one by one. A thread may nest it.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const;

    /// Folds the log into the file; inside a transaction, once that has committed. With nothing in
    /// the log it touches nothing. The writes are safe either way, so a failure is only a warning
    /// on the console, under `tag`.
    void checkpoint(std::string_view tag = "checkpoint") const;

    /// Whether both are the same opening of the same file.
    bool operator==(const Database&) const = default;

private:
    class Lease;

    class Transaction {
    public:
        explicit Transaction(const Database& database);
        ~Transaction();
        void commit();

    private:
        std::shared_ptr<Lease> lease_;
        std::unique_lock<std::recursive_mutex> lock_;
        bool ended_ = false;
    };

    explicit Database(std::shared_ptr<Lease> lease) : lease_(std::move(lease)) {}

    std::shared_ptr<Lease> lease_;
};

// ---- Whole files ----
//
// The only safe ways to handle a database file: each takes its log along, waits for this process's
// statements, and throws `InUse` rather than touch a file that another program has open.

/// Absolute, with a leading "~" expanded and links resolved. The file need not exist.
std::filesystem::path canonical_path(const std::filesystem::path& file);

/// A consistent copy, whether or not the source is open. It never overwrites.
void copy_database(const std::filesystem::path& from, const std::filesystem::path& to);
/// Closes the file for all its holders, unless it cannot be moved. It never overwrites.
void move_database(const std::filesystem::path& from, const std::filesystem::path& to);
/// Closes the file for all its holders and deletes it. A missing file is removed already.
void remove_database(const std::filesystem::path& file);

/// Removes the unfinished copies that a crash left in the folder or below it, but none that a copy
/// under way in any process is writing. Says how many went.
std::size_t remove_unfinished_copies(const std::filesystem::path& folder);

}  // namespace velmora::database
