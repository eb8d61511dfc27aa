// A list menu's folder submenu of 10,000 entries (documents of a few types and
// some folders), icons warm: the first opening lists the folder and makes the
// entries; opening it again unchanged keeps them. Each opening is timed from
// the popup to the painted menu, against `find DIR -maxdepth 1` over the same
// folder and a plain Qt menu of 10,000 text entries made, opened and painted in
// the same run.
#include "menus/VEFolderListView.h"
#include "menus/VEListMenuItem.h"
#include "services/VEIconManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kEntries = 10000;

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void makeFolder(const QString& folder)
{
    static const char* const kTypes[] = {"txt", "pdf", "png", "odt", "mp3"};
    QDir().mkpath(folder);
    for (int i = 0; i < kEntries; ++i) {
        if (i % 50 == 0) {
            QDir().mkpath(folder + QStringLiteral("/Folder %1").arg(i));
            continue;
        }
        QFile file(folder + QStringLiteral("/Document %1.%2").arg(i).arg(QLatin1String(kTypes[i % 5])));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
}

double findTime(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const char* argv[] = {"find", path.constData(), "-maxdepth", "1", "-printf", "", nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds(start);
}

// Opens the menu at the top-left of the screen and paints it (its own entries
// and any widget in it): what the user waits for before the menu shows.
void openAndPaint(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    QPixmap picture(menu->size());
    menu->render(&picture);
}

void BM_FolderSubmenuOf10000(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Big");
    makeFolder(folder);
    const auto makeItem = [&folder] {
        auto item = std::make_unique<VEListMenuItem>(nullptr);
        item->setItemList({folder});
        item->updateListMenu();
        return item;
    };
    const auto submenuOf = [](VEListMenuItem& item) {
        return qobject_cast<VELazyMenu*>(item.menu()->actions().at(1)->menu());
    };
    // Icons warm: one opening fills the icon cache.
    {
        auto warm = makeItem();
        openAndPaint(submenuOf(*warm));
        submenuOf(*warm)->hide();
    }
    double bestFirst = 1e9;
    double bestAgain = 1e9;
    double bestPlain = 1e9;
    double bestFind = 1e9;
    for (auto _ : state) {
        auto item = makeItem();
        VELazyMenu* submenu = submenuOf(*item);
        // The submenu's opening lists the folder (its aboutToShow).
        auto start = std::chrono::steady_clock::now();
        openAndPaint(submenu);
        const double first = seconds(start);
        const VEFolderListView* list = VEFolderListView::inMenu(submenu);
        if (!list || list->rowCount() != kEntries)
            state.SkipWithError("the submenu does not list the folder");
        submenu->hide();
        start = std::chrono::steady_clock::now();
        openAndPaint(submenu);
        const double again = seconds(start);
        submenu->hide();

        QMenu plain;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEntries; ++i)
            plain.addAction(QStringLiteral("Document %1.txt").arg(i));
        openAndPaint(&plain);
        const double plainTime = seconds(start);
        plain.hide();

        bestFirst = std::min(bestFirst, first);
        bestAgain = std::min(bestAgain, again);
        bestPlain = std::min(bestPlain, plainTime);
        bestFind = std::min(bestFind, findTime(folder));
        state.SetIterationTime(first);
    }
    std::printf("list_menu_folder_10000_find_peer: %.2f ms (target reference)\n", bestFind * 1000);
    std::printf("list_menu_folder_10000_plain_qmenu_peer: %.1f ms (target reference)\n", bestPlain * 1000);
    std::printf("list_menu_folder_10000_first_open: %.1f ms (target <= 100 ms)\n", bestFirst * 1000);
    std::printf("list_menu_folder_10000_first_open_vs_plain_qmenu: %.2f ratio (target reference)\n",
                bestFirst / bestPlain);
    std::printf("list_menu_folder_10000_first_open_vs_find: %.1f ratio (target reference)\n", bestFirst / bestFind);
    std::printf("list_menu_folder_10000_reopen_unchanged: %.3f ms (target <= 5 ms)\n", bestAgain * 1000);
    std::printf("list_menu_folder_10000_reopen_vs_plain_qmenu: %.3f ratio (target reference)\n",
                bestAgain / bestPlain);
    std::fflush(stdout);
}
BENCHMARK(BM_FolderSubmenuOf10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
