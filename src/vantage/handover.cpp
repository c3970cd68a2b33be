#include "vantage/handover.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include "support/crypto.hpp"
#include "support/json.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::vantage {
namespace {

using Phase = MediationPhase;

/// What the rights check may conclude, and the empty text of a check that has not yet stored one.
constexpr auto RIGHTS_VERDICTS = std::to_array<std::string_view>(
    {"", "COEXISTS", "ASYMMETRIC", "DISPROPORTIONATE", "STRUCTURAL_EXCLUSION", "UNVERIFIED"});

std::string tag_of(const std::optional<std::string>& tag) {
    return text::trim(tag.value_or(""));
}

bool same_parties(const MediationSession& copy, const MediationSession& carried) {
    return tag_of(copy.stakeholder_a) == tag_of(carried.stakeholder_a) &&
           tag_of(copy.stakeholder_b) == tag_of(carried.stakeholder_b);
}

/// The copy, or a blank session, with the columns that the checkpoint names laid over it.
MediationSession laid_over(const std::optional<MediationSession>& copy,
                           const CheckpointArrival& arrival) {
    auto merged = json::encode(copy.value_or(MediationSession{}));
    const auto carried = json::encode(arrival.carried);
    for (const auto& column : arrival.columns) merged[column] = carried.at(column);
    merged["id"] = arrival.carried.id;
    return json::decode<MediationSession>(merged).value();
}

/// Whether `record` begins with every entry of `held`, unaltered.
template <class Entry>
bool begins_with(const std::vector<Entry>& record, const std::vector<Entry>& held) {
    const auto same = [](const Entry& one, const Entry& other) {
        return json::encode(one) == json::encode(other);
    };
    return record.size() >= held.size() &&
           std::ranges::equal(held, record | std::views::take(held.size()), same);
}

/// The history and the objections on the record are only ever added to.
std::optional<ImportOutcome> record_refusal(const MediationSession& copy,
                                            const MediationSession& merged) {
    const auto held = copy.dialogue_history.get();
    const auto given = merged.dialogue_history.get();
    if (!begins_with(merged.intake_objections.get(), copy.intake_objections.get())) {
        return ImportOutcome::HistoryContradicted;
    }
    if (begins_with(given, held)) return std::nullopt;
    return begins_with(held, given) ? ImportOutcome::HistoryBehind
                                    : ImportOutcome::HistoryContradicted;
}

/// A session's two parties, as the copy names them; on a first import, as the checkpoint does.
std::vector<std::string> parties_of(const std::optional<MediationSession>& copy,
                                    const MediationSession& merged) {
    if (copy) return copy->participants.get();
    return {tag_of(merged.stakeholder_a), tag_of(merged.stakeholder_b)};
}

const std::string* party_named(const std::vector<std::string>& parties, std::string_view tag) {
    return lists::find(parties, text::trim(tag), tag_of);
}

/// The flags by the party each names; nothing when one names nobody of the session, or one party
/// both ways.
std::optional<SignOffs> by_party(const SignOffs& given, const std::vector<std::string>& parties) {
    SignOffs named;
    for (const auto& [tag, signed_off] : given) {
        const auto* party = party_named(parties, tag);
        if (party == nullptr) return std::nullopt;
        if (named.get_or(*party, signed_off) != signed_off) return std::nullopt;
        named.set(*party, signed_off);
    }
    return named;
}

/// The flags that stand: the importer's as the copy holds them while they are still of the same
/// ground, the other party's as the checkpoint gives them, or as the copy holds them where it gives
/// none.
SignOffs standing(const std::optional<SignOffs>& given, const SignOffs& held, bool same_ground,
                  const std::string& importer) {
    auto flags = given.value_or(held);
    if (!given && !same_ground) {
        for (auto& [party, signed_off] : flags) signed_off = false;
    }
    const bool own = same_ground && held.get_or(importer, false);
    if (own || flags.contains(importer)) flags.set(importer, own);
    return flags;
}

bool all_ratified(const MediationSession& session) {
    const auto ratifications = session.ratifications.get();
    return !text::is_blank(session.text_to_ratify()) &&
           std::ranges::all_of(session.participants.get(), [&](const auto& party) {
               return ratifications.get_or(party, false);
           });
}

ImportOutcome conclusion(const MediationSession& merged) {
    const bool supported =
        merged.phase.is(Phase::Complete) && merged.status.is(MediationStatus::Ratified) &&
        lists::contains(RIGHTS_VERDICTS, merged.ci_verdict.value_or("")) && all_ratified(merged);
    return supported ? ImportOutcome::Written : ImportOutcome::ConclusionUnsupported;
}

/// Where the checkpoint leaves the session, judged by the copy's own record.
ImportOutcome standing_of(const std::optional<MediationSession>& copy,
                          const MediationSession& merged, const std::string& importer) {
    if (merged.phase.is(Phase::Complete) || merged.status.is(MediationStatus::Ratified) ||
        !merged.ci_verdict.value_or("").empty()) {
        return conclusion(merged);
    }
    const auto to = merged.current_phase();
    if (!copy) {
        const bool opening =
            to == to_word(Phase::Intake) && merged.status.is(MediationStatus::Open);
        return opening ? ImportOutcome::Written : ImportOutcome::PhaseUnsupported;
    }
    if (merged.status.value_or("") != copy->status.value_or("")) {
        return ImportOutcome::PhaseUnsupported;
    }
    const auto from = copy->current_phase();
    const bool confirmed = copy->phase_confirmations.get().get_or(importer, false);
    const bool moved_on = confirmed && phase_after(from) == to;
    return to == from || moved_on ? ImportOutcome::Written : ImportOutcome::PhaseUnsupported;
}

/// Lays the checkpoint's parties and flags over the copy's; false when it names another party.
bool settle_parties_and_flags(const std::optional<MediationSession>& copy,
                              const CheckpointArrival& arrival, MediationSession& merged,
                              const std::string& importer) {
    const auto parties = parties_of(copy, merged);
    const auto named = [&](std::string_view column) {
        return lists::contains(arrival.columns, column);
    };
    if (named("participants") &&
        lists::map(arrival.carried.participants.get(), tag_of) != lists::map(parties, tag_of)) {
        return false;
    }
    const auto ratifications = by_party(arrival.carried.ratifications.get(), parties);
    const auto confirmations = by_party(arrival.carried.phase_confirmations.get(), parties);
    if (!ratifications || !confirmations) return false;

    const bool same_text = copy && copy->text_to_ratify() == merged.text_to_ratify();
    const bool same_phase = same_text && copy->current_phase() == merged.current_phase();
    const auto held = [&](const auto column) { return copy ? (*copy.*column).get() : SignOffs{}; };
    merged.ratifications.set(standing(named("ratifications") ? ratifications : std::nullopt,
                                      held(&MediationSession::ratifications), same_text, importer));
    merged.phase_confirmations.set(
        standing(named("phase_confirmations") ? confirmations : std::nullopt,
                 held(&MediationSession::phase_confirmations), same_phase, importer));
    merged.participants.set(parties);
    merged.stakeholder_a = copy ? copy->stakeholder_a : parties.front();
    merged.stakeholder_b = copy ? copy->stakeholder_b : parties.back();
    return true;
}

}  // namespace

