// GIO's headers use the word Qt defines as a macro: they come first.
#undef signals
#include <gio/gio.h>

#include "platform/linux/VELinuxDesktopPicture.h"

#include "platform/linux/VEX11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaMethod>
#include <QUrl>
#include <memory>
#include <utility>

namespace {

constexpr const char* kBackgroundSchema = "org.gnome.desktop.background";
constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";

GSettingsSchema* lookupSchema(const char* id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // The recursive lookup also searches the parent sources. Null means the schema is not
    // installed, so callers never create a GSettings for a missing schema. The caller owns the
    // returned schema and unrefs it.
    return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

bool hasKey(GSettingsSchema* schema, const char* key)
{
    return schema && g_settings_schema_has_key(schema, key);
}

QString stringSetting(GSettings* settings, const char* key)
{
    gchar* value = g_settings_get_string(settings, key);
    const QString result = QString::fromUtf8(value ? value : "");
    g_free(value);
    return result;
}

bool prefersDark()
{
    GSettingsSchema* schema = lookupSchema(kInterfaceSchema);
    if (!schema)
        return false;
    bool dark = false;
    if (hasKey(schema, "color-scheme")) {
        GSettings* settings = g_settings_new(kInterfaceSchema);
        // Only "prefer-dark" counts as dark; any other value reads as not dark.
        dark = stringSetting(settings, "color-scheme") == QLatin1String("prefer-dark");
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return dark;
}

QImage imageFromUri(const QString& uri)
{
    if (uri.isEmpty())
        return {};
    const QUrl url(uri);
    const QString path = url.isLocalFile() ? url.toLocalFile() : (url.scheme().isEmpty() ? uri : QString());
    if (path.isEmpty())
        return {};
    return QImage(path);
}

} // namespace

// Watches the root window for a new background pixmap.
class VELinuxDesktopPicture::RootWatcher final : public QAbstractNativeEventFilter {
public:
    explicit RootWatcher(VELinuxDesktopPicture* owner) : mOwner(owner) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks events that another client sent; masking it lets those count as
        // property notifications too.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window == VEX11::rootWindow() && property->atom == VEX11::atom("_XROOTPMAP_ID"))
            emit mOwner->desktopPictureDidChange();
        // Always false, so Qt and any other filters still receive every event.
        return false;
    }

private:
    VELinuxDesktopPicture* mOwner;
};

VELinuxDesktopPicture::VELinuxDesktopPicture() = default;

VELinuxDesktopPicture::~VELinuxDesktopPicture()
{
    // The filter is removed before it is deleted, so the application never calls a freed filter.
    if (mRootWatcher) {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(mRootWatcher);
        delete mRootWatcher;
    }
    if (mSettings)
        g_object_unref(static_cast<GSettings*>(mSettings));
}

void VELinuxDesktopPicture::connectNotify(const QMetaMethod& signal)
{
    // Watching starts only when something connects to desktopPictureDidChange, so an instance with
    // no listeners installs neither the filter nor GSettings.
    if (signal == QMetaMethod::fromSignal(&VEDesktopPictureService::desktopPictureDidChange))
        _startWatching();
}

void VELinuxDesktopPicture::_startWatching()
{
    // connectNotify runs for every connection; the flag stops a second connection from adding
    // another filter and another GSettings.
    if (mWatching)
        return;
    mWatching = true;
    watchRootWindow();
    watchGSettings();
}

void VELinuxDesktopPicture::watchRootWindow()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        mRootWatcher = new RootWatcher(this);
        application->installNativeEventFilter(mRootWatcher);
    }
}

void VELinuxDesktopPicture::watchGSettings()
{
    GSettingsSchema* schema = lookupSchema(kBackgroundSchema);
    if (!schema)
        return;
    // Keys are checked on the schema first, and only keys the schema has are read later.
    const bool hasDark = hasKey(schema, "picture-uri-dark");
    const bool hasUri = hasKey(schema, "picture-uri");
    const bool hasOptions = hasKey(schema, "picture-options");
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new(kBackgroundSchema);
    mSettings = settings;
    // The captureless lambda converts to a plain function pointer for G_CALLBACK. this travels as
    // user data, and a change to any key emits the signal.
    g_signal_connect(settings, "changed", G_CALLBACK(+[](GSettings*, gchar*, gpointer owner) {
                         emit static_cast<VELinuxDesktopPicture*>(owner)->desktopPictureDidChange();
                     }),
                     this);
    // GSettings only emits "changed" for keys that were read once.
    for (const auto& [present, key] : {std::pair{hasUri, "picture-uri"}, std::pair{hasOptions, "picture-options"},
                                       std::pair{hasDark, "picture-uri-dark"}}) {
        if (present)
            g_free(g_settings_get_string(settings, key));
    }
}

