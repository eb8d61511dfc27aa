#pragma once

#include "platform/VEDesktopPictureService.h"

// A desktop picture for unit tests: currentPicture() answers mPicture (a null
// image and placement 0 until the test sets one) and counts the reads; telling
// of a change is up to the test (pictureChanged).
class VEFakeDesktopPicture final : public VEDesktopPictureService {
    Q_OBJECT
public:
    VEDesktopPicture currentPicture() const override
    {
        ++mReads;
        return mPicture;
    }

    // Sets the picture and tells of the change, as the desktop's settings do.
    void setPicture(const QImage& image, int placement)
    {
        mPicture = VEDesktopPicture{image, placement};
        pictureChanged();
    }
    void pictureChanged() { emit desktopPictureDidChange(); }
    // How many connections listen for changes (the real service watches the
    // desktop's settings only once one does).
    int changeListeners() const { return receivers(SIGNAL(desktopPictureDidChange())); }

    VEDesktopPicture mPicture;
    mutable int mReads = 0;
};
