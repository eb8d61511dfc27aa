#include "launcher/VEPathIndex.h"

#include "platform/VEPathBytes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

namespace {


// The case folding of each UTF-16 unit, learnt from Qt's string folding the
// first time the unit is met: kUnknown until then, kSpecial for a unit that
// does not fold to one unit on its own (surrogates, foldings into several
// characters). Writes of the same value may race harmlessly.
constexpr char16_t kUnknown = 0xFFFF;
constexpr char16_t kSpecial = 0xFFFE;
std::atomic<char16_t> gFoldings[0x10000];
std::once_flag gFoldingsReady;

char16_t foldedUnit(char16_t unit)
{
    std::call_once(gFoldingsReady, [] {
        for (auto& folding : gFoldings)
            folding.store(kUnknown, std::memory_order_relaxed);
    });
    char16_t folded = gFoldings[unit].load(std::memory_order_relaxed);
    if (folded != kUnknown)
        return folded;
    if (QChar::isSurrogate(unit)) {
        folded = kSpecial;
    } else {
        const QString alone = QString(QChar(unit)).toCaseFolded();
        folded = alone.size() == 1 && !alone[0].isSurrogate() && alone[0].unicode() < kSpecial ? alone[0].unicode()
                                                                                              : kSpecial;
    }
    gFoldings[unit].store(folded, std::memory_order_relaxed);
    return folded;
}

// Writes the folded UTF-8 form of the name at out (3 bytes per unit at most)
// and returns its end; nullptr when the name holds NUL or a unit that needs
// Qt's folding of the whole string.
char* appendFolded(QStringView name, char* out)
{
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u < 0x80) {
            if (u == 0)
                return nullptr;
            *out++ = static_cast<char>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
            continue;
        }
        u = foldedUnit(u);
        if (u == kSpecial)
            return nullptr;
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

} // namespace

// Buffers of full capacity, never moved: the writer fills them beyond what
// readers see. Pages not yet written are not resident.
VEPathIndex::Chunk::Chunk()
    : paths(new char[kChunkPathBytes]), names(new char[kChunkNameBytes]), records(new Record[kChunkEntries])
{
}

VEPathIndex::VEPathIndex() = default;
VEPathIndex::~VEPathIndex() = default;

bool VEPathIndex::isDead(const Record& r)
{
    return std::atomic_ref<uint16_t>(const_cast<uint16_t&>(r.flags)).load(std::memory_order_relaxed) & 1;
}

void VEPathIndex::markDead(Record& r)
{
    std::atomic_ref<uint16_t>(r.flags).fetch_or(1, std::memory_order_relaxed);
}

const VEPathIndex::Record& VEPathIndex::record(uint32_t index) const
{
    const size_t chunk = index / kChunkEntries;
    const auto& owner = chunk < mChunks.size() ? mChunks[chunk] : mPendingChunks[chunk - mChunks.size()];
    return owner->records[index % kChunkEntries];
}

VEPathIndex::Record& VEPathIndex::record(uint32_t index)
{
    return const_cast<Record&>(std::as_const(*this).record(index));
}

VEPathIndex::PathParts VEPathIndex::pathOf(uint32_t index) const
{
    const size_t chunk = index / kChunkEntries;
    const auto& owner = chunk < mChunks.size() ? mChunks[chunk] : mPendingChunks[chunk - mChunks.size()];
    return partsOf(*owner, owner->records[index % kChunkEntries]);
}

