#pragma once

#include "services/VEFileManagerAdditions.h"

#include <QString>

// How the preferences window names a file it shows: the last path component
// without its extension ("Notes" for "/a/Notes.txt", "Viewer" for
// "/opt/Viewer.app").
inline QString fileNameWithoutExtension(const QString& path)
{
    const QStringView name = VEFileManagerAdditions::lastPathComponentView(path);
    const QStringView extension = VEFileManagerAdditions::pathExtensionView(path);
    return (extension.isEmpty() ? name : name.first(name.size() - extension.size() - 1)).toString();
}
