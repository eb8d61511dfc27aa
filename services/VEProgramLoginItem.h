#pragma once

#include <QString>

// This program's own login item: whether it starts when the user logs in, and
// switching that. The item names the program's bundle (the Velmora.app folder
// holding the executable); switching it on or off first removes every login
// item of a bundle of the same name, wherever it lies (see VELoginItems).
class VEProgramLoginItem {
public:
    // The running program's bundle: the folder holding its executable.
    static QString runningBundlePath();

    // The bundle the item names: the running program's, unless another was set
    // (tests name another).
    QString bundlePath() const;
    void setBundlePath(const QString& path) { mBundlePath = path; }

    bool autoLaunches() const;
    // False when the autostart folder could not be written.
    bool setAutoLaunches(bool autoLaunches);

private:
    QString mBundlePath;
};
