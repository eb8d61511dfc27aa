/*
 * Records a path as played only if mResult is set and it names a file.
 */
#include "platform/fake/VEFakeSoundPlayer.h"

#include <QFileInfo>

bool VEFakeSoundPlayer::playFile(const QString& path)
{
    if (!mResult || !QFileInfo(path).isFile())
        return false;
    mPlayed << path;
    return true;
}
