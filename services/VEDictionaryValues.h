#pragma once

#include "services/VEPropertyList.h"

#include <QString>

// Reading an item dictionary's flags: a boolean, or a number (0 is false, any
// other value true, as older settings files store them); a missing key or a
// value of another type gives `missing`.
bool VEDictionaryBoolForKey(const VEPlistDictionary& dictionary, const QString& key, bool missing);
