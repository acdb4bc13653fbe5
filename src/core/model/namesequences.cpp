/*
 * Groups names that end in a number into runs by the text before that number, orders each run by
 * the value of its digits, and turns each run into a proposed animation name. findNameSequences
 * keeps runs in the order their first names appear, keyed by stem. sequenceAnimationName trims
 * trailing separators and hands the result to toAnimationName. proposeAnimations marks a proposal
 * taken when an earlier proposal or the `exists` callback already has its name.
 */
#include "model/namesequences.h"

#include "model/model.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Digits as they are written, compared as the numbers they spell without
// converting them: any length, leading zeros ignored.
QStringView significant(QStringView digits) {
    qsizetype first = 0;
    // Stops one short of the end so an all-zero number keeps a single "0": "000" becomes "0", not
    // empty, and so compares equal to "0".
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

bool numberLess(QStringView a, QStringView b) {
    a = significant(a);
    b = significant(b);
    // With leading zeros gone, more digits means a larger number ("10" after "9"); at equal
    // length, code-unit order of ASCII digits is numeric order.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.compare(b) < 0;
}

} // namespace

std::vector<NameSequence> findNameSequences(const QStringList& names) {
    struct Member {
        QStringView number;
        int position;
    };
    struct Run {
        QString stem;
        std::vector<Member> members;
    };
    std::vector<Run> runs;
    QHash<QString, size_t> byStem;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // The trailing ASCII digits; the stem is what comes before them.
        qsizetype start = name.size();
        while (start > 0 && name.at(start - 1) >= QLatin1Char('0') &&
               name.at(start - 1) <= QLatin1Char('9'))
            --start;
        // A name with no trailing digits (start at the end) or of digits alone (start 0) joins no
        // run.
        if (start == name.size() || start == 0)
            continue;
        const QString stem = name.left(start);
        auto it = byStem.constFind(stem);
        if (it == byStem.cend()) {
            it = byStem.insert(stem, runs.size());
            runs.push_back(Run{stem, {}});
        }
        // The view points into `names`, which stays unchanged for the whole call.
        runs[*it].members.push_back(Member{QStringView(name).mid(start), i});
    }
    std::vector<NameSequence> sequences;
    for (Run& run : runs) {
        // A lone numbered name makes no sequence.
        if (run.members.size() < 2)
            continue;
        // Stable, so equal numbers such as walk_7 and walk_007 keep their given order.
        std::stable_sort(
            run.members.begin(), run.members.end(),
            [](const Member& a, const Member& b) { return numberLess(a.number, b.number); });
        NameSequence sequence{run.stem, {}};
        sequence.members.reserve(run.members.size());
        for (const Member& member : run.members)
            sequence.members.push_back(member.position);
        sequences.push_back(std::move(sequence));
    }
    return sequences;
}

QString toAnimationName(const QString& text) {
    QString name = text;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return cutName(name.toUpper(), MaxAnimNameLength);
}

QString sequenceAnimationName(const QString& stem) {
    QString trimmed = stem;
    // For example "walk_-" trims to "walk" and becomes WALK.
    while (!trimmed.isEmpty() && QStringLiteral("_- .").contains(trimmed.back()))
        trimmed.chop(1);
    // A stem of separators alone ("_1", "_2") keeps them.
    return toAnimationName(trimmed.isEmpty() ? stem : trimmed);
}

std::vector<AnimationProposal>
proposeAnimations(const QStringList& names, const std::function<bool(const QString&)>& exists) {
    std::vector<AnimationProposal> proposals;
    QSet<QString> proposed;
    for (NameSequence& sequence : findNameSequences(names)) {
        AnimationProposal proposal;
        proposal.name = sequenceAnimationName(sequence.stem);
        proposal.members = std::move(sequence.members);
        proposal.taken = proposed.contains(proposal.name) || (exists && exists(proposal.name));
        // Inserted even when already taken, so a third stem giving the same name is also marked
        // taken.
        proposed.insert(proposal.name);
        proposals.push_back(std::move(proposal));
    }
    return proposals;
}
