#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A run of names that differ only by a trailing number: walk_00, walk_01,
// ... or run1, run2, ... The stem is the text before the number, compared
// exactly (letter case and separator included: Walk_1 and walk-1 belong to
// two runs).
struct NameSequence {
    QString stem;
    // Positions in the names given, in number order (numbers compared as
    // numbers: 2 before 10, 007 equal to 7; equal numbers in the given
    // order).
    std::vector<int> members;
};

// The runs of at least two names, in the order their first names come. A
// name that is only a number, or does not end in one, belongs to no run.
std::vector<NameSequence> findNameSequences(const QStringList& names);

// An animation name as the name dialog makes one: spaces become
// underscores, letters upper case, at most 30 characters (cut as cutName
// cuts).
QString toAnimationName(const QString& text);

// The animation a run makes: its stem without the separators (_ - . and
// space) it ends with, as an animation name (WALK for walk_).
QString sequenceAnimationName(const QString& stem);

// One animation proposed for a run of sprite names.
struct AnimationProposal {
    QString name;
    std::vector<int> members; // positions in the names, in playing order
    // The name is taken: by an animation of the project (`exists`), or by a
    // proposal before this one (stems that differ only by letter case or
    // separator). Such a proposal is offered unchecked.
    bool taken = false;
};

std::vector<AnimationProposal> proposeAnimations(const QStringList& names,
                                                 const std::function<bool(const QString&)>& exists);
