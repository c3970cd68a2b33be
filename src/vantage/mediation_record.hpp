#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ordered_map.hpp"
#include "support/record.hpp"
#include "vantage/columns.hpp"

namespace velmora::vantage {

/// The phases of a web mediation, in their order. A terminal mediation has none.
enum class MediationPhase {
    Pending,
    Intake,
    Opening,
    Exploration,
    Reframe,
    BridgeDialogue,
    Ratification,
    Complete,
    Abandoned,
};
VELMORA_WORDS(MediationPhase, {MediationPhase::Pending, "PENDING"},
              {MediationPhase::Intake, "INTAKE"}, {MediationPhase::Opening, "OPENING"},
              {MediationPhase::Exploration, "EXPLORATION"}, {MediationPhase::Reframe, "REFRAME"},
              {MediationPhase::BridgeDialogue, "BRIDGE_DIALOGUE"},
              {MediationPhase::Ratification, "RATIFICATION"},
              {MediationPhase::Complete, "COMPLETE"}, {MediationPhase::Abandoned, "ABANDONED"})

/// The phase that follows once every participant has confirmed this one; nothing for a phase that
/// is not left by confirming. A word that is no phase is followed by itself.
std::optional<std::string> phase_after(const std::string& word);

/// What the phase is for, naming the provider that serves this request's model calls; empty for a
/// word that is no phase.
std::string phase_objective(std::string_view phase);

enum class MediationStatus {
    Open,
    // On the web.
    Pending,
    Declined,
    Abandoned,
    Ratified,
    // At the terminal.
    DirectEditPending,
    Accepted,
    Closed,
};
VELMORA_WORDS(MediationStatus, {MediationStatus::Open, "OPEN"},
              {MediationStatus::Pending, "PENDING"}, {MediationStatus::Declined, "DECLINED"},
              {MediationStatus::Abandoned, "ABANDONED"}, {MediationStatus::Ratified, "RATIFIED"},
              {MediationStatus::DirectEditPending, "DIRECT_EDIT_PENDING"},
              {MediationStatus::Accepted, "ACCEPTED"}, {MediationStatus::Closed, "CLOSED"})

enum class HistoryRole { System, Party, Mediator, Objection };
VELMORA_WORDS(HistoryRole, {HistoryRole::System, "system"}, {HistoryRole::Party, "party"},
              {HistoryRole::Mediator, "gemini"}, {HistoryRole::Objection, "objection"})

struct HistoryEntry {
    HistoryRole role = HistoryRole::System;
    std::optional<std::string> contributor;
    std::string content;
    std::optional<std::string> phase;
    std::int64_t timestamp = 0;
};
VELMORA_RECORD(HistoryEntry, role, contributor, content, phase, timestamp)

struct Objection {
    std::string contributor;
    std::string objection;
    std::int64_t timestamp = 0;
};
VELMORA_RECORD(Objection, contributor, objection, timestamp)

/// Who has confirmed or ratified, by contributor tag.
using SignOffs = OrderedMap<std::string, bool>;

/// A MediationSession node, column for column as it is stored. What was never written stays null,
/// so that `json::encode` and `json::decode` carry it through a checkpoint unchanged.
struct MediationSession {
    using Text = std::optional<std::string>;

    std::string id;
    Text stakeholder_a;
    Text stakeholder_b;
    Text maxim_a_id;
    Text maxim_b_id;
    Text maxim_a_text;
    Text maxim_b_text;
    Text current_candidate;
    Text pending_response_from;
    std::optional<std::int64_t> round;
    WordColumn<MediationStatus> status;
    Text conflict_domain;
    Text rejection_reason_a;
    Text rejection_reason_b;
    std::optional<std::int64_t> created_at;
    std::optional<std::int64_t> updated_at;
    WordColumn<MediationPhase> phase;
    ListColumn<std::string> participants;
    JsonColumn<SignOffs> phase_confirmations;
    JsonColumn<SignOffs> ratifications;
    Text intake_report;
    ListColumn<Objection> intake_objections;
    Text party_brief_a;
    Text party_brief_b;
    Text case_summary;
    ListColumn<HistoryEntry> dialogue_history;
    Text reframe;
    Text agreed_maxim;
    Text ci_verdict;
    /// The KS distance of the rights check.
    std::optional<double> ci_ie_score;
    std::optional<bool> rights_iis_found;
    ListColumn<std::string> rights_affected_agents;
    Text argument_audit;
    JsonColumn<OrderedMap<std::string, double>> ks_fractions;
    Text transport_mode;
    ListColumn<std::string> rights_unverified_parties;

    bool has_participant(std::string_view tag) const;
    /// Whether each party keeps a copy of its own, handed between them by checkpoint.
    bool is_handed_over() const;
    /// The stored phase; OPENING when there is none.
    std::string current_phase() const;
    /// The agreed maxim, else the candidate.
    std::string text_to_ratify() const;
    /// Adds the entry to the dialogue history, with the present time.
    void append_history(HistoryEntry entry);
};
VELMORA_RECORD(MediationSession, id, stakeholder_a, stakeholder_b, maxim_a_id, maxim_b_id,
               maxim_a_text, maxim_b_text, current_candidate, pending_response_from, round, status,
               conflict_domain, rejection_reason_a, rejection_reason_b, created_at, updated_at,
               phase, participants, phase_confirmations, ratifications, intake_report,
               intake_objections, party_brief_a, party_brief_b, case_summary, dialogue_history,
               reframe, agreed_maxim, ci_verdict, ci_ie_score, rights_iis_found,
               rights_affected_agents, argument_audit, ks_fractions, transport_mode,
               rights_unverified_parties)

/// The `transport_mode` of a session whose copies are handed between the parties' installations.
inline constexpr std::string_view HANDED_OVER = "ASYNC";

/// What the rights check of a ratified maxim keeps when it could not be made.
inline constexpr std::string_view UNVERIFIED_VERDICT = "UNVERIFIED";

/// What `phase` is for in `session`. A session that ended without a test of its maxim says so, and
/// never that it concluded.
std::string phase_objective(const MediationSession& session, std::string_view phase);

/// What every mediation between the two starts from.
MediationSession blank_session(std::string_view stakeholder_a, std::string_view stakeholder_b);

}  // namespace velmora::vantage
