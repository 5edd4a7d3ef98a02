/*
 * Decides what a publish has to do from the request and the remembered state alone. The plan keeps
 * the request's files in their order and appends the old ones, and a file is known by its index in
 * that list, so the list must not be reordered once the plan is made.
 */
#include "publish_plan.h"

namespace vellaro {

bool PublishPlan::isToSend(int index) const {
    const PublishFile& file = files.at(index);
    return !file.removal && file.skipped.isEmpty() && file.failure.isEmpty();
}

QStringList PublishPlan::changedPaths() const {
    QStringList paths;
    for (int i = 0; i < files.size(); ++i)
        if (isToSend(i) && !isUnchanged(i))
            paths << files.at(i).remotePath;
    return paths;
}

PublishPlan PlanPublish(const PublishRequest& request, const PublishMemory::State& state) {
    PublishPlan plan;
    plan.files = request.files;
    for (const PublishFile& file : std::as_const(request.files))
        plan.current.insert(file.remotePath);
    // A site that could not be built completely (a folder that cannot be read, a page without
    // its upload name) may lack files it still has: nothing is removed then.
    for (const PublishFile& file : std::as_const(request.files))
        if (!file.failure.isEmpty())
            plan.removalsRefused =
                QStringLiteral("Not removed: the site could not be built completely.");
    // This runs before old files are appended, so unchanged holds indexes of the request's files
    // only. A file without a digest cannot be compared and counts as changed.
    for (int i = 0; i < plan.files.size(); ++i) {
        const PublishFile& file = plan.files.at(i);
        if (request.all || file.digest.isEmpty())
            continue;
        const auto known = state.files.constFind(file.remotePath);
        if (known != state.files.constEnd() && known->digest == file.digest)
            plan.unchanged.insert(i);
    }
    // With 5 files in the request and 2 old ones, firstRemoval is 5 and the old files get the
    // indexes 5 and 6.
    plan.firstRemoval = static_cast<int>(plan.files.size());
    // Skipped and failed files are in current too, so they are not mistaken for old ones. A
    // remembered path becomes a removal only after it passes IsSafeRemotePath.
    if (request.wholeSite)
        for (auto it = state.files.keyBegin(); it != state.files.keyEnd(); ++it)
            if (!plan.current.contains(*it) && IsSafeRemotePath(*it))
                plan.oldPaths << *it;
    for (const QString& path : std::as_const(plan.oldPaths)) {
        PublishFile file;
        file.remotePath = path;
        file.removal = true;
        plan.files << file;
    }
    return plan;
}

} // namespace vellaro
