/*
 * Keeps the audio service's observers. Each entry pairs a guarded owner with a callback, and every
 * settings change calls the callbacks whose owner still lives.
 */
#include "platform/VEAudioService.h"

#include <algorithm>

void VEAudioService::addObserver(QObject* owner, Observer observer)
{
    if (owner && observer)
        mObservers.push_back(Observation{owner, std::move(observer)});
}

void VEAudioService::removeObserver(QObject* owner)
{
    // Also drops entries whose owner is already gone.
    std::erase_if(mObservers, [owner](const Observation& o) { return o.owner.isNull() || o.owner.data() == owner; });
}

void VEAudioService::_settingsDidChange()
{
    // An observer may add or remove observers: call a copy, skipping the gone.
    std::erase_if(mObservers, [](const Observation& o) { return o.owner.isNull(); });
    const std::vector<Observation> observers = mObservers;
    for (const Observation& o : observers)
        if (o.owner)
            o.observer();
}
