#include "launcher/VEPathIndex.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Chunks are filled to this many bytes of paths before a new one starts, so
// that offsets stay within 32 bits and a full chunk is trimmed in one small copy.
constexpr size_t kChunkPathBytes = 8u << 20;

size_t hashOf(std::string_view path)
{
    return std::hash<std::string_view>{}(path);
}

} // namespace

VEPathIndex::VEPathIndex() = default;
VEPathIndex::~VEPathIndex() = default;

const VEPathIndex::Record& VEPathIndex::record(uint32_t index) const
{
    return mChunks[index / kChunkEntries]->records[index % kChunkEntries];
}

VEPathIndex::Record& VEPathIndex::record(uint32_t index)
{
    return mChunks[index / kChunkEntries]->records[index % kChunkEntries];
}

std::string_view VEPathIndex::pathOf(uint32_t index) const
{
    const Chunk& chunk = *mChunks[index / kChunkEntries];
    const Record& r = chunk.records[index % kChunkEntries];
    return {chunk.paths.data() + r.pathOffset, r.pathLength};
}

uint32_t VEPathIndex::find(std::string_view path) const
{
    return find(path, hashOf(path));
}

uint32_t VEPathIndex::find(std::string_view path, size_t hash) const
{
    if (mTable.empty())
        return kNone;
    const size_t mask = mTable.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = mTable[slot];
        if (index == kNone)
            return kNone;
        if (pathOf(index) == path)
            return index;
    }
}

void VEPathIndex::insertIntoTable(uint32_t index, size_t hash)
{
    if ((mTableUsed + 1) * 2 > mTable.size())
        growTable();
    const std::string_view path = pathOf(index);
    const size_t mask = mTable.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        uint32_t& cell = mTable[slot];
        if (cell == kNone) {
            cell = index;
            ++mTableUsed;
            return;
        }
        if (pathOf(cell) == path) {
            cell = index; // the newest entry of a path stands for it; older ones chain behind
            return;
        }
    }
}

void VEPathIndex::growTable()
{
    std::vector<uint32_t> old;
    old.swap(mTable);
    mTable.assign(std::max<size_t>(1024, old.size() * 2), kNone);
    mTableUsed = 0;
    const size_t mask = mTable.size() - 1;
    for (const uint32_t index : old) {
        if (index == kNone)
            continue;
        size_t slot = hashOf(pathOf(index)) & mask;
        while (mTable[slot] != kNone)
            slot = (slot + 1) & mask;
        mTable[slot] = index;
        ++mTableUsed;
    }
}

void VEPathIndex::sealLastChunk()
{
    if (mChunks.empty())
        return;
    Chunk& chunk = *mChunks.back();
    chunk.paths.shrink_to_fit();
    chunk.names.shrink_to_fit();
    chunk.records.shrink_to_fit();
}

void VEPathIndex::append(const Entry* begin, const Entry* end, bool replacing)
{
    if (replacing) {
        for (const Entry* entry = begin; entry != end; ++entry) {
            uint32_t index = find(entry->path);
            while (index != kNone) {
                Record& r = record(index);
                if (!(r.flags & 1)) {
                    r.flags |= 1;
                    --mLiving;
                }
                index = r.previousSamePath;
            }
        }
    }
    for (const Entry* it = begin; it != end; ++it) {
        const Entry& entry = *it;
        const std::string& path = entry.path;
        if (path.empty() || path.size() > UINT16_MAX || entry.foldedName.find('\0') != std::string::npos)
            continue;
        if (mChunks.empty() || mChunks.back()->records.size() >= kChunkEntries ||
            mChunks.back()->paths.size() + path.size() > kChunkPathBytes) {
            sealLastChunk();
            if (!mChunks.empty()) {
                // Keep entry indices dense: every chunk but the last holds exactly
                // kChunkEntries records (a chunk closed early by its byte limit is
                // padded with dead records).
                Chunk& last = *mChunks.back();
                while (last.records.size() < kChunkEntries) {
                    last.records.push_back(Record{0, static_cast<uint32_t>(last.names.size()), kNone, 0, 1});
                    ++mTotal;
                }
                last.records.shrink_to_fit();
            }
            mChunks.push_back(std::make_unique<Chunk>());
        }
        Chunk& chunk = *mChunks.back();
        const std::string_view pathView(path);
        const uint32_t index = static_cast<uint32_t>(mTotal);
        const size_t hash = hashOf(pathView);
        const uint32_t older = find(pathView, hash);
        Record r{static_cast<uint32_t>(chunk.paths.size()), static_cast<uint32_t>(chunk.names.size()), older,
                 static_cast<uint16_t>(path.size()), 0};
        chunk.paths.append(pathView);
        chunk.names.append(entry.foldedName);
        chunk.names.push_back('\0');
        chunk.records.push_back(r);
        ++mTotal;
        ++mLiving;
        insertIntoTable(index, hash);
    }
    if (!mCompacting && mTotal - mLiving > mLiving && mTotal - mLiving > 4096)
        compact();
}

