#pragma once

#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// One list of the quick launcher's index: paths in discovery order, each with
// the case-folded display name that matching looks at, kept compact so that a
// million entries fit in about 1.2 times their paths' size and a keystroke's
// filter is one pass of substring search over contiguous name bytes.
//
// Paths are kept as the file system's bytes: a path string carrying escaped
// bytes (VEPathBytes) is stored with its real bytes and comes back escaped;
// its name is matched as shown, with U+FFFD.
//
// Storage: entries live in chunks of fixed capacity (at most kChunkEntries
// entries and a few megabytes of bytes, allocated once and never moved; pages
// never written take no memory). A chunk holds the paths' last components and
// the NUL-separated folded names back to back, plus a small record per entry
// that names the path's folder in a table where each folder is kept once.
// Entries never move while they live: a path listed again marks its older
// entries dead and is appended anew (dead entries are dropped by compaction).
//
// One writer, many readers. The writer appends beyond what readers can see and
// then publishes (publish(), under the owner's lock, a few pointer and counter
// updates), so readers holding that lock never wait for the writer's work, only
// for a publication. Readers see only published entries. Dead flags are atomic.
// compactIfNeeded() rebuilds the storage and must run under the owner's lock.
class VEPathIndex {
public:
    VEPathIndex();
    ~VEPathIndex();
    VEPathIndex(const VEPathIndex&) = delete;
    VEPathIndex& operator=(const VEPathIndex&) = delete;

    // A stored path: its folder (with the final separator), kept once for all
    // its entries, and its last component.
    struct PathParts {
        std::string_view folder;
        std::string_view name;
        size_t size() const { return folder.size() + name.size(); }
        std::string joined() const { return std::string(folder).append(name); }
    };

    // An entry to append: the path and its folded display name (both UTF-8).
    struct Entry {
        std::string path;
        std::string foldedName;
    };

    // Writer: appends the entries in order, unpublished. With replacing, every
    // entry whose path equals one of the new paths is marked dead first (at
    // once visible to readers).
    void append(const Entry* begin, const Entry* end, bool replacing);
    void append(const std::vector<Entry>& entries, bool replacing)
    {
        append(entries.data(), entries.data() + entries.size(), replacing);
    }
    // Writer: the same for one entry given as UTF-16 (a path and its display
    // name, folded here), written straight into the storage without copies.
    void appendPath(QStringView path, QStringView displayName, bool replacing);
    // Writer: makes room in the path table for this many more paths (to be
    // appended replacing) without regrowing it on the way.
    void reserve(size_t moreEntries);
    // Writer, under the owner's lock: makes everything appended visible, and
    // compacts when dead entries outnumber the living.
    void publish();

    // Readers, under the owner's lock: walks the living published entries in
    // order whose folded name contains the folded needle (UTF-8, neither empty
    // nor holding NUL), calling visit(path) for each; visit returns false to
    // stop the walk.
    template <typename Visit>
    void forEachMatch(std::string_view needle, Visit&& visit) const;

    // Readers, under the owner's lock: the same walk, giving each matching
    // entry's folded name and path (valid while the lock is held):
    // visit(std::string_view name, PathParts path).
    template <typename Visit>
    void forEachMatchEntry(std::string_view needle, Visit&& visit) const;

    // Readers, under the owner's lock: every living published entry, as above.
    template <typename Visit>
    void forEachEntry(Visit&& visit) const
    {
        for (const auto& chunk : mChunks)
            for (uint32_t i = 0; i < chunk->publishedRecords; ++i) {
                const Record& r = chunk->records[i];
                if (!isDead(r) && !visit(std::string_view(chunk->names.get() + r.nameOffset), partsOf(*chunk, r)))
                    return;
            }
    }

    // Writer: marks every entry of the path dead (at once visible to readers);
    // whether there was one.
    bool remove(std::string_view path);
    // Writer: marks dead every living entry whose path the predicate accepts;
    // returns how many.
    template <typename Predicate>
    size_t removeIf(Predicate&& accept);

    // Whether a living entry has exactly this path (writer, or with no writer).
    bool contains(const QString& path) const;

    // The living published paths, in order (tests).
    QStringList paths() const;
    size_t count() const { return mLiving; }
    void clear();
    // A stored path as a string (bytes that are not UTF-8 escaped, VEPathBytes).
    static QString pathString(const char* bytes, size_t length);
    static QString pathString(std::string_view bytes) { return pathString(bytes.data(), bytes.size()); }
    static QString pathString(PathParts parts);

    static constexpr uint32_t kChunkEntries = 65536;
    static constexpr size_t kChunkPathBytes = 8u << 20;
    static constexpr size_t kChunkNameBytes = 4u << 20;

private:
    struct Record {
        uint32_t pathOffset;       // of the last component
        uint32_t nameOffset;
        uint32_t previousSamePath; // the next older entry of the same path, or kNone
        uint32_t folder;           // in the folder table
        uint16_t pathLength;       // of the last component
        uint16_t flags;            // bit 0: dead (atomic access)
    };
    struct Chunk {
        Chunk();
        std::unique_ptr<char[]> paths;
        std::unique_ptr<char[]> names; // each name followed by NUL
        std::unique_ptr<Record[]> records;
        // Written by the writer only.
        size_t pathsSize = 0;
        size_t namesSize = 0;
        uint32_t recordsSize = 0;
        // What readers see (changed under the owner's lock).
        size_t publishedNames = 0;
        uint32_t publishedRecords = 0;
    };
    static constexpr uint32_t kNone = UINT32_MAX;

