#include "plugins/VEPluginMenuItem.h"

#include "plugins/VEPluginInterface.h"
#include "services/VEPluginBundles.h"
#include "strip/VEMenuItemRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QPluginLoader>
#include <QSet>

#include <cstdio>

namespace {

// Loaders by library path: a library is loaded once and never unloaded.
// A loaded bundle stays loaded until the program ends, and so do its loaders:
// the table is never destroyed, not even at exit, when plugin objects may still
// be in use.
QHash<QString, QPluginLoader*>& loaders()
{
    static auto* map = new QHash<QString, QPluginLoader*>;
    return *map;
}

// Root objects serving an item now.
QSet<QObject*>& objectsInUse()
{
    static QSet<QObject*> set;
    return set;
}

// Takes a widget the plugin owns back out of the host's widgets.
void giveBack(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
}

} // namespace

void VEPluginMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerClass(
        kClassName, [](const VEPlistDictionary* dictionary) -> std::unique_ptr<VEMenuItem> { return create(dictionary); });
}

QString VEPluginMenuItem::libraryPathForBundle(const QString& path)
{
    return VEPluginBundles::libraryPathForBundle(path);
}

QObject* VEPluginMenuItem::loadPluginAtPath(const QString& path, QString* problem)
{
    const auto fail = [problem](const QString& why) -> QObject* {
        if (problem)
            *problem = why;
        return nullptr;
    };
    // What the bundle says of itself first: nothing of a library that leads
    // outside the bundle, or is no plugin of ours, is run.
    const VEPluginBundles::BundleDescription description =
        VEPluginBundles::describeBundle(path, QStringLiteral(VEPluginInterface_iid));
    if (!description.problem.isEmpty())
        return fail(description.problem);
    const QString key = QFileInfo(description.library).canonicalFilePath();
    QPluginLoader*& loader = loaders()[key];
    if (!loader) {
        loader = new QPluginLoader(key);
        // Every symbol is bound at load time: a library lacking one fails to
        // load instead of failing when the missing function is called.
        loader->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    }
    // QPluginLoader checks the library's metadata (Qt version, build key) and
    // refuses what another Qt built.
    QObject* object = loader->instance();
    if (!object)
        return fail(QCoreApplication::translate("VEPluginMenuItem", "its library does not load: %1").arg(loader->errorString()));
    if (!qobject_cast<VEPluginInterface*>(object))
        return fail(QCoreApplication::translate("VEPluginMenuItem", "its plugin does not implement the Velmora plugin interface"));
    return object;
}

std::unique_ptr<VEPluginMenuItem> VEPluginMenuItem::createWithPluginPath(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const VEPlistDictionary dictionary{{kPluginPathKey, path}, {QStringLiteral("Enabled"), true}};
    return create(&dictionary);
}

std::unique_ptr<VEPluginMenuItem> VEPluginMenuItem::create(const VEPlistDictionary* dictionary)
{
    if (!dictionary)
        return nullptr;
    const auto it = dictionary->find(kPluginPathKey);
    if (it == dictionary->end() || !it->second.stringValue())
        return nullptr;
    const QString path = *it->second.stringValue();
    QString problem;
    QObject* object = loadPluginAtPath(path, &problem);
    if (!object) {
        std::fprintf(stderr, "Velmora: the plugin \"%s\" cannot be loaded: %s\n", qPrintable(path), qPrintable(problem));
        return nullptr;
    }
    if (objectsInUse().contains(object))
        return nullptr;
    auto* plugin = qobject_cast<VEPluginInterface*>(object);
    return std::unique_ptr<VEPluginMenuItem>(new VEPluginMenuItem(dictionary, object, plugin, path));
}

VEPluginMenuItem::VEPluginMenuItem(const VEPlistDictionary* dictionary, QObject* object, VEPluginInterface* plugin,
                                   const QString& path)
    : VEMenuItem(dictionary), mPluginObject(object), mPlugin(plugin), mPluginPath(path)
{
    objectsInUse().insert(mPluginObject);
    if (QWidget* view = mPlugin->view()) {
        mPluginView = view;
        setFrame(VERect(0, 0, static_cast<float>(view->width()), kItemHeight));
        view->setParent(this);
        view->show();
        view->installEventFilter(this);
        mIsViewOnly = true;
    } else {
        setImage(mPlugin->image());
        setTitle(mPlugin->title());
        mIsViewOnly = false;
    }
}

VEPluginMenuItem::~VEPluginMenuItem()
{
    objectsInUse().remove(mPluginObject);
    if (mPluginView) {
        mPluginView->removeEventFilter(this);
        giveBack(mPluginView);
    }
    if (mPluginPrefsView && mPluginPrefsView->parentWidget())
        giveBack(mPluginPrefsView);
}

VEPlistDictionary VEPluginMenuItem::saveDictionary() const
{
    VEPlistDictionary dictionary = VEMenuItem::saveDictionary();
    if (!mPluginPath.isEmpty())
        dictionary[kPluginPathKey] = mPluginPath;
    return dictionary;
}

void VEPluginMenuItem::mouseDown(QMouseEvent* event)
{
    // The plugin's menu of the moment, shown as the item's menu for this click;
    // it stays the plugin's (it is not made a child of the item).
    if (!mIsViewOnly)
        mMenu = mPlugin->menu();
    const QPointer<VEPluginMenuItem> self(this);
    VEMenuItem::mouseDown(event);
    if (self)
        mMenu.clear();
}

void VEPluginMenuItem::_updateLength()
{
    // Called from the base constructor too, before the plugin is known.
    if (!mPlugin) {
        VEMenuItem::_updateLength();
        return;
    }
    if (QWidget* view = mPlugin->view()) {
        // The strip picks the new width up at its next layout.
        const VERect f = frame();
        setFrame(VERect(f.x(), f.y(), static_cast<float>(view->width()), f.height()));
        return;
    }
    VEMenuItem::_updateLength();
}

bool VEPluginMenuItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mPluginView && event->type() == QEvent::Resize)
        _updateLength();
    return VEMenuItem::eventFilter(watched, event);
}

QWidget* VEPluginMenuItem::preferencesView()
{
    mPluginPrefsView = mPlugin->preferencesView();
    return mPluginPrefsView;
}

QString VEPluginMenuItem::preferencesName()
{
    return mPlugin->preferencesName();
}

QPixmap VEPluginMenuItem::preferencesIcon()
{
    return mPlugin->preferencesImage();
}
