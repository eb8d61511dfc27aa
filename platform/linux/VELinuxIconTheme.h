#pragma once

#include "platform/VEIconTheme.h"

// Icons from the freedesktop icon theme through Qt's icon loader. On creation it
// makes sure a full theme is in use: the desktop's own theme when Qt knows one,
// otherwise the first installed of a few common themes (Adwaita first), with
// hicolor as the fallback theme.
class VELinuxIconTheme final : public VEIconTheme {
public:
    VELinuxIconTheme();
    QIcon iconNamed(const QString& name) const override;
    QIcon iconFromFile(const QString& path) const override;

    // Whether a theme of that name is installed in one of Qt's theme folders.
    static bool isThemeInstalled(const QString& theme);
};
