#pragma once

// Installs the Linux backends of every platform service. Call once, after the
// QApplication exists. On a display server other than X11 the services that need
// X answer as if nothing were there (no pointer, no front process).
void installLinuxPlatform();
// Removes every platform service again. Call before the QApplication goes away:
// the backends talk to the X connection that Qt's application owns, and services
// left installed would otherwise be destroyed only at process exit, after the
// shared X state they use.
void uninstallLinuxPlatform();
