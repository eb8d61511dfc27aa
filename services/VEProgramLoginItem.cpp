/*
 * Reads and switches this program's autostart through VELoginItems, always by bundle path: the one
 * set explicitly or else the directory of the running executable.
 */
#include "services/VEProgramLoginItem.h"

#include "services/VELoginItems.h"

#include <QCoreApplication>
#include <QFileInfo>

QString VEProgramLoginItem::runningBundlePath()
{
    return QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath();
}

QString VEProgramLoginItem::bundlePath() const
{
    return mBundlePath.isEmpty() ? runningBundlePath() : mBundlePath;
}

bool VEProgramLoginItem::autoLaunches() const
{
    return VELoginItems::containsPath(bundlePath());
}

bool VEProgramLoginItem::setAutoLaunches(bool autoLaunches)
{
    return VELoginItems::setAutoLaunches(bundlePath(), autoLaunches);
}
