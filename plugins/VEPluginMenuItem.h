#pragma once

#include "strip/VEMenuItem.h"

#include <QPointer>
#include <memory>

class QObject;
class VEPluginInterface;

// An item that hosts the object of a plugin bundle ("NAME.vlplug", see
// VEPluginInterface.h). The plugin either supplies a view, which the item shows
// alone and whose width is the item's length, or an image, a title and a menu,
// which the item shows and pops up like any item.
//
// Item dictionary: the base keys plus "PluginPath" (the bundle's full path); an
// entry without it, or whose bundle does not load as a plugin, makes no item
// (and one line on standard error naming the bundle and why).
//
// A bundle's library is loaded once per run and stays loaded; its root object
// serves one item at a time (a second item for a bundle whose object is in use
// is not made). Main thread only.
class VEPluginMenuItem final : public VEMenuItem {
    Q_OBJECT
public:
    // initWithDictionary:, none when the bundle cannot be had.
    static std::unique_ptr<VEPluginMenuItem> create(const VEPlistDictionary* dictionary);
    // initWithPluginPath:, none for an empty path or a bundle that does not load.
    static std::unique_ptr<VEPluginMenuItem> createWithPluginPath(const QString& path);
    ~VEPluginMenuItem() override;

    static void registerClass();
    static inline const QString kClassName = QStringLiteral("VEPluginMenuItem");
    static inline const QString kPluginPathKey = QStringLiteral("PluginPath");

    // loadPluginAtPath: the plugin object of the bundle at the path, or none:
    // the path names no bundle folder, the folder holds no plugin library, its
    // library is a link to a file outside it, the library's metadata names
    // another interface, it does not load (another Qt, a missing symbol) or its
    // root object does not implement the interface. Then problem, when given,
    // says why, for the user. The object stays owned by its loader.
    static QObject* loadPluginAtPath(const QString& path, QString* problem = nullptr);
    // The library a bundle folder holds (VEPluginBundles::libraryPathForBundle).
    static QString libraryPathForBundle(const QString& path);

    QString className() const override { return kClassName; }
    VEPlistDictionary saveDictionary() const override;
    QString pluginPath() const { return mPluginPath; }
    bool isViewOnly() const { return mIsViewOnly; }
    VEPluginInterface* plugin() const { return mPlugin; }

    void mouseDown(QMouseEvent* event) override;
    void _updateLength() override;
    QWidget* preferencesView() override;
    QString preferencesName() override;
    QPixmap preferencesIcon() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VEPluginMenuItem(const VEPlistDictionary* dictionary, QObject* object, VEPluginInterface* plugin,
                     const QString& path);

    QObject* mPluginObject = nullptr;
    VEPluginInterface* mPlugin = nullptr;
    QString mPluginPath;
    bool mIsViewOnly = false;
    QPointer<QWidget> mPluginView;
    QPointer<QWidget> mPluginPrefsView;
};
