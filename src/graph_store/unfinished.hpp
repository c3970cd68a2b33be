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
    /// `std::runtime_error` when the mark cannot be made, and `ExpectedFailure`, whose sentence
    /// names the folder, when a link stands in place of the folder of marks.
    [[nodiscard]] files::Mark begin(std::string_view name) const;

    /// The mark of a write that makes the name's files, once no write of any kind has the name:
    /// nothing while one has, as `is_being_written` says, once the writes of the name whose
    /// writers are gone are taken up (`take_up_abandoned_writes`). Two claims of one name, of any
    /// kinds and in any processes, never both succeed. Throws as `begin`.
    [[nodiscard]] std::optional<files::Mark> claim(std::string_view name) const;

    /// Hands the name of each mark that no writer holds to `finish`, and clears the mark once it
    /// returns. A mark whose `finish` throws stays, and the failure is told on the console.
    void finish_abandoned(const std::function<void(const std::string&)>& finish) const;

    /// The same for the marks that list nothing, as an earlier version left them, whose writes
    /// only the name tells; `take_up_abandoned_writes` takes up the others.
    void finish_earlier_abandoned(const std::function<void(const std::string&)>& finish) const;

    /// Hands each mark that no writer holds, of the name or of every name, to `take`, and clears
    /// it when `take` says that it has taken the write up. A mark whose `take` throws stays, and
    /// the failure is told on the console. A folder of marks that is a link holds none of ours.
    void take_up(std::optional<std::string_view> name,
                 const std::function<bool(const AbandonedWrite&)>& take) const;

    std::string_view kind() const { return kind_; }

private:
    std::filesystem::path folder() const;

    std::string_view kind_;
};

/// The graphs that sessions, the first page and the terminal program make, until they are whole.
inline constexpr UnfinishedWrites NEW_GRAPHS{"graph-creation"};
/// A copy of an identity, until its database is in place.
inline constexpr UnfinishedWrites IDENTITY_COPIES{"identity-copy"};
/// The deletion of an identity, until its last side entry is gone. Its mark lists the database
/// first, then the side entries.
inline constexpr UnfinishedWrites IDENTITY_DELETIONS{"identity-deletion"};
/// A group, until its record is saved: nobody has the admin key before that.
inline constexpr UnfinishedWrites GROUP_CREATIONS{"group-creation"};
/// The graph of a party's first asynchronous session, until the session is in it.
inline constexpr UnfinishedWrites NEW_PARTY_GRAPHS{"party-graph"};
/// A project's file, until the project and its participants are in it.
inline constexpr UnfinishedWrites NEW_PROJECTS{"project-creation"};

/// Takes up each write of the kinds above whose writer is gone, of the graph's name or, without
/// one, of every name: a write that made files is undone by removing what its mark lists, and a
/// deletion is finished by removing the rest of what its mark lists once its database is gone, or
/// given up while its database is there, since it removed nothing. Nothing is removed that the
/// mark does not list. Each program calls it as it starts, before it opens any graph, and whoever
/// opens or makes a graph of the data directory calls it with the graph's name first, so that no
/// one works in a graph that the undo of another's write would take.
///
/// A mark that lists nothing, as an earlier version left it, stays for the service's start, which
/// knows by the name what such a write made (`finish_earlier_abandoned`). A mark whose undo fails
/// stays too, told on the console, and is tried again by the next that takes it up. A folder of
/// marks that is a link is not followed: it holds no marks of ours.
void take_up_abandoned_writes(std::optional<std::string_view> name = std::nullopt);

/// Whether a write of any kind is making or removing files of this name, or was cut short or failed
/// and is not yet taken up by the next start: then no other write may make a graph of the name,
/// whose files that start would take for the unfinished write's.
bool is_being_written(std::string_view name);

}  // namespace velmora::graph_store
