#include "vantage/handover.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include <fmt/format.h>

#include "graph_store/stored_values.hpp"
#include "support/crypto.hpp"
#include "support/json.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::vantage {
namespace {

using Phase = MediationPhase;

/// What a checkpoint holds around its session: its checksum, the time it was made, its keys.
constexpr std::size_t ENVELOPE = 256;
/// What the session may take of a checkpoint. Its base64 takes four bytes for every three.
constexpr std::size_t ROOM = LARGEST_CHECKPOINT / 4 * 3 - ENVELOPE;
/// How far below that a follow-up leaves a session, a conclusion twice as far and an act three
/// times, so that a checkpoint taken in never outgrows its own export by what the import settles.
constexpr std::size_t KEPT_FREE = 64 << 10;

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

/// Whether `record` begins with every item of `held`, unaltered, as stored: items that this
/// installation cannot read must not slip in between either.
bool begins_with(const Json& record, const Json& held) {
    return record.size() >= held.size() && std::equal(held.begin(), held.end(), record.begin());
}

/// The history and the objections on the record are only ever added to.
std::optional<ImportOutcome> record_refusal(const MediationSession& copy,
                                            const MediationSession& merged) {
    const auto held = copy.dialogue_history.stored_items();
    const auto given = merged.dialogue_history.stored_items();
    if (!begins_with(merged.intake_objections.stored_items(),
                     copy.intake_objections.stored_items())) {
        return ImportOutcome::HistoryContradicted;
    }
    if (begins_with(given, held)) return std::nullopt;
    return begins_with(held, given) ? ImportOutcome::HistoryBehind
                                    : ImportOutcome::HistoryContradicted;
}

/// The history lines and objections that the checkpoint adds to what the copy holds.
std::vector<Json> added_items(const std::optional<MediationSession>& copy,
                              const MediationSession& merged) {
    std::vector<Json> added;
    const auto gather = [&](const auto column) {
        const auto held = copy ? ((*copy).*column).stored_items().size() : 0;
        const auto given = (merged.*column).stored_items();
        for (const auto& item : given | std::views::drop(held)) added.push_back(item);
    };
    gather(&MediationSession::dialogue_history);
    gather(&MediationSession::intake_objections);
    return added;
}

/// Whatever the importer said is already in their copy, so the checkpoint adds nothing of theirs.
bool speaks_for(const std::vector<Json>& added, std::string_view importer) {
    return std::ranges::any_of(added, [&](const Json& item) {
        const auto contributor = json::field(item, "contributor").text();
        return contributor && names_party(*contributor, importer);
    });
}

/// Whether an item names a contributor who is not exactly one of the parties, whom every list
/// would draw as one of them all the same.
bool speaks_for_a_stranger(const std::vector<Json>& added,
                           const std::vector<std::string>& parties) {
    return std::ranges::any_of(added, [&](const Json& item) {
        const auto contributor = json::field(item, "contributor");
        const auto name = contributor.text();
        return contributor.given() && !(name && lists::contains(parties, *name));
    });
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

/// Whether the checkpoint signs for the importer where the copy holds no such sign-off of theirs.
bool signs_for_importer(const std::optional<SignOffs>& given, const SignOffs& held,
                        bool same_ground, const std::string& importer) {
    return given && given->get_or(importer, false) &&
           !(same_ground && held.get_or(importer, false));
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

/// Whether the column holds nothing, or JSON that reads whole as what it stands for.
template <class T>
bool reads_whole(const JsonColumn<T>& column) {
    if (column.value_or("").empty()) return true;
    const auto stored = graph_store::kuzu_safe_json_loads(*column, Json(Json::value_t::discarded));
    return !stored.is_discarded() && json::decode<T>(stored).ok();
}

/// Each party is named by a text as its graph is, without blanks around it.
bool reads_as_parties(const ListColumn<std::string>& participants) {
    return reads_whole(participants) &&
           std::ranges::all_of(participants.get(), [](const std::string& party) {
               return !party.empty() && text::trim(party) == party;
           });
}

/// Lays the checkpoint's parties and flags over the copy's; the refusal when it names another party
/// or signs for the importer.
std::optional<ImportOutcome> settle_parties_and_flags(const std::optional<MediationSession>& copy,
                                                      const CheckpointArrival& arrival,
                                                      MediationSession& merged,
                                                      const std::string& importer) {
    const auto parties = parties_of(copy, merged);
    const auto named = [&](std::string_view column) {
        return lists::contains(arrival.columns, column);
    };
    if (named("participants") &&
        lists::map(arrival.carried.participants.get(), tag_of) != lists::map(parties, tag_of)) {
        return ImportOutcome::OtherParties;
    }
    const auto ratifications = by_party(arrival.carried.ratifications.get(), parties);
    const auto confirmations = by_party(arrival.carried.phase_confirmations.get(), parties);
    if (!ratifications || !confirmations) return ImportOutcome::OtherParties;

    const bool same_text = copy && copy->text_to_ratify() == merged.text_to_ratify();
    const bool same_phase = same_text && copy->current_phase() == merged.current_phase();
    const auto held = [&](const auto column) { return copy ? (*copy.*column).get() : SignOffs{}; };
    const auto given_ratifications = named("ratifications") ? ratifications : std::nullopt;
    const auto given_confirmations = named("phase_confirmations") ? confirmations : std::nullopt;
    const auto held_ratifications = held(&MediationSession::ratifications);
    const auto held_confirmations = held(&MediationSession::phase_confirmations);
    if (signs_for_importer(given_ratifications, held_ratifications, same_text, importer) ||
        signs_for_importer(given_confirmations, held_confirmations, same_phase, importer)) {
        return ImportOutcome::SpeaksForImporter;
    }
    merged.ratifications.set(
        standing(given_ratifications, held_ratifications, same_text, importer));
    merged.phase_confirmations.set(
        standing(given_confirmations, held_confirmations, same_phase, importer));
    merged.participants.set(parties);
    merged.stakeholder_a = copy ? copy->stakeholder_a : parties.front();
    merged.stakeholder_b = copy ? copy->stakeholder_b : parties.back();
    return std::nullopt;
}

}  // namespace

SessionFull::SessionFull()
    : ExpectedFailure(fmt::format(
          "This would make the session larger than its checkpoint may be ({}), and the other "
          "party could no longer take it in; nothing was changed.",
          numbers::size_in_words(LARGEST_CHECKPOINT))) {}

std::size_t size_in_checkpoint(const MediationSession& session) {
    constexpr json::Style AS_SEALED{.sort_keys = true};
    // The checkpoint names the session's id twice: in the session, and beside it.
    return json::dump(json::encode(session), AS_SEALED).size() +
           json::dump(Json(session.id), AS_SEALED).size();
}

std::size_t largest_after(Growth growth) {
    switch (growth) {
        case Growth::Act: return ROOM - 3 * KEPT_FREE;
        case Growth::Conclusion: return ROOM - 2 * KEPT_FREE;
        case Growth::FollowUp: break;
    }
    return ROOM - KEPT_FREE;
}

void require_room(const MediationSession& session, Growth growth) {
    if (session.is_handed_over() && size_in_checkpoint(session) > largest_after(growth)) {
        throw SessionFull();
    }
}

std::string kept_model_text(std::string_view text) {
    const auto takes = [](std::string_view kept) { return json::dump(Json(kept)).size(); };
    const auto room = takes(largest_model_text());
    if (takes(text) <= room) return std::string(text);
    // The most code points that fit, found in ever smaller steps.
    std::size_t fits = 0;
    for (auto step = text::length(text); step > 0; step /= 2) {
        while (takes(text::head(text, fits + step)) <= room) fits += step;
    }
    return text::head(text, fits);
}

std::string largest_model_text() {
    return std::string(LARGEST_MODEL_TEXT, ' ');
}

bool names_party(std::string_view tag, std::string_view party) {
    return text::trim(tag) == text::trim(party);
}

std::optional<std::string> unreadable_column(const CheckpointArrival& arrival) {
    const auto& carried = arrival.carried;
    const auto readable = std::to_array<std::pair<std::string_view, bool>>({
        {"participants", reads_as_parties(carried.participants)},
        {"phase_confirmations", reads_whole(carried.phase_confirmations)},
        {"ratifications", reads_whole(carried.ratifications)},
        {"transport_mode", !carried.transport_mode || carried.is_handed_over()},
    });
    for (const auto& [column, read] : readable) {
        if (!read) return std::string(column);
    }
    return std::nullopt;
}

std::string session_digest(const MediationSession& session) {
    return crypto::sha256_hex(
        json::dump(json::encode(session), {.compact = true, .sort_keys = true}));
}

TakenIn take_in(const std::optional<MediationSession>& copy, const CheckpointArrival& arrival) {
    if (copy && !same_parties(*copy, arrival.carried)) return {ImportOutcome::AnotherSession};
    if (copy && arrival.last_passage) {
        const auto now = session_digest(*copy);
        const auto& passed = *arrival.last_passage;
        if (now != passed.after && passed.before != now) return {ImportOutcome::CopyChangedSince};
    }
    auto merged = laid_over(copy, arrival);
    if (copy) {
        if (const auto refusal = record_refusal(*copy, merged)) return {*refusal};
    }
    const auto parties = parties_of(copy, merged);
    const auto* importer = party_named(parties, arrival.importer);
    if (importer == nullptr) return {ImportOutcome::OtherParties};
    const auto added = added_items(copy, merged);
    if (speaks_for(added, *importer)) return {ImportOutcome::SpeaksForImporter};
    if (speaks_for_a_stranger(added, parties)) return {ImportOutcome::OtherParties};
    if (const auto refusal = settle_parties_and_flags(copy, arrival, merged, *importer)) {
        return {*refusal};
    }
    if (const auto outcome = standing_of(copy, merged, *importer);
        outcome != ImportOutcome::Written) {
        return {outcome};
    }
    // Whatever the checkpoint says, the importer's copy is handed over, and held to its size.
    merged.transport_mode = std::string(HANDED_OVER);
    if (size_in_checkpoint(merged) > ROOM) return {ImportOutcome::TooLarge};
    return {ImportOutcome::Written, std::move(merged)};
}

}  // namespace velmora::vantage
