// SPDX-License-Identifier: GPL-3.0-or-later
// A bounded table of positions known lost, each within the budget of
// deviations it was searched under, shared by the solves of one search.
#pragma once

#include <cstddef>
#include <cstdint>

// The budget of a search that tried every move.
constexpr int Unlimited = 0xFFFF;

class TLostTable {
public:
    TLostTable() = default;
    TLostTable(const TLostTable&) = delete;
    TLostTable& operator=(const TLostTable&) = delete;
    ~TLostTable();

    // Readies the table for a solve whose keys are keyWords long: made on first
    // use with room for about `entries` of the widest key, and reused after.
    void StartSolve(std::size_t entries, int keyWords);
    // Once a search runs long: its reads land all over the table, and large
    // pages spare it most of its address-translation misses. Not before, as the
    // kernel clears a large page whole when it is first touched, milliseconds
    // that a deal decided in a few dozen positions would pay many times over.
    void UseLargePages();

    // Where the entries the key's hash may be in lie, to prefetch them. The
    // caller prefetches: GCC drops a call whose only effect is a prefetch.
    const char* BucketStart(std::uint64_t hash) const { return reinterpret_cast<const char*>(Bucket(hash)); }
    int BucketBytes() const { return BucketSize * EntryWords * 8; }
    // The budget within which the position is known lost under move ordering
    // `variant`, or -1. A loss within a budget holds only for its own ordering;
    // one with every move tried holds for both.
    int KnownLost(const std::uint64_t* key, std::uint64_t hash, int budget, int variant) const;
    // Keeps the losses that were dearest to prove when a bucket is full.
    void StoreLost(const std::uint64_t* key, std::uint64_t hash, int budget, std::uint64_t work, int variant);

private:
    // An entry: the key's words, then one word of generation (high 32 bits),
    // budget and work (16 bits each).
    static constexpr int BucketSize = 4;

    std::uint64_t* Bucket(std::uint64_t hash) const
    {
        // The hash's high half scaled onto the buckets: no power of two needed.
        const std::size_t bucket = static_cast<std::size_t>(((hash >> 32) * Buckets) >> 32);
        return &Table[bucket * BucketSize * static_cast<std::size_t>(EntryWords)];
    }
    // Even, and two more for each solve; an entry's low bit tells the ordering that stored it.
    std::uint64_t Tag(int variant) const { return Generation | static_cast<std::uint32_t>(variant); }

    void* Mapping = nullptr;
    std::size_t MappingBytes = 0;
    std::uint64_t* Table = nullptr;
    std::size_t TableWords = 0;  // allocated
    std::size_t Buckets = 0;     // below 2^32
    int KeyWords = 1;
    int EntryWords = 2;
    int TableLayout = 0;  // the EntryWords the table's entries were written with
    std::uint32_t Generation = 0;
    bool LargePages = false;
};
