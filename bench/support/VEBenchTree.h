#pragma once
// The generated home-folder-like tree the listing and indexing benchmarks share,
// and running find over it for the side-by-side figure.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace VEBenchTree {

inline constexpr int kTreeEntries = 200000;

// Builds a home-folder-like tree: nested folders of documents, a few application
// bundles and desktop entries, links, system-named folders, names with spaces and
// non-ASCII letters. Returns the number of entries made (every file, folder and
// link below the root).
inline int buildTree(const std::string& root)
{
    int made = 0;
    auto makeFolder = [&](const std::string& path) {
        if (::mkdir(path.c_str(), 0755) == 0)
            ++made;
    };
    auto makeFile = [&](const std::string& path, const char* contents) {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        if (contents)
            (void)!::write(fd, contents, std::char_traits<char>::length(contents));
        ::close(fd);
        ++made;
    };
    static const char* const kExtensions[] = {"txt", "pdf", "png", "jpg", "mp3", "odt", "c", "h", "md", "tar.gz"};
    static const char* const kDesktopEntry = "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n";
    int folderIndex = 0;
    std::function<void(const std::string&, int)> fill = [&](const std::string& folder, int depth) {
        for (int i = 0; i < 24 && made < kTreeEntries; ++i) {
            const std::string name = folder + "/Document " + std::to_string(i) + "_\xc3\xa9t\xc3\xa9." +
                                     kExtensions[(i + depth) % 10];
            makeFile(name, nullptr);
        }
        if (made < kTreeEntries && folderIndex % 50 == 0) {
            makeFolder(folder + "/Tool.app");
            makeFolder(folder + "/Tool.app/Contents");
            makeFile(folder + "/Tool.app/Contents/Info.plist", nullptr);
            makeFile(folder + "/tool.desktop", kDesktopEntry);
            (void)!::symlink("Tool.app", (folder + "/Tool link").c_str());
            ++made;
        }
        if (depth >= 4)
            return;
        for (int i = 0; i < 5 && made < kTreeEntries; ++i) {
            const std::string sub =
                folder + "/" + (i == 4 && depth == 2 ? std::string("Library") : "Folder " + std::to_string(i));
            makeFolder(sub);
            ++folderIndex;
            fill(sub, depth + 1);
        }
    };
    for (int top = 0; made < kTreeEntries; ++top) {
        const std::string sub = root + "/Area " + std::to_string(top);
        makeFolder(sub);
        fill(sub, 0);
    }
    return made;
}

inline double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void runFind(const std::string& root)
{
    const char* argv[] = {"find", root.c_str(), "-printf", "", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The best of the rounds: the figure least disturbed by other work on the machine.
inline double best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// The tree a benchmark runs on: the folder named by VELMORA_BENCH_TREE (built
// there once when missing), else a new tree in the given temporary folder.
// entries, when given, receives the number of entries the tree holds.
inline std::string prepareTree(const std::string& temporaryFolder, int* entries = nullptr)
{
    const char* reused = std::getenv("VELMORA_BENCH_TREE");
    const std::string root = reused && *reused ? std::string(reused) : temporaryFolder;
    const bool exists = reused && *reused && ::access(root.c_str(), F_OK) == 0;
    if (reused && *reused && !exists)
        ::mkdir(root.c_str(), 0755);
    const int made = exists ? kTreeEntries : buildTree(root);
    if (entries)
        *entries = made;
    return root;
}

} // namespace VEBenchTree
