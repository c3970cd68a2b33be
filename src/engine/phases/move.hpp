#pragma once

#include "support/open_word.hpp"
#include "support/words.hpp"

namespace velmora::engine::phases {

/// The moves of the individual dialectic, and then the two of the organisational one.
enum class Move {
    Question,
    Argument,
    Analogy,
    Concession,
    Scaffold,
    Propose,
    Ratify,
    Recall,
    Summary,
    Ask,
    Confirm,
};
VELMORA_WORDS(Move, {Move::Question, "QUESTION"}, {Move::Argument, "ARGUMENT"},
              {Move::Analogy, "ANALOGY"}, {Move::Concession, "CONCESSION"},
              {Move::Scaffold, "SCAFFOLD"}, {Move::Propose, "PROPOSE"}, {Move::Ratify, "RATIFY"},
              {Move::Recall, "RECALL"}, {Move::Summary, "SUMMARY"}, {Move::Ask, "ASK"},
              {Move::Confirm, "CONFIRM"})

/// The move that the analysis call named. A model may name another, which is kept as it was said
/// and answered as a question.
using MoveWord = OpenWord<Move>;

}  // namespace velmora::engine::phases