// "stretched", "centered" and "wallpaper" give 1, 2 and 3. Every other value gives 0, including
// the empty string used when the schema lacks the key.
int VELinuxDesktopPicture::placementForPictureOptions(const QString& options)
{
    if (options == QLatin1String("stretched"))
        return 1;
    if (options == QLatin1String("centered"))
        return 2;
    if (options == QLatin1String("wallpaper"))
        return 3;
    return 0;
}

QStringList VELinuxDesktopPicture::defaultPicturePaths()
{
    return {QStringLiteral("/usr/share/images/desktop-base/default"),
            QStringLiteral("/usr/share/images/desktop-base/desktop-background"),
            QStringLiteral("/usr/share/backgrounds/default.png"),
            QStringLiteral("/usr/share/backgrounds/default.jpg"),
            QStringLiteral("/usr/share/backgrounds/gnome/adwaita-l.jpg"),
            QStringLiteral("/usr/share/backgrounds/gnome/adwaita-l.webp")};
}

VEDesktopPicture VELinuxDesktopPicture::gsettingsPicture()
{
    VEDesktopPicture picture;
    GSettingsSchema* schema = lookupSchema(kBackgroundSchema);
    if (!schema)
        return picture;
    const bool hasDark = hasKey(schema, "picture-uri-dark");
    const bool hasUri = hasKey(schema, "picture-uri");
    const bool hasOptions = hasKey(schema, "picture-options");
    g_settings_schema_unref(schema);
    if (!hasUri)
        return picture;
    GSettings* settings = g_settings_new(kBackgroundSchema);
    QString uri;
    // The dark picture is used only when the schema has the key, dark is preferred and the value
    // is not empty; otherwise picture-uri is used.
    if (hasDark && prefersDark())
        uri = stringSetting(settings, "picture-uri-dark");
    if (uri.isEmpty())
        uri = stringSetting(settings, "picture-uri");
    const QString options = hasOptions ? stringSetting(settings, "picture-options") : QString();
    g_object_unref(settings);
    picture.image = imageFromUri(uri);
    picture.placement = placementForPictureOptions(options);
    return picture;
}

VEDesktopPicture VELinuxDesktopPicture::rootPixmapPicture()
{
    VEDesktopPicture picture;
    // Placement 1 is the value placementForPictureOptions gives for "stretched".
    picture.placement = 1;
    xcb_connection_t* c = VEX11::connection();
    xcb_screen_t* screen = VEX11::screen();
    const xcb_atom_t atom = VEX11::atom("_XROOTPMAP_ID");
    if (!c || !screen || atom == XCB_ATOM_NONE)
        return picture;
    // The pixmap id is a single 32-bit value, so one unit is requested, of type PIXMAP only.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr), &free);
    if (!property || property->type != XCB_ATOM_PIXMAP || property->format != 32 ||
        xcb_get_property_value_length(property.get()) < 4)
        return picture;
    const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
    if (pixmap == XCB_NONE)
        return picture;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr), &free);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return picture;
    // Only true-colour depths as the usual servers use them.
    if (geometry->depth != 24 && geometry->depth != 32)
        return picture;
    // All planes (~0u) are requested in Z-pixmap format; the length check below then requires 4
    // bytes per pixel.
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, geometry->width,
                                          geometry->height, ~0u),
                            nullptr),
        &free);
    if (!image)
        return picture;
    const int length = xcb_get_image_data_length(image.get());
    // Example: a 1920×1080 pixmap needs 1920 × 1080 × 4 = 8,294,400 bytes; a shorter reply leaves
    // the picture empty.
    const qsizetype needed = qsizetype(geometry->width) * geometry->height * 4;
    if (length < needed)
        return picture;
    // Rows are read at width × 4 bytes each. This QImage only wraps the reply's buffer, which is
    // freed when image goes out of scope, so copy() makes an image that owns its pixels.
    QImage copy(xcb_get_image_data(image.get()), geometry->width, geometry->height, geometry->width * 4,
                QImage::Format_RGB32);
    picture.image = copy.copy();
    return picture;
}

VEDesktopPicture VELinuxDesktopPicture::currentPicture() const
{
    VEDesktopPicture picture = gsettingsPicture();
    if (!picture.image.isNull())
        return picture;
    picture = rootPixmapPicture();
    if (!picture.image.isNull())
        return picture;
    // Reset so that the placement 1 left by rootPixmapPicture does not carry over to a default
    // file.
    picture = {};
    for (const QString& path : defaultPicturePaths()) {
        if (!QFileInfo::exists(path))
            continue;
        picture.image = QImage(path);
        if (!picture.image.isNull())
            break;
    }
    // Can still be a null image when no default file exists or loads.
    return picture;
}
