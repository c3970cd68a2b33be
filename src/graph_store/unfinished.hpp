#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.hpp"

/// Writes that span several files of the data directory, by the service and the terminal program
/// alike. Each kind keeps a mark per name, made before the first step and cleared after the last,
/// so that the next start can finish or undo what a crash or a failure cut short.
///
/// A write that makes files records each in its mark before it makes it (`files::Mark::record`,
/// with the entry's full path), so that its undo removes what it made and nothing that was there
/// before it or that another made under the name:
///
///     auto mark = NEW_THINGS.claim(name);
///     if (!mark) refuse_name_being_written(name);
///     mark->record(file);
///     make(file);
///     mark->clear();
namespace velmora::graph_store {

/// The folder of the data directory that holds the marks. Nobody owns it.
inline constexpr std::string_view UNFINISHED_FOLDER = "_unfinished";

/// A write whose mark no writer holds, as its mark tells it.
struct AbandonedWrite {
    std::string name;
    /// What the write recorded before making it, in order, if it lies in the data directory.
    /// Some of it may never have been made.
    std::vector<std::filesystem::path> made;
};

class UnfinishedWrites {
public:
    /// `kind` names the folder of its marks.
    constexpr explicit UnfinishedWrites(std::string_view kind) : kind_(kind) {}

    /// Waits while another holds the mark of the same name, in this process or another. Throws
    /// `std::runtime_error` when the mark cannot be made.
    [[nodiscard]] files::Mark begin(std::string_view name) const;

    /// The mark of a write that makes the name's files, once no write of any kind has the name:
    /// nothing while one has, as `is_being_written` says. Two claims of one name, of any kinds and
    /// in any processes, never both succeed. Throws as `begin`.
    [[nodiscard]] std::optional<files::Mark> claim(std::string_view name) const;

    /// Hands the name of each mark that no writer holds to `finish`, and clears the mark once it
    /// returns. A mark whose `finish` throws stays, and the failure is told on the console.
    void finish_abandoned(const std::function<void(const std::string&)>& finish) const;

    /// The same for a write that is undone by what its mark recorded.
    void undo_abandoned(const std::function<void(const AbandonedWrite&)>& undo) const;

private:
    std::filesystem::path folder() const;

    std::string_view kind_;
};

/// Whether a write of any kind is making or removing files of this name, or was cut short or failed
/// and is not yet taken up by the next start: then no other write may make a graph of the name,
/// whose files that start would take for the unfinished write's.
bool is_being_written(std::string_view name);

}  // namespace velmora::graph_store
