// Recursive application and document listings over a generated tree of 200,000
// entries, against `find TREE -printf ''` over the same tree in the same run,
// both with a warm cache. Prints the ratio of the listing's time to find's.
#include "bench/support/VEBenchTree.h"
#include "services/VEFileManagerAdditions.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace VEBenchTree;

void BM_ListingsAgainstFind(benchmark::State& state)
{
    QTemporaryDir dir;
    int entries = 0;
    const std::string root = prepareTree(QFile::encodeName(dir.path()).toStdString(), &entries);
    const QString tree = QFile::decodeName(root.c_str());
    using namespace VEFileManagerAdditions;
    // The lists are kept outside the measured calls: freeing them is the caller's work.
    QStringList applications;
    QStringList documents;
    auto listApplications = [&] { applications = applicationsAtPathSearchSubfoldersSearchSystemFolders(tree, true, true); };
    auto listDocuments = [&] {
        documents = absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(tree, false, true, true);
    };
    // Warm the caches.
    runFind(root);
    listApplications();
    listDocuments();

    std::vector<double> find;
    std::vector<double> apps;
    std::vector<double> docs;
    for (auto _ : state) {
        for (int round = 0; round < 11; ++round) {
            find.push_back(secondsOf([&] { runFind(root); }));
            applications.clear();
            apps.push_back(secondsOf(listApplications));
            documents.clear();
            docs.push_back(secondsOf(listDocuments));
        }
    }
    const double findTime = best(find);
    state.counters["entries"] = entries;
    state.counters["applications"] = static_cast<double>(applications.size());
    state.counters["documents"] = static_cast<double>(documents.size());
    std::printf("file_listing_find_200k: %.1f ms (target reference)\n", findTime * 1000);
    std::printf("file_listing_applications_200k: %.1f ms (target <= find)\n", best(apps) * 1000);
    std::printf("file_listing_documents_200k: %.1f ms (target <= find)\n", best(docs) * 1000);
    std::printf("file_listing_applications_vs_find: %.2f ratio (target <= 1.0)\n", best(apps) / findTime);
    std::printf("file_listing_documents_vs_find: %.2f ratio (target <= 1.0)\n", best(docs) / findTime);
    std::fflush(stdout);
}
BENCHMARK(BM_ListingsAgainstFind)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