void VEPathIndex::compact()
{
    mCompacting = true;
    std::vector<std::unique_ptr<Chunk>> old;
    old.swap(mChunks);
    mTable.clear();
    mTableUsed = 0;
    mTotal = 0;
    mLiving = 0;
    std::vector<Entry> batch;
    for (const auto& chunk : old) {
        batch.clear();
        for (const Record& r : chunk->records) {
            if (r.flags & 1)
                continue;
            Entry entry;
            entry.path.assign(chunk->paths.data() + r.pathOffset, r.pathLength);
            entry.foldedName = std::string(chunk->names.data() + r.nameOffset);
            batch.push_back(std::move(entry));
        }
        append(batch, false);
    }
    sealLastChunk();
    mCompacting = false;
}

bool VEPathIndex::contains(const QString& path) const
{
    const QByteArray bytes = path.toUtf8();
    uint32_t index = find(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    while (index != kNone) {
        const Record& r = record(index);
        if (!(r.flags & 1))
            return true;
        index = r.previousSamePath;
    }
    return false;
}

QStringList VEPathIndex::paths() const
{
    QStringList result;
    for (const auto& chunk : mChunks)
        for (const Record& r : chunk->records)
            if (!(r.flags & 1))
                result.append(QString::fromUtf8(chunk->paths.data() + r.pathOffset, r.pathLength));
    return result;
}

size_t VEPathIndex::bytesUsed() const
{
    size_t bytes = mTable.capacity() * sizeof(uint32_t) + mChunks.capacity() * sizeof(void*);
    for (const auto& chunk : mChunks)
        bytes += sizeof(Chunk) + chunk->paths.capacity() + chunk->names.capacity() +
                 chunk->records.capacity() * sizeof(Record);
    return bytes;
}

void VEPathIndex::clear()
{
    mChunks.clear();
    mTable.clear();
    mTableUsed = 0;
    mTotal = 0;
    mLiving = 0;
}

bool VEPathIndex::visitChunk(const Chunk& chunk, std::string_view needle, const void* context,
                             bool (*call)(const void*, const Chunk&, uint32_t))
{
    const char* base = chunk.names.data();
    const size_t size = chunk.names.size();
    size_t from = 0;
    while (from < size) {
        const void* hit = ::memmem(base + from, size - from, needle.data(), needle.size());
        if (!hit)
            return true;
        const auto offset = static_cast<uint32_t>(static_cast<const char*>(hit) - base);
        // The record whose name holds the hit: names never hold NUL and the
        // needle none, so a hit lies within one name.
        const auto it = std::upper_bound(chunk.records.begin(), chunk.records.end(), offset,
                                         [](uint32_t value, const Record& r) { return value < r.nameOffset; });
        const auto local = static_cast<uint32_t>((it - chunk.records.begin()) - 1);
        if (!call(context, chunk, local))
            return false;
        // Go on after this name (one visit per entry).
        from = offset + std::strlen(base + offset) + 1;
    }
    return true;
}