    static bool isDead(const Record& r);
    static void markDead(Record& r);
    const Record& record(uint32_t index) const;
    Record& record(uint32_t index);
    PathParts pathOf(uint32_t index) const;
    PathParts partsOf(const Chunk& chunk, const Record& r) const
    {
        return {folderOf(r.folder), std::string_view(chunk.paths.get() + r.pathOffset, r.pathLength)};
    }
    static PathParts split(std::string_view path);
    static size_t hashOf(PathParts parts);
    uint32_t find(PathParts path, size_t hash) const; // newest entry with the path, or kNone
    // Enters the entry as the newest of its path; returns the entry it replaces
    // there, or kNone.
    uint32_t insertIntoTable(uint32_t index, size_t hash);
    void growTable(size_t entries);
    void compact();
    void publishWritten();
    Chunk& writableChunk(size_t pathBytes, size_t nameBytes);
    void killOlder(PathParts path, size_t hash);
    // enter: enters the entry in the table at once (else on the table's next use).
    void addRecord(Chunk& chunk, uint32_t folder, size_t pathBytes, size_t nameBytes, bool enter);
    // The folder table: each folder's bytes once, never moved (readers look
    // them up under the owner's lock while the writer adds more).
    std::string_view folderOf(uint32_t folder) const
    {
        return mFolderBlocks[folder / kFolderBlock][folder % kFolderBlock];
    }
    uint32_t folderId(std::string_view folder); // writer; kNone when the table is full
    void catchUpTable();
    static bool visitChunk(const Chunk& chunk, std::string_view needle, const void* context,
                           bool (*call)(const void*, const Chunk&, uint32_t));

    // Published chunks (readers), then chunks the writer filled since.
    std::vector<std::unique_ptr<Chunk>> mChunks;
    std::vector<std::unique_ptr<Chunk>> mPendingChunks;
    // Writer only: open addressing; a slot holds 32 bits of the path's hash
    // (high) and the entry index (the newest of its path; kEmpty when free), so
    // that probing and growing rarely touch the paths.
    static constexpr uint64_t kEmpty = UINT64_MAX;
    std::vector<uint64_t> mTable;
    size_t mTableUsed = 0;
    // Entries the table has seen: it is brought up to date only when a path is
    // looked up, so that listing a folder for the first time costs no table.
    size_t mIndexed = 0;
    size_t mTotal = 0;  // entries written, dead ones included
    size_t mLiving = 0; // living entries written
    QStringEncoder mEncoder{QStringEncoder::Utf8};
    std::string mScratch; // the writer's encoded path

    static constexpr size_t kFolderBlock = 1024;
    static constexpr size_t kFolderBlocks = 16384;
    std::unique_ptr<std::unique_ptr<std::string[]>[]> mFolderBlocks{
        new std::unique_ptr<std::string[]>[kFolderBlocks]};
    uint32_t mFolderCount = 0;
    uint32_t mLastFolder = kNone;
    std::unordered_map<std::string_view, uint32_t> mFolderIds; // writer only
};

template <typename Predicate>
size_t VEPathIndex::removeIf(Predicate&& accept)
{
    size_t removed = 0;
    std::string path;
    for (auto* list : {&mChunks, &mPendingChunks})
        for (const auto& chunk : *list)
            for (uint32_t i = 0; i < chunk->recordsSize; ++i) {
                Record& r = chunk->records[i];
                if (isDead(r))
                    continue;
                const PathParts parts = partsOf(*chunk, r);
                path.assign(parts.folder).append(parts.name);
                if (!accept(std::string_view(path)))
                    continue;
                markDead(r);
                --mLiving;
                ++removed;
            }
    return removed;
}

template <typename Visit>
void VEPathIndex::forEachMatchEntry(std::string_view needle, Visit&& visit) const
{
    struct Context {
        std::remove_reference_t<Visit>* visit;
        const VEPathIndex* index;
    } context{&visit, this};
    auto call = [](const void* raw, const Chunk& chunk, uint32_t local) -> bool {
        const auto* c = static_cast<const Context*>(raw);
        const Record& r = chunk.records[local];
        if (isDead(r))
            return true;
        const char* name = chunk.names.get() + r.nameOffset;
        return (*c->visit)(std::string_view(name), c->index->partsOf(chunk, r));
    };
    for (const auto& chunk : mChunks)
        if (!visitChunk(*chunk, needle, &context, call))
            return;
}

template <typename Visit>
void VEPathIndex::forEachMatch(std::string_view needle, Visit&& visit) const
{
    forEachMatchEntry(needle, [&visit](std::string_view, const auto& parts) { return visit(pathString(parts)); });
}