VEPathIndex::PathParts VEPathIndex::split(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {{}, path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

size_t VEPathIndex::hashOf(PathParts parts)
{
    const size_t folder = std::hash<std::string_view>{}(parts.folder);
    return (folder * 0x9E3779B97F4A7C15ull) ^ std::hash<std::string_view>{}(parts.name);
}

namespace {
bool sameParts(VEPathIndex::PathParts a, VEPathIndex::PathParts b)
{
    return a.name == b.name && a.folder == b.folder;
}
} // namespace

uint32_t VEPathIndex::folderId(std::string_view folder)
{
    // A listing gives a folder's entries one after the other.
    if (mLastFolder != kNone && folderOf(mLastFolder) == folder)
        return mLastFolder;
    const auto known = mFolderIds.find(folder);
    if (known != mFolderIds.end())
        return mLastFolder = known->second;
    if (mFolderCount >= kFolderBlock * kFolderBlocks)
        return kNone;
    auto& block = mFolderBlocks[mFolderCount / kFolderBlock];
    if (!block)
        block.reset(new std::string[kFolderBlock]);
    std::string& stored = block[mFolderCount % kFolderBlock];
    stored.assign(folder);
    mFolderIds.emplace(std::string_view(stored), mFolderCount);
    mLastFolder = mFolderCount;
    return mFolderCount++;
}

uint32_t VEPathIndex::find(PathParts path, size_t hash) const
{
    if (mTable.empty())
        return kNone;
    const auto fragment = static_cast<uint32_t>(hash);
    const size_t mask = mTable.size() - 1;
    for (size_t slot = fragment & mask;; slot = (slot + 1) & mask) {
        const uint64_t cell = mTable[slot];
        if (cell == kEmpty)
            return kNone;
        const auto index = static_cast<uint32_t>(cell);
        if (static_cast<uint32_t>(cell >> 32) == fragment && sameParts(pathOf(index), path))
            return index;
    }
}

uint32_t VEPathIndex::insertIntoTable(uint32_t index, size_t hash)
{
    if ((mTableUsed + 1) * 2 > mTable.size())
        growTable(mTableUsed + 1);
    const auto fragment = static_cast<uint32_t>(hash);
    const uint64_t entry = (static_cast<uint64_t>(fragment) << 32) | index;
    const PathParts path = pathOf(index);
    const size_t mask = mTable.size() - 1;
    for (size_t slot = fragment & mask;; slot = (slot + 1) & mask) {
        uint64_t& cell = mTable[slot];
        if (cell == kEmpty) {
            cell = entry;
            ++mTableUsed;
            return kNone;
        }
        const auto older = static_cast<uint32_t>(cell);
        if (static_cast<uint32_t>(cell >> 32) == fragment && sameParts(pathOf(older), path)) {
            cell = entry; // the newest entry of a path stands for it; older ones chain behind
            return older;
        }
    }
}

void VEPathIndex::reserve(size_t moreEntries)
{
    const size_t entries = mTableUsed + (mTotal - mIndexed) + moreEntries;
    if (entries * 2 > mTable.size())
        growTable(entries);
}

// Enters the entries written since the table was last brought up to date, in
// order, so that each learns the older entry of its path as if it had been
// entered when it was written. Records only gain that link; readers never
// look at it.
void VEPathIndex::catchUpTable()
{
    for (; mIndexed < mTotal; ++mIndexed) {
        const auto index = static_cast<uint32_t>(mIndexed);
        const PathParts path = pathOf(index);
        if (path.name.empty())
            continue; // padding that closes a chunk
        record(index).previousSamePath = insertIntoTable(index, hashOf(path));
    }
}

void VEPathIndex::growTable(size_t entries)
{
    size_t size = std::max<size_t>(1024, mTable.size() * 2);
    while (entries * 2 > size)
        size *= 2;
    std::vector<uint64_t> old;
    old.swap(mTable);
    mTable.assign(size, kEmpty);
    mTableUsed = 0;
    const size_t mask = mTable.size() - 1;
    for (const uint64_t cell : old) {
        if (cell == kEmpty)
            continue;
        size_t slot = static_cast<uint32_t>(cell >> 32) & mask;
        while (mTable[slot] != kEmpty)
            slot = (slot + 1) & mask;
        mTable[slot] = cell;
        ++mTableUsed;
    }
}

VEPathIndex::Chunk& VEPathIndex::writableChunk(size_t pathBytes, size_t nameBytes)
{
    Chunk* last = !mPendingChunks.empty() ? mPendingChunks.back().get()
                  : !mChunks.empty()      ? mChunks.back().get()
                                          : nullptr;
    if (last && last->recordsSize < kChunkEntries && last->pathsSize + pathBytes <= kChunkPathBytes &&
        last->namesSize + nameBytes <= kChunkNameBytes)
        return *last;
    if (last) {
        // Keep entry indices dense: every chunk but the last holds exactly
        // kChunkEntries records (one closed early by its byte limits is padded
        // with dead records that name nothing).
        while (last->recordsSize < kChunkEntries) {
            last->records[last->recordsSize++] =
                Record{0, static_cast<uint32_t>(last->namesSize), kNone, 0, 0, 1};
            ++mTotal;
        }
    }
    mPendingChunks.push_back(std::make_unique<Chunk>());
    return *mPendingChunks.back();
}

void VEPathIndex::killOlder(PathParts path, size_t hash)
{
    catchUpTable();
    uint32_t index = find(path, hash);
    while (index != kNone) {
        Record& r = record(index);
        if (!isDead(r)) {
            markDead(r);
            --mLiving;
        }
        index = r.previousSamePath;
    }
}

// Records the entry whose path and name (NUL included) were just written at the
// end of the chunk's byte areas.
void VEPathIndex::addRecord(Chunk& chunk, uint32_t folder, size_t pathBytes, size_t nameBytes, bool enter)
{
    if (enter)
        catchUpTable();
    const auto index = static_cast<uint32_t>(mTotal);
    Record& r = chunk.records[chunk.recordsSize];
    r = Record{static_cast<uint32_t>(chunk.pathsSize), static_cast<uint32_t>(chunk.namesSize), kNone, folder,
               static_cast<uint16_t>(pathBytes), 0};
    ++chunk.recordsSize;
    ++mTotal;
    // The table finds the path through the record, which must be in place.
    if (enter) {
        r.previousSamePath = insertIntoTable(index, hashOf(partsOf(chunk, r)));
        ++mIndexed;
    }
    chunk.pathsSize += pathBytes;
    chunk.namesSize += nameBytes;
    ++mLiving;
}

void VEPathIndex::append(const Entry* begin, const Entry* end, bool replacing)
{
    if (replacing)
        for (const Entry* entry = begin; entry != end; ++entry) {
            const PathParts parts = split(entry->path);
            killOlder(parts, hashOf(parts));
        }
    for (const Entry* it = begin; it != end; ++it) {
        const PathParts path = split(it->path);
        const std::string& name = it->foldedName;
        if (path.name.empty() || path.name.size() > UINT16_MAX || name.size() >= kChunkNameBytes ||
            name.find('\0') != std::string::npos)
            continue;
        const uint32_t folder = folderId(path.folder);
        if (folder == kNone)
            continue;
        Chunk& chunk = writableChunk(path.name.size(), name.size() + 1);
        std::memcpy(chunk.paths.get() + chunk.pathsSize, path.name.data(), path.name.size());
        std::memcpy(chunk.names.get() + chunk.namesSize, name.data(), name.size());
        chunk.names[chunk.namesSize + name.size()] = '\0';
        addRecord(chunk, folder, path.name.size(), name.size() + 1, replacing);
    }
}

void VEPathIndex::appendPath(QStringView path, QStringView displayName, bool replacing)
{
    // UTF-8 takes at most 3 bytes per UTF-16 unit.
    const auto pathSpace = static_cast<size_t>(mEncoder.requiredSpace(path.size()));
    const auto nameSpace = static_cast<size_t>(mEncoder.requiredSpace(displayName.size())) + 1;
    if (path.isEmpty() || pathSpace > UINT16_MAX * 3u || nameSpace >= kChunkNameBytes)
        return;
    // Encoded where the last component goes, which then moves to the start.
    Chunk& chunk = writableChunk(pathSpace, nameSpace);
    char* pathStart = chunk.paths.get() + chunk.pathsSize;
    std::string_view encoded(pathStart, static_cast<size_t>(mEncoder.appendToBuffer(pathStart, path) - pathStart));
    QString shownName;
    if (mEncoder.hasError()) {
        // Escaped bytes of a name that is not UTF-8: the path keeps its real
        // bytes, the name is matched as shown (U+FFFD for each such byte).
        mEncoder.resetState();
        const QByteArray bytes = VEPathBytes::encode(path);
        mScratch.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        encoded = mScratch;
        shownName = VEPathBytes::displayable(displayName);
        displayName = shownName;
    }
    PathParts parts = split(encoded);
    if (parts.name.empty() || parts.name.size() > UINT16_MAX)
        return;
    const uint32_t folder = folderId(parts.folder);
    if (folder == kNone)
        return;
    parts.folder = folderOf(folder); // the encoded path is about to be overwritten
    char* nameStart = chunk.names.get() + chunk.namesSize;
    char* nameEnd = appendFolded(displayName, nameStart);
    if (!nameEnd) {
        const QString folded = displayName.toString().toCaseFolded();
        if (folded.contains(QChar(0)))
            return;
        nameEnd = mEncoder.appendToBuffer(nameStart, folded);
        mEncoder.resetState();
    }
    *nameEnd++ = '\0';
    std::memmove(pathStart, parts.name.data(), parts.name.size());
    parts.name = std::string_view(pathStart, parts.name.size());
    if (replacing)
        killOlder(parts, hashOf(parts));
    addRecord(chunk, folder, parts.name.size(), static_cast<size_t>(nameEnd - nameStart), replacing);
}

QString VEPathIndex::pathString(const char* bytes, size_t length)
{
    return VEPathBytes::decode(std::string_view(bytes, length));
}

QString VEPathIndex::pathString(PathParts parts)
{
    // A separator is never inside a UTF-8 sequence: the halves decode alone.
    return VEPathBytes::decode(parts.folder) + VEPathBytes::decode(parts.name);
}

void VEPathIndex::publish()
{
    publishWritten();
    if (mTotal - mLiving > mLiving && mTotal - mLiving > 4096)
        compact();
}

void VEPathIndex::publishWritten()
{
    for (auto& chunk : mPendingChunks)
        mChunks.push_back(std::move(chunk));
    mPendingChunks.clear();
    for (auto& chunk : mChunks) {
        chunk->publishedNames = chunk->namesSize;
        chunk->publishedRecords = chunk->recordsSize;
    }
}

void VEPathIndex::compact()
{
    std::vector<std::unique_ptr<Chunk>> old;
    old.swap(mChunks);
    clear();
    std::vector<Entry> batch;
    for (const auto& chunk : old) {
        batch.clear();
        for (uint32_t i = 0; i < chunk->recordsSize; ++i) {
            const Record& r = chunk->records[i];
            if (isDead(r))
                continue;
            batch.push_back({partsOf(*chunk, r).joined(), std::string(chunk->names.get() + r.nameOffset)});
        }
        append(batch, false);
    }
    publishWritten();
}

bool VEPathIndex::remove(std::string_view path)
{
    const size_t before = mLiving;
    const PathParts parts = split(path);
    killOlder(parts, hashOf(parts));
    return mLiving != before;
}

bool VEPathIndex::contains(const QString& path) const
{
    const QByteArray bytes = VEPathBytes::encode(path);
    const PathParts parts = split(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    const_cast<VEPathIndex*>(this)->catchUpTable(); // the writer's own work, or no writer's
    uint32_t index = find(parts, hashOf(parts));
    while (index != kNone) {
        const Record& r = record(index);
        if (!isDead(r))
            return true;
        index = r.previousSamePath;
    }
    return false;
}

QStringList VEPathIndex::paths() const
{
    QStringList result;
    for (const auto& chunk : mChunks)
        for (uint32_t i = 0; i < chunk->publishedRecords; ++i) {
            const Record& r = chunk->records[i];
            if (!isDead(r))
                result.append(pathString(partsOf(*chunk, r)));
        }
    return result;
}

void VEPathIndex::clear()
{
    mChunks.clear();
    mPendingChunks.clear();
    mTable.clear();
    mTableUsed = 0;
    mIndexed = 0;
    mTotal = 0;
    mLiving = 0;
}

bool VEPathIndex::visitChunk(const Chunk& chunk, std::string_view needle, const void* context,
                             bool (*call)(const void*, const Chunk&, uint32_t))
{
    const char* base = chunk.names.get();
    const size_t size = chunk.publishedNames;
    const Record* records = chunk.records.get();
    const Record* recordsEnd = records + chunk.publishedRecords;
    size_t from = 0;
    while (from < size) {
        const void* hit = ::memmem(base + from, size - from, needle.data(), needle.size());
        if (!hit)
            return true;
        const auto offset = static_cast<uint32_t>(static_cast<const char*>(hit) - base);
        // The record whose name holds the hit: names never hold NUL and the
        // needle none, so a hit lies within one name.
        const Record* after = std::upper_bound(records, recordsEnd, offset,
                                               [](uint32_t value, const Record& r) { return value < r.nameOffset; });
        const auto local = static_cast<uint32_t>((after - records) - 1);
        if (!call(context, chunk, local))
            return false;
        // Go on after this name (one visit per entry).
        from = offset + std::strlen(base + offset) + 1;
    }
    return true;
}
