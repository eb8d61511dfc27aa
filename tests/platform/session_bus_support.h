#pragma once
// What the session-bus tests write through GSettings: a value of the desktop's
// wallpaper settings (gsettings-desktop-schemas) that no desktop would hold.

// GIO's headers use a word Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <string>

namespace session_bus_test {

inline const char* const kSchema = "org.gnome.desktop.background";
inline const char* const kKey = "picture-uri";
inline const char* const kValue = "file:///velmora-session-bus-check.png";

// Writes the value, waits until the settings backend has passed it on, and
// reads it back; the value read, or "" when the schema is missing.
inline std::string writeAndReadBack()
{
    GSettingsSchema* schema = g_settings_schema_source_lookup(g_settings_schema_source_get_default(), kSchema, TRUE);
    if (!schema)
        return {};
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new(kSchema);
    g_settings_set_string(settings, kKey, kValue);
    g_settings_sync();
    gchar* read = g_settings_get_string(settings, kKey);
    std::string value = read ? read : "";
    g_free(read);
    g_object_unref(settings);
    return value;
}

} // namespace session_bus_test
