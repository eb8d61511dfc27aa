#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One list of the quick launcher's index: paths in discovery order, each with
// the case-folded display name that matching looks at, kept compact so that a
// million entries fit in about twice their paths' size and a keystroke's filter
// is one pass of substring search over contiguous name bytes.
//
// Storage: entries live in chunks of at most kChunkEntries; a chunk holds the
// UTF-8 paths and the NUL-separated folded names back to back, plus a small
// record per entry. Only the last chunk grows; a full chunk is trimmed to size.
// Entries are never moved while they live: a path listed again marks its older
// entries dead and is appended anew (dead entries are dropped by compaction
// once they outnumber the living).
//
// Not synchronised: the owner guards it (VESearchIndex's path-array lock).
class VEPathIndex {
public:
    VEPathIndex();
    ~VEPathIndex();
    VEPathIndex(const VEPathIndex&) = delete;
    VEPathIndex& operator=(const VEPathIndex&) = delete;

    // An entry to append: the path and its folded display name (both UTF-8).
    struct Entry {
        std::string path;
        std::string foldedName;
    };

    // Appends the entries in order. With replacing, every living entry whose path
    // equals one of the new paths is removed first.
    void append(const Entry* begin, const Entry* end, bool replacing);
    void append(const std::vector<Entry>& entries, bool replacing)
    {
        append(entries.data(), entries.data() + entries.size(), replacing);
    }

    // Walks the living entries in order whose folded name contains the folded
    // needle (UTF-8, neither empty nor holding NUL), calling visit(path) for each;
    // visit returns false to stop the walk.
    template <typename Visit>
    void forEachMatch(std::string_view needle, Visit&& visit) const;

    // Whether a living entry has exactly this path.
    bool contains(const QString& path) const;

    // The living paths, in order (tests).
    QStringList paths() const;
    size_t count() const { return mLiving; }
    // Bytes held by the storage (tests and benchmarks).
    size_t bytesUsed() const;
    void clear();

    static constexpr uint32_t kChunkEntries = 65536;

private:
    struct Record {
        uint32_t pathOffset;
        uint32_t nameOffset;
        uint32_t previousSamePath; // index of the next older entry of the same path, or kNone
        uint16_t pathLength;
        uint16_t flags;            // bit 0: dead
    };
    struct Chunk {
        std::string paths;
        std::string names; // each name followed by NUL
        std::vector<Record> records;
    };
    static constexpr uint32_t kNone = UINT32_MAX;

    const Record& record(uint32_t index) const;
    Record& record(uint32_t index);
    std::string_view pathOf(uint32_t index) const;
    uint32_t find(std::string_view path, size_t hash) const; // newest entry with the path, or kNone
    uint32_t find(std::string_view path) const;
    void insertIntoTable(uint32_t index, size_t hash);
    void growTable();
    void compact();
    void sealLastChunk();
    static bool visitChunk(const Chunk& chunk, std::string_view needle, const void* context,
                           bool (*call)(const void*, const Chunk&, uint32_t));

    std::vector<std::unique_ptr<Chunk>> mChunks;
    std::vector<uint32_t> mTable; // open addressing: entry index (newest of its path) or kNone
    size_t mTableUsed = 0;
    size_t mTotal = 0;  // entries, dead ones included
    size_t mLiving = 0;
    bool mCompacting = false;
};

template <typename Visit>
void VEPathIndex::forEachMatch(std::string_view needle, Visit&& visit) const
{
    struct Context {
        Visit* visit;
    } context{&visit};
    auto call = [](const void* raw, const Chunk& chunk, uint32_t local) -> bool {
        const auto* c = static_cast<const Context*>(raw);
        const Record& r = chunk.records[local];
        if (r.flags & 1)
            return true;
        const std::string_view bytes(chunk.paths.data() + r.pathOffset, r.pathLength);
        return (*c->visit)(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    };
    for (const auto& chunk : mChunks)
        if (!visitChunk(*chunk, needle, &context, call))
            return;
}
