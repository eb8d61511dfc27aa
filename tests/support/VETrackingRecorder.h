/*
 * Registers an object with the default notification center for one poster's begin- and
 * end-tracking notifications, and appends a label for each one in arrival order.
 */
#pragma once

#include "services/VENotificationCenter.h"
#include "strip/VEStripNotifications.h"

#include <QObject>
#include <QStringList>

// Records the tracking notifications one item posts: "begin" for
// "VEMenuItemWillBeginTracking", "end" for "VEMenuItemDidEndTracking".
class VETrackingRecorder : public QObject {
public:
    explicit VETrackingRecorder(QObject* poster)
    {
        auto& center = VENotificationCenter::defaultCenter();
        center.addObserver(this, kVEMenuItemWillBeginTrackingNotification, poster,
                           [this](const VENotification&) { events << QStringLiteral("begin"); });
        center.addObserver(this, kVEMenuItemDidEndTrackingNotification, poster,
                           [this](const VENotification&) { events << QStringLiteral("end"); });
    }
    // Filled by both observers in posting order, e.g. begin, end, begin.
    QStringList events;
};
