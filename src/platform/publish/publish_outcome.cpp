/*
 * Puts what became of each file into words and running totals, and sums up a whole publish from
 * them. Outcomes come in one at a time through count(), while the two reading methods combine the
 * totals with ending, so their answers are final only when the last outcome is counted and ending
 * is set.
 */
#include "publish_outcome.h"

#include "text_helpers.h"

#include <QStringList>

namespace vellaro {

// The switch names each outcome and has no default, so a compiler that warns about missing cases
// points here when one is added. The empty string is left for a value outside the enumeration.
QString FileOutcomeText(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::Uploaded:
        return QStringLiteral("uploaded");
    case FileOutcome::Unchanged:
        return QStringLiteral("unchanged");
    case FileOutcome::WouldUpload:
        return QStringLiteral("to upload");
    case FileOutcome::Failed:
        return QStringLiteral("failed");
    case FileOutcome::NotSent:
        return QStringLiteral("not sent");
    case FileOutcome::Skipped:
        return QStringLiteral("skipped");
    case FileOutcome::Removed:
        return QStringLiteral("removed");
    case FileOutcome::ToRemove:
        return QStringLiteral("to remove");
    case FileOutcome::Kept:
        return QStringLiteral("kept");
    }
    return QString();
}

void PublishSummary::count(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::Uploaded:
        ++uploaded;
        break;
    case FileOutcome::Unchanged:
        ++unchanged;
        break;
    case FileOutcome::WouldUpload:
        ++wouldUpload;
        break;
    case FileOutcome::Failed:
        ++failed;
        break;
    case FileOutcome::NotSent:
        ++notSent;
        break;
    case FileOutcome::Skipped:
        ++skipped;
        break;
    case FileOutcome::Removed:
        ++removed;
        break;
    case FileOutcome::ToRemove:
        ++toRemove;
        break;
    case FileOutcome::Kept:
        ++kept;
        break;
    }
}

// A dry run with anything to upload answers false, since nothing was sent. Skipped files and old
// files, whether kept or only listed, do not count against it.
bool PublishSummary::everyFileArrived() const {
    return ending == Completed && failed == 0 && notSent == 0 && wouldUpload == 0;
}

// Uploaded, unchanged and failed are told even at zero, the rest only when they occurred. A
// cancelled publish with 3 uploaded, 10 unchanged and 1 not sent reads "Cancelled: 3 uploaded, 10
// unchanged, 0 failed, 1 not sent."
QString PublishSummary::line() const {
    QStringList parts;
    if (wouldUpload > 0)
        parts << FormatText(QStringLiteral("%% to upload"), {wouldUpload});
    parts << FormatText(QStringLiteral("%% uploaded"), {uploaded});
    parts << FormatText(QStringLiteral("%% unchanged"), {unchanged});
    parts << FormatText(QStringLiteral("%% failed"), {failed});
    if (skipped > 0)
        parts << FormatText(QStringLiteral("%% skipped"), {skipped});
    if (removed > 0)
        parts << FormatText(QStringLiteral("%% removed"), {removed});
    if (toRemove > 0)
        parts << FormatText(QStringLiteral("%% to remove"), {toRemove});
    if (kept > 0)
        parts << FormatText(QStringLiteral("%% kept"), {kept});
    if (notSent > 0)
        parts << FormatText(QStringLiteral("%% not sent"), {notSent});
    QString text = parts.join(QStringLiteral(", ")) + u'.';
    switch (ending) {
    case Cancelled:
        text = QStringLiteral("Cancelled: ") + text;
        break;
    case Stopped:
    case NeedsTrust:
    case TrustRefused:
        text = QStringLiteral("Stopped: ") + text;
        break;
    default:
        break;
    }
    return text;
}

} // namespace vellaro
