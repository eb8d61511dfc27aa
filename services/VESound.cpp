/*
 * Maps sound names to Ogg files in the Sounds folder under the bundle's resource path, and plays
 * them through the shared sound player. Every lookup goes through pathForSoundNamed, which builds
 * folder/name.ogg and accepts it only when that regular file exists. Playing and beeping both do
 * nothing unless a player is installed.
 */
#include "services/VESound.h"

#include "platform/VESoundPlayer.h"
#include "services/VEBundle.h"

#include <QDir>
#include <QFileInfo>

namespace VESound {

QString soundExtension()
{
    return QStringLiteral("ogg");
}

QString systemSoundFolder()
{
    return VEBundle::resourcePath() + QStringLiteral("/Sounds");
}

QStringList systemSoundFileNames()
{
    const QDir folder(systemSoundFolder());
    if (!folder.exists())
        return {};
    return folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QString pathForSoundNamed(const QString& name)
{
    // A name is a plain file name: nothing that leaves the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return {};
    const QString path = systemSoundFolder() + QLatin1Char('/') + name + QLatin1Char('.') + soundExtension();
    return QFileInfo(path).isFile() ? path : QString();
}

QString nameByDeletingExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Requiring dot > 0 keeps a name that starts with its only dot whole, so ".hidden" stays
    // ".hidden", while "a.b.ogg" gives "a.b".
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool playSoundNamed(const QString& name)
{
    const QString path = pathForSoundNamed(name);
    if (path.isEmpty() || !VESoundPlayer::isInstalled())
        return false;
    return VESoundPlayer::shared().playFile(path);
}

void beep()
{
    if (VESoundPlayer::isInstalled())
        VESoundPlayer::shared().beep();
}

} // namespace VESound
