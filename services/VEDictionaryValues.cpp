/*
 * Reads a flag from a property-list dictionary: a boolean as is, a number as nonzero-true,
 * anything else as the caller's default.
 */
#include "services/VEDictionaryValues.h"

bool VEDictionaryBoolForKey(const VEPlistDictionary& dictionary, const QString& key, bool missing)
{
    const auto it = dictionary.find(key);
    if (it == dictionary.end())
        return missing;
    const VEPlistValue& value = it->second;
    if (value.isBoolean())
        return value.toBool(missing);
    if (value.isNumber())
        return value.toInteger() != 0;
    return missing;
}
