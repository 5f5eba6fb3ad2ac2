// SPDX-License-Identifier: GPL-3.0-or-later
#include "lost_table.h"

#include "position.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <linux/mman.h>
#include <sys/mman.h>

TLostTable::~TLostTable()
{
    if (Mapping != nullptr)
        munmap(Mapping, MappingBytes);
}

void TLostTable::StartSolve(std::size_t entries, int keyWords)
{
    KeyWords = keyWords;
    EntryWords = keyWords + 1;
    if (!Table) {
        // Sized for the widest key, so one table serves every later solve.
        std::size_t made = 16;
        while (made * 2 <= entries)
            made *= 2;
        TableWords = made * (MaxKeyWords + 1);
        // In a mapping of its own: pages the search never touches cost nothing,
        // and it can be given large pages later on its own.
        const std::size_t bytes = TableWords * sizeof(std::uint64_t);
        constexpr std::size_t LargePage = std::size_t{2} << 20;
        MappingBytes = bytes + LargePage;
        void* base = mmap(nullptr, MappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            throw std::bad_alloc();
        Mapping = base;
        const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(base) + LargePage - 1) & ~(LargePage - 1);
        Table = reinterpret_cast<std::uint64_t*>(start);
        // Where the system gives large pages unasked, small ones until UseLargePages.
#ifdef MADV_NOHUGEPAGE
        madvise(Table, bytes, MADV_NOHUGEPAGE);
#endif
        // Fresh pages read as zero, an empty entry for any layout; clearing
        // them would make every page at once instead of as the search needs it.
        TableLayout = EntryWords;
    }
    // Narrower keys pack more entries into the same memory.
    Buckets = std::min<std::size_t>(TableWords / (BucketSize * EntryWords), std::size_t{1} << 32);
    // A word of an entry laid out for another key width could pass for a
    // current entry's generation; such a table starts afresh.
    Generation += 2;
    if (Generation < 2 || EntryWords != TableLayout) {
        std::memset(Table, 0, TableWords * sizeof(std::uint64_t));
        Generation = 2;
        TableLayout = EntryWords;
    }
}

void TLostTable::UseLargePages()
{
    if (!Table || LargePages)
        return;
    LargePages = true;
    const std::size_t bytes = TableWords * sizeof(std::uint64_t);
#ifdef MADV_HUGEPAGE
    madvise(Table, bytes, MADV_HUGEPAGE);
#endif
    // The search has touched small pages all over the table by now, which the
    // advice alone leaves small; where the kernel can, they become large at once.
#ifdef MADV_COLLAPSE
    madvise(Table, bytes, MADV_COLLAPSE);
#endif
}

int TLostTable::KnownLost(const std::uint64_t* key, std::uint64_t hash, int budget, int variant) const
{
    const std::uint64_t* entry = Bucket(hash);
    const std::size_t keyBytes = static_cast<std::size_t>(KeyWords) * sizeof(std::uint64_t);
    for (int i = 0; i < BucketSize; ++i, entry += EntryWords) {
        const std::uint64_t meta = entry[KeyWords];
        const int stored = static_cast<int>((meta >> 16) & 0xFFFF);
        const bool mine = (meta >> 32) == Tag(variant) && stored >= budget;
        const bool proved = (meta >> 33) == (Generation >> 1) && stored == Unlimited;
        if ((mine || proved) && std::memcmp(entry, key, keyBytes) == 0)
            return stored;
    }
    return -1;
}

void TLostTable::StoreLost(const std::uint64_t* key, std::uint64_t hash, int budget, std::uint64_t work, int variant)
{
    std::uint64_t* entry = Bucket(hash);
    const std::size_t keyBytes = static_cast<std::size_t>(KeyWords) * sizeof(std::uint64_t);
    std::uint64_t* victim = entry;
    for (int i = 0; i < BucketSize; ++i, entry += EntryWords) {
        const std::uint64_t meta = entry[KeyWords];
        if ((meta >> 33) != (Generation >> 1) ||
            (((meta >> 32) == Tag(variant) || budget == Unlimited) &&
             static_cast<int>((meta >> 16) & 0xFFFF) <= budget && std::memcmp(entry, key, keyBytes) == 0)) {
            victim = entry;
            break;
        }
        if ((meta & 0xFFFF) < (victim[KeyWords] & 0xFFFF))
            victim = entry;
    }
    std::memcpy(victim, key, keyBytes);
    victim[KeyWords] = Tag(variant) << 32 | static_cast<std::uint64_t>(budget) << 16 |
                       static_cast<std::uint64_t>(64 - __builtin_clzll(work | 1));
}
