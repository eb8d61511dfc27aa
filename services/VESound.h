#pragma once

#include <QString>
#include <QStringList>

// Named sounds: the bundle's sound files by name, played once.
//
// A sound name is the file name, without its extension, of a sound in the
// system sound folder: the Sounds folder that Velmora ships in its bundle
// (Velmora.app/Resources/Sounds), whose sounds are Ogg Vorbis files. Sounds play
// through the desktop's sound server (VESoundPlayer); the system beep is the
// desktop's bell.
namespace VESound {

// The extension of the sounds in the system sound folder ("ogg").
QString soundExtension();
// Velmora.app/Resources/Sounds.
QString systemSoundFolder();
// The file names (with extension) of every file in the system sound folder,
// sorted by name; empty when the folder is missing.
QStringList systemSoundFileNames();
// The path of the named sound, or empty when there is no such sound.
QString pathForSoundNamed(const QString& name);
// A file name without its extension ("Glass.ogg" -> "Glass"); a name without
// an extension is returned unchanged.
QString nameByDeletingExtension(const QString& fileName);
// Plays the named sound once; false (and nothing played) when there is no such
// sound or it cannot be played.
bool playSoundNamed(const QString& name);
// The system beep.
void beep();

} // namespace VESound