bool names_party(std::string_view tag, std::string_view party) {
    return text::trim(tag) == text::trim(party);
}

std::string session_digest(const MediationSession& session) {
    return crypto::sha256_hex(
        json::dump(json::encode(session), {.compact = true, .sort_keys = true}));
}

TakenIn take_in(const std::optional<MediationSession>& copy, const CheckpointArrival& arrival) {
    if (copy && !same_parties(*copy, arrival.carried)) return {ImportOutcome::AnotherSession};
    if (copy && arrival.copy_when_last_seen &&
        session_digest(*copy) != *arrival.copy_when_last_seen) {
        return {ImportOutcome::CopyChangedSince};
    }
    auto merged = laid_over(copy, arrival);
    if (copy) {
        if (const auto refusal = record_refusal(*copy, merged)) return {*refusal};
    }
    const auto parties = parties_of(copy, merged);
    const auto* importer = party_named(parties, arrival.importer);
    if (importer == nullptr) return {ImportOutcome::OtherParties};
    if (!settle_parties_and_flags(copy, arrival, merged, *importer)) {
        return {ImportOutcome::OtherParties};
    }
    if (const auto outcome = standing_of(copy, merged, *importer);
        outcome != ImportOutcome::Written) {
        return {outcome};
    }
    return {ImportOutcome::Written, std::move(merged)};
}

}  // namespace velmora::vantage
