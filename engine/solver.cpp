// Depth-first search over the moves of play, with forced moves, proofs of loss,
// interchangeable discard piles and a bounded table of positions known lost.
#include "solver.h"

#include "sat_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include <sys/mman.h>

namespace {

// Each discard pile is also kept packed, its card values CardBits apiece from
// the low bits up, so that piles compare and keys form a word at a time. A
// position's canonical key: one word of foundation counts, the stock's count and
// the lengths of the piles in play in sorted order, then those piles' packed
// values one after another. At most 96 cards of 5 bits.
constexpr int PackedWords = 8;
constexpr int MaxKeyWords = 1 + PackedWords;

struct TPacked {
    std::uint64_t Word[PackedWords];
};

// A table entry: the key's words, then one word of generation (high 32 bits),
// budget and work (16 bits each).
constexpr int BucketSize = 4;
constexpr TByte NoCard = 0xFF;
constexpr int Unlimited = 0xFFFF;
// Later than any estimate of when a card is wanted (at most 97 * 16 + 24), and
// the step between placement scores that leaves room to break ties by it.
constexpr int NeededNever = 2000;
constexpr int TieScale = 2048;
// The least spread of the offsets that searches after the first add to move
// scores; the second search uses it, the third four times it, the fourth sixteen.
constexpr int PlacementJitter = 16 * TieScale;
constexpr int FoundationJitter = 2 * TieScale;

// The table lives in its own mapping: pages the search never touches cost
// nothing, and large pages spare the search most of its address-translation
// misses, as its reads land all over the table.
struct TTableMemory {
    void* Base = nullptr;
    std::size_t Bytes = 0;
    TTableMemory() = default;
    TTableMemory(const TTableMemory&) = delete;
    TTableMemory& operator=(const TTableMemory&) = delete;
    ~TTableMemory()
    {
        if (Base != nullptr)
            munmap(Base, Bytes);
    }
    std::uint64_t* Allocate(std::size_t bytes)
    {
        constexpr std::size_t LargePage = std::size_t{2} << 20;
        Bytes = bytes + LargePage;
        void* base = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            throw std::bad_alloc();
        Base = base;
        const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(base) + LargePage - 1) & ~(LargePage - 1);
#ifdef MADV_HUGEPAGE
        madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
#endif
        return reinterpret_cast<std::uint64_t*>(start);
    }
};

}  // namespace

struct TSolver::TSearch {
    TSolverOptions Options;
    TTableMemory TableMemory;
    std::uint64_t* Table = nullptr;
    std::size_t TableWords = 0;  // allocated
    std::size_t Buckets = 0;     // below 2^32
    int KeyWords = 1;            // for this solve
    int CardBits = 4;
    int EntryWords = 2;
    int TableLayout = 0;         // the EntryWords the table's entries were written with
    // Even, and two more for each solve; an entry's low bit tells the ordering that stored
    // it, since a loss within a budget holds only for its own ordering.
    std::uint32_t Generation = 0;
    std::uint64_t Tag() const { return Generation | static_cast<std::uint32_t>(Variant); }

    int N = 0;
    int Piles = 0;  // discard piles in play: 1..Piles
    int StockCount = 0;
    std::array<TByte, PileCapacity + 1> Stock{};  // Stock[1] the bottom card
    std::array<int, 5> Count{};                   // foundation counts, 1..4
    std::array<int, 5> PileCount{};
    std::array<std::array<TByte, PileCapacity + 1>, 5> Pile{};
    std::array<TPacked, 5> Packed{};  // Pile, packed
    void Pack(int d, int k, unsigned value)
    {
        const int bit = (k - 1) * CardBits;
        const std::uint64_t v = value;
        Packed[d].Word[bit >> 6] |= v << (bit & 63);
        if ((bit & 63) + CardBits > 64)
            Packed[d].Word[(bit >> 6) + 1] |= v >> (64 - (bit & 63));
    }
    void ClearPacked(int d, int k)
    {
        const int bit = (k - 1) * CardBits;
        const std::uint64_t ones = (std::uint64_t{1} << CardBits) - 1;
        Packed[d].Word[bit >> 6] &= ~(ones << (bit & 63));
        if ((bit & 63) + CardBits > 64)
            Packed[d].Word[(bit >> 6) + 1] &= ~(ones >> (64 - (bit & 63)));
    }
    std::array<int, MaxMaxNumber> StockHas{};  // cards of each value left in the stock
    std::uint32_t StockValues = 0;             // the values with StockHas > 0
    std::array<int, MaxMaxNumber> Need{};       // move ordering: how soon each value is wanted
    std::array<int, MaxMaxNumber> Available{};  // and how many stock cards to turn before it can be had
    // Stock cards turned before a card of value v shows, with s cards in the
    // stock; s + 1 when none is left.
    std::array<std::array<TByte, MaxMaxNumber>, PileCapacity + 1> StockAhead{};
    std::array<std::array<TByte, FoundationCapacity + 2>, 5> SlotValue{};  // (f * j) mod N
    // For the reach proof, made once for each max number: the positions on f of
    // the values in one byte of a value mask, and the values of slots r+1..j.
    int ReachTablesFor = 0;
    std::array<std::array<std::array<std::uint32_t, 256>, 4>, 5> SlotsByValue{};
    std::array<std::array<std::array<std::uint32_t, FoundationCapacity + 1>, FoundationCapacity + 1>, 5> ValuesBetween{};
    void MakeReachTables();
    std::array<int, MaxMaxNumber> Pending{};    // slots still empty that take value v
    std::uint32_t PendingValues = 0;            // the values with Pending > 0
    std::array<int, MaxMaxNumber> NextCount{};  // foundations whose next card is v

    std::vector<TMove> Path;
    std::uint64_t Nodes = 0;
    std::uint64_t Conflicts = 0;  // the satisfiability search's
    TSolution Counts;  // only its counters
    bool Aborted = false;
    bool Cut = false;  // some move went untried for want of budget
    // Which of two move orderings the round follows: wins that one ordering
    // buries deep the other often finds within a few deviations.
    int Variant = 0;
    // Searches side by side differ in how they break near-ties: from the second
    // on, each move's score gets a small offset drawn from the position's hash and
    // the search's own seed, so an ordering is still a function of the position.
    int Flavor = 0;
    bool Satisfiability = false;  // this search poses the position as one satisfiability problem
    bool TunedForWins = false;    // and with the SAT solver's settings for satisfiable problems
    TSatSearch Sat;
    std::uint64_t NodeHash = 0;  // of the position whose moves are being ordered
    int Jitter(const TMove& move, int scale) const;
    const std::atomic<bool>* Stop = nullptr;  // set once another search has decided
    TSolveResult Result = TSolveResult::Unknown;
    // The first search wakes the other depth-first searches when its node count
    // reaches WakeAt, the satisfiability search at SatWakeAt.
    TSolver* Owner = nullptr;
    std::uint64_t WakeAt = 0;
    std::uint64_t SatWakeAt = 0;
    std::exception_ptr Failure;  // on a helper's thread, handed to the caller
    std::chrono::steady_clock::time_point Deadline;

    // Scratch for the proof of loss, kept here so no node allocates.
    std::array<int, MaxMaxNumber> ValueNode{};
    std::array<int, PileCapacity> PileNext{}, FoundationNext{}, InDegree{}, Ready{};
    std::array<std::array<int, MaxMaxNumber>, MaxMaxNumber> Under{};

    TByte Next(int f) const { return Count[f] < N ? SlotValue[f][Count[f] + 1] : NoCard; }
    TByte Top(int source) const
    {
        if (source == StockCode)
            return StockCount > 0 ? Stock[StockCount] : NoCard;
        return PileCount[source] > 0 ? Pile[source][PileCount[source]] : NoCard;
    }

    void Load(const TGame& game, RuleType ruleType);
    bool CardsMatchSlots() const;
    TSolveResult Run(std::chrono::steady_clock::time_point deadline);
    TSolveResult RunSatisfiability(const TGame& game, RuleType ruleType, std::chrono::steady_clock::time_point deadline);

    void Advance(int f);
    void Retreat(int f);
    void Apply(const TMove& move);
    void Undo(const TMove& move);
    void Play(const TMove& move)
    {
        Apply(move);
        Path.push_back(move);
    }
    void DrawStock()
    {
        const TByte v = Stock[StockCount--];
        if (--StockHas[v] == 0)
            StockValues &= ~(1u << v);
    }
    void ReturnStock()
    {
        const TByte v = Stock[++StockCount];
        if (StockHas[v]++ == 0)
            StockValues |= 1u << v;
    }
    void EstimateNeeds();
    void TakeBack(std::size_t mark)
    {
        while (Path.size() > mark) {
            Undo(Path.back());
            Path.pop_back();
        }
    }

    bool Won() const { return Count[1] == N && Count[2] == N && Count[3] == N && Count[4] == N; }
    bool OutOfBudget();
    bool Blocked();
    bool Buried();
    bool Unreachable();
    int Distance(TByte v) const;
    int PlacementScore(TByte card, int d) const;
    int FoundationScore(const TMove& move) const;
    int FollowingScore(const TMove& move) const;
    int SoonestBuried(int d) const;
    bool SamePile(int a, int b) const;
    void MakeKey(std::uint64_t* word) const;
    std::uint64_t Hash(const std::uint64_t* word) const;
    std::uint64_t* Bucket(std::uint64_t hash) const
    {
        // The hash's high half scaled onto the buckets: no power of two needed.
        const std::size_t bucket = static_cast<std::size_t>(((hash >> 32) * Buckets) >> 32);
        return &Table[bucket * BucketSize * static_cast<std::size_t>(EntryWords)];
    }
    int KnownLost(const std::uint64_t* word, std::uint64_t hash, int budget) const;
    void StoreLost(const std::uint64_t* word, std::uint64_t hash, int budget, std::uint64_t work);
    static constexpr int MaxMoves = 4 * 5 + 4;
    using TMoves = std::array<TMove, MaxMoves>;
    int OrderedMoves(TMoves& moves);
    bool Search(int budget);
};

void TSolver::TSearch::Load(const TGame& game, RuleType ruleType)
{
    N = game.MaxNumber;
    assert(IsValidMaxNumber(N));
    Piles = PilesInPlay(ruleType);
    StockCount = game.Stock.Count;
    for (int k = 1; k <= StockCount; ++k)
        Stock[k] = game.Stock.Cards[k];
    for (int d = 1; d <= 4; ++d) {
        PileCount[d] = game.DiscardPiles[d].Count;
        for (int k = 1; k <= PileCount[d]; ++k)
            Pile[d][k] = game.DiscardPiles[d].Cards[k];
    }
    Pending.fill(0);
    NextCount.fill(0);
    for (int f = 1; f <= 4; ++f) {
        Count[f] = game.Foundations[f].Count;
        assert(Count[f] >= 1 && Count[f] <= N);
        for (int j = 1; j <= N; ++j) {
            const TByte v = static_cast<TByte>((f * j) % N);
            SlotValue[f][j] = v;
            if (j > Count[f])
                ++Pending[v];
        }
        if (Count[f] < N)
            ++NextCount[Next(f)];
    }
    if (ReachTablesFor != N)
        MakeReachTables();
    PendingValues = 0;
    for (int v = 0; v < N; ++v)
        if (Pending[v] > 0)
            PendingValues |= 1u << v;
    StockHas.fill(0);
    StockValues = 0;
    for (int k = 1; k <= StockCount; ++k) {
        ++StockHas[Stock[k]];
        StockValues |= 1u << Stock[k];
    }
    CardBits = N <= 16 ? 4 : 5;
    int cards = StockCount;
    for (int d = 1; d <= 4; ++d) {
        Packed[d] = {};
        for (int k = 1; k <= PileCount[d]; ++k)
            Pack(d, k, Pile[d][k]);
        cards += PileCount[d];
    }
    KeyWords = 1 + (cards * CardBits + 63) / 64;
    EntryWords = KeyWords + 1;
    StockAhead[0].fill(1);
    for (int k = 1; k <= StockCount; ++k) {
        for (int v = 0; v < N; ++v)
            StockAhead[k][v] = static_cast<TByte>(StockAhead[k - 1][v] + 1);
        StockAhead[k][Stock[k]] = 0;
    }
}

void TSolver::TSearch::MakeReachTables()
{
    ReachTablesFor = N;
    for (int f = 1; f <= 4; ++f) {
        std::array<std::uint32_t, 32> slotsOf{};
        for (int j = 1; j <= N; ++j)
            slotsOf[SlotValue[f][j]] |= 1u << j;
        for (int b = 0; b < 4; ++b)
            for (int byte = 0; byte < 256; ++byte) {
                std::uint32_t at = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (byte & (1 << bit))
                        at |= slotsOf[static_cast<std::size_t>(b * 8 + bit)];
                SlotsByValue[f][b][static_cast<std::size_t>(byte)] = at;
            }
        for (int r = 0; r <= N; ++r) {
            std::uint32_t values = 0;
            for (int j = r; j <= N; ++j) {
                if (j > r)
                    values |= 1u << SlotValue[f][j];
                ValuesBetween[f][r][j] = values;
            }
        }
    }
}

// Every card left must fill one empty slot of its value, and cards never leave a
// foundation, so the two multisets must agree.
bool TSolver::TSearch::CardsMatchSlots() const
{
    std::array<int, MaxMaxNumber> cards{};
    for (int k = 1; k <= StockCount; ++k)
        ++cards[Stock[k]];
    for (int d = 1; d <= Piles; ++d)
        for (int k = 1; k <= PileCount[d]; ++k)
            ++cards[Pile[d][k]];
    for (int v = 0; v < N; ++v)
        if (cards[v] != Pending[v])
            return false;
    return true;
}

void TSolver::TSearch::Advance(int f)
{
    const TByte v = Next(f);
    if (--Pending[v] == 0)
        PendingValues &= ~(1u << v);
    --NextCount[v];
    ++Count[f];
    if (Count[f] < N)
        ++NextCount[Next(f)];
}

void TSolver::TSearch::Retreat(int f)
{
    if (Count[f] < N)
        --NextCount[Next(f)];
    --Count[f];
    const TByte v = Next(f);
    if (Pending[v]++ == 0)
        PendingValues |= 1u << v;
    ++NextCount[v];
}

void TSolver::TSearch::Apply(const TMove& move)
{
    if (move.ToDiscard()) {
        const int d = move.Target;
        const TByte card = Stock[StockCount];
        Pile[d][++PileCount[d]] = card;
        Pack(d, PileCount[d], card);
        DrawStock();
        return;
    }
    if (move.FromStock()) {
        DrawStock();
    } else {
        const int d = move.Source;
        ClearPacked(d, PileCount[d]--);
    }
    Advance(move.Foundation());
}

void TSolver::TSearch::Undo(const TMove& move)
{
    if (move.ToDiscard()) {
        const int d = move.Target;
        ClearPacked(d, PileCount[d]--);
        ReturnStock();
        return;
    }
    const int f = move.Foundation();
    const TByte card = SlotValue[f][Count[f]];
    Retreat(f);
    if (move.FromStock()) {
        ReturnStock();
    } else {
        const int d = move.Source;
        Pile[d][++PileCount[d]] = card;
        Pack(d, PileCount[d], card);
    }
}

bool TSolver::TSearch::OutOfBudget()
{
    ++Nodes;
    if (Nodes == WakeAt)
        Owner->WakeHelpers(false);
    if (Nodes == SatWakeAt)
        Owner->WakeHelpers(true);
    if (Options.MaxNodes != 0 && Nodes > Options.MaxNodes)
        Aborted = true;
    else if (Nodes % 64 == 0 && ((Stop != nullptr && Stop->load(std::memory_order_relaxed)) ||
                                 (Options.Cancel != nullptr && Options.Cancel->load(std::memory_order_relaxed))))
        Aborted = true;
    else if (Options.MaxSeconds > 0 && Nodes % 1024 == 0 && std::chrono::steady_clock::now() >= Deadline)
        Aborted = true;
    return Aborted;
}

// Proof of loss. A value with one empty slot left has one card left, and that
// card has exactly one place to go. Among such pinned cards, one higher in a
// discard pile must reach its foundation before any lower in that pile (only top
// cards move, and never to another discard pile), and one whose slot comes
// earlier on a foundation before one whose slot comes later. If these "must come
// first" relations form a cycle, no order of play satisfies them all. Stock
// cards add no relation: each can still go to any pile.
bool TSolver::TSearch::Blocked()
{
    int nodes = 0;
    ValueNode.fill(-1);
    for (int d = 1; d <= Piles; ++d) {
        int above = -1;
        for (int k = PileCount[d]; k >= 1; --k) {
            const TByte v = Pile[d][k];
            if (Pending[v] != 1)
                continue;
            const int node = nodes++;
            ValueNode[v] = node;
            PileNext[node] = -1;
            FoundationNext[node] = -1;
            InDegree[node] = 0;
            if (above >= 0)
                PileNext[above] = node;
            above = node;
        }
    }
    if (nodes < 2)
        return false;
    for (int f = 1; f <= 4; ++f) {
        int earlier = -1;
        for (int j = Count[f] + 1; j <= N; ++j) {
            const TByte v = SlotValue[f][j];
            if (Pending[v] != 1 || ValueNode[v] < 0)
                continue;
            if (earlier >= 0)
                FoundationNext[earlier] = ValueNode[v];
            earlier = ValueNode[v];
        }
    }
    for (int node = 0; node < nodes; ++node) {
        if (PileNext[node] >= 0)
            ++InDegree[PileNext[node]];
        if (FoundationNext[node] >= 0)
            ++InDegree[FoundationNext[node]];
    }
    int ready = 0;
    for (int node = 0; node < nodes; ++node)
        if (InDegree[node] == 0)
            Ready[ready++] = node;
    int done = 0;
    while (ready > 0) {
        const int node = Ready[--ready];
        ++done;
        for (int next : {PileNext[node], FoundationNext[node]})
            if (next >= 0 && --InDegree[next] == 0)
                Ready[ready++] = next;
    }
    return done < nodes;
}

// Proof of loss. Say that on every foundation with an empty slot for x, an empty
// slot for y comes earlier, and no foundation has two empty slots for x. Then
// every x-card needs a y-card played before it, on its own foundation. Cards
// below an x-card in a discard pile are played after it, so if every y-card left
// lies below some x-card, the first x-card to be played can never be.
bool TSolver::TSearch::Buried()
{
    std::uint32_t seenAnywhere = 0;
    for (int d = 1; d <= Piles; ++d) {
        std::uint32_t seen = 0;
        for (int k = PileCount[d]; k >= 1; --k) {
            const TByte y = Pile[d][k];
            for (std::uint32_t rest = seen & ~(1u << y); rest != 0; rest &= rest - 1)
                ++Under[static_cast<std::size_t>(__builtin_ctz(rest))][y];
            seen |= 1u << y;
        }
        seenAnywhere |= seen;
    }
    // earlier[x]: values with an empty slot before x's on every foundation that waits for x.
    std::array<std::uint32_t, MaxMaxNumber> earlier;
    earlier.fill(~0u);
    std::uint32_t twice = 0;
    for (int f = 1; f <= 4; ++f) {
        std::uint32_t before = 0, here = 0;
        for (int j = Count[f] + 1; j <= N; ++j) {
            const TByte x = SlotValue[f][j];
            if (here & (1u << x))
                twice |= 1u << x;
            here |= 1u << x;
            earlier[x] &= before;
            before |= 1u << x;
        }
    }
    bool buried = false;
    for (std::uint32_t xs = seenAnywhere & ~twice; xs != 0 && !buried; xs &= xs - 1) {
        const int x = __builtin_ctz(xs);
        for (std::uint32_t ys = earlier[x]; ys != 0; ys &= ys - 1) {
            const int y = __builtin_ctz(ys);
            if (Under[x][y] == Pending[y] && Pending[y] > 0) {
                buried = true;
                break;
            }
        }
    }
    for (std::uint32_t xs = seenAnywhere; xs != 0; xs &= xs - 1)
        Under[static_cast<std::size_t>(__builtin_ctz(xs))].fill(0);
    return buried;
}

// Proof of loss by a relaxation that every real line of play stays inside: let
// every stock card be playable at any time, and let a card of value v fill a
// slot for v whenever its foundation has reached that slot, counting cards of
// one value as often as needed. A slot is reached once the slot before it is
// filled by some uncovered card of its value; a pile card comes off once some
// slot for its value is filled, and uncovers the card below it. Each real move
// is also a step of this relaxation (by induction over the moves), so a slot it
// never fills or a pile card it never frees is never filled or freed in play.
bool TSolver::TSearch::Unreachable()
{
    std::uint32_t uncovered = StockValues;
    std::array<int, 5> depth{};
    for (int d = 1; d <= Piles; ++d) {
        depth[d] = PileCount[d];
        if (depth[d] > 0)
            uncovered |= 1u << Pile[d][depth[d]];
    }
    // Every value still wanted at hand: every foundation completes at once, so
    // every slot's value is filled and every pile card comes off.
    if ((uncovered & PendingValues) == PendingValues)
        return false;
    std::array<int, 5> reached = Count;
    std::uint32_t filled = 0;
    const std::uint32_t end = 1u << (N + 1);
    for (std::uint32_t seenUncovered = 0, seenFilled = 0;;) {
        seenUncovered = uncovered;
        for (int f = 1; f <= 4; ++f) {
            // Slots of f whose value is at hand, as a mask of positions: f
            // advances up to the first slot after reached[f] not among them.
            const auto& byValue = SlotsByValue[f];
            const std::uint32_t at = byValue[0][uncovered & 0xFF] | byValue[1][(uncovered >> 8) & 0xFF] |
                                     byValue[2][(uncovered >> 16) & 0xFF] | byValue[3][uncovered >> 24];
            const int r = reached[f];
            const int stop = __builtin_ctz((~at & ~((2u << r) - 1)) | end) - 1;
            if (stop > r) {
                filled |= ValuesBetween[f][r][stop];
                reached[f] = stop;
            }
        }
        if (filled == seenFilled)
            break;
        seenFilled = filled;
        for (int d = 1; d <= Piles; ++d)
            while (depth[d] > 0 && (filled & (1u << Pile[d][depth[d]]))) {
                if (--depth[d] > 0)
                    uncovered |= 1u << Pile[d][depth[d]];
            }
        if (uncovered == seenUncovered)
            break;
    }
    for (int f = 1; f <= 4; ++f)
        if (reached[f] < N)
            return true;
    for (int d = 1; d <= Piles; ++d)
        if (depth[d] > 0)
            return true;
    return false;
}

// Move ordering only: how soon each value is wanted, in stock cards to be turned
// before some foundation is ready for it (every card it takes first must be on a
// pile top or turned up from the stock), then in cards that foundation still
// needs. Cards buried in piles count as coming after the stock.
void TSolver::TSearch::EstimateNeeds()
{
    std::array<int, MaxMaxNumber>& ready = Available;
    for (int v = 0; v < N; ++v)
        ready[v] = StockAhead[StockCount][v];
    for (int d = 1; d <= Piles; ++d)
        if (PileCount[d] > 0)
            ready[Pile[d][PileCount[d]]] = 0;
    Need.fill(NeededNever);
    for (int f = 1; f <= 4; ++f) {
        int wait = 0;
        for (int j = Count[f] + 1; j <= N; ++j) {
            const TByte v = SlotValue[f][j];
            Need[v] = std::min(Need[v], wait * 16 + (j - Count[f] - 1));
            wait = std::max(wait, ready[v]);
        }
    }
}

int TSolver::TSearch::Distance(TByte v) const
{
    return Need[v];
}

// Move ordering only: a card laid on one needed later comes off first and blocks
// nothing; an empty pile keeps every choice open; burying a card needed soon is
// worst, least so when that card is needed late. The second ordering counts a
// card wanted as soon as the one below it as fitting too.
int TSolver::TSearch::PlacementScore(TByte card, int d) const
{
    if (PileCount[d] == 0)
        return 0;
    const int below = Distance(Pile[d][PileCount[d]]);
    const int mine = Distance(card);
    if (below > mine || (Variant == 1 && below == mine))
        return 2 * NeededNever - (below - mine);
    return -2 * NeededNever + below;
}

// Move ordering only: a foundation move is the better the sooner that
// foundation can fill its next few slots, and then the sooner the card it
// uncovers is wanted. The second ordering looks at the following card alone.
int TSolver::TSearch::FoundationScore(const TMove& move) const
{
    if (Variant == 1)
        return FollowingScore(move);
    const int f = move.Foundation();
    const int height = move.FromStock() ? StockCount : PileCount[move.Source];
    TByte under = NoCard;
    if (height > 1)
        under = move.FromStock() ? Stock[height - 1] : Pile[move.Source][height - 1];
    int wait = 0, total = 0;
    for (int j = Count[f] + 2; j <= std::min(N, Count[f] + 4); ++j) {
        const TByte v = SlotValue[f][j];
        wait = std::max(wait, v == under ? 0 : Available[v]);
        total += wait;
    }
    return -total * TieScale - (under == NoCard ? 0 : Need[under]);
}

// The sooner foundation f's following card can be had, on top of a pile or
// near the top of the stock, the better.
int TSolver::TSearch::FollowingScore(const TMove& move) const
{
    const int f = move.Foundation();
    if (Count[f] + 1 >= N)
        return 100;
    const TByte want = SlotValue[f][Count[f] + 2];
    int best = -100;
    for (int d = 1; d <= Piles; ++d) {
        const int top = PileCount[d] - (d == move.Source ? 1 : 0);
        for (int k = top; k >= 1; --k)
            if (Pile[d][k] == want) {
                best = std::max(best, 50 - (top - k));
                break;
            }
    }
    const int stockTop = StockCount - (move.FromStock() ? 1 : 0);
    for (int k = stockTop; k >= 1; --k)
        if (Stock[k] == want) {
            best = std::max(best, 50 - (stockTop - k));
            break;
        }
    return best;
}

// How soon some card under pile d's top may be needed, at best.
int TSolver::TSearch::SoonestBuried(int d) const
{
    int soonest = NeededNever;
    for (int k = 1; k < PileCount[d]; ++k)
        soonest = std::min(soonest, Distance(Pile[d][k]));
    return soonest;
}

bool TSolver::TSearch::SamePile(int a, int b) const
{
    if (PileCount[a] != PileCount[b])
        return false;
    for (int w = 0, words = (PileCount[a] * CardBits + 63) / 64; w < words; ++w)
        if (Packed[a].Word[w] != Packed[b].Word[w])
            return false;
    return true;
}

void TSolver::TSearch::MakeKey(std::uint64_t* word) const
{
    const auto before = [this](int a, int b) {
        if (PileCount[a] != PileCount[b])
            return PileCount[a] < PileCount[b];
        for (int w = 0, words = (PileCount[a] * CardBits + 63) / 64; w < words; ++w)
            if (Packed[a].Word[w] != Packed[b].Word[w])
                return Packed[a].Word[w] < Packed[b].Word[w];
        return false;
    };
    std::array<int, 4> order{1, 2, 3, 4};
    for (int i = 1; i < Piles; ++i)
        for (int k = i; k > 0 && before(order[k], order[k - 1]); --k)
            std::swap(order[k], order[k - 1]);
    std::uint64_t head = static_cast<std::uint64_t>(Count[1]) | static_cast<std::uint64_t>(Count[2]) << 5 |
                         static_cast<std::uint64_t>(Count[3]) << 10 | static_cast<std::uint64_t>(Count[4]) << 15 |
                         static_cast<std::uint64_t>(StockCount) << 20;
    std::fill(word + 1, word + KeyWords, 0);
    int at = 0;  // bits written after the first word
    for (int i = 0; i < Piles; ++i) {
        const int d = order[static_cast<std::size_t>(i)];
        head |= static_cast<std::uint64_t>(PileCount[d]) << (27 + 7 * i);
        // Bits above a pile's top are clear, so whole words can be laid in.
        for (int w = 0, bits = PileCount[d] * CardBits; bits > 0; ++w, bits -= 64) {
            const std::uint64_t v = Packed[d].Word[w];
            const int shift = at & 63;
            word[1 + (at >> 6)] |= v << shift;
            if (shift != 0 && shift + std::min(bits, 64) > 64)
                word[2 + (at >> 6)] |= v >> (64 - shift);
            at += std::min(bits, 64);
        }
    }
    word[0] = head;
}

std::uint64_t TSolver::TSearch::Hash(const std::uint64_t* word) const
{
    std::uint64_t h = 0x243F6A8885A308D3ULL;
    for (int i = 0; i < KeyWords; ++i) {
        h ^= word[i];
        h *= 0x9E3779B97F4A7C15ULL;
        h ^= h >> 31;
    }
    return h;
}

// The budget within which the position is known lost, or -1.
int TSolver::TSearch::KnownLost(const std::uint64_t* word, std::uint64_t hash, int budget) const
{
    const std::uint64_t* entry = Bucket(hash);
    const std::size_t keyBytes = static_cast<std::size_t>(KeyWords) * sizeof(std::uint64_t);
    for (int i = 0; i < BucketSize; ++i, entry += EntryWords) {
        const std::uint64_t meta = entry[KeyWords];
        const int stored = static_cast<int>((meta >> 16) & 0xFFFF);
        const bool mine = (meta >> 32) == Tag() && stored >= budget;
        const bool proved = (meta >> 33) == (Generation >> 1) && stored == Unlimited;
        if ((mine || proved) && std::memcmp(entry, word, keyBytes) == 0)
            return stored;
    }
    return -1;
}

// Keeps the losses that were dearest to prove when a bucket is full.
void TSolver::TSearch::StoreLost(const std::uint64_t* word, std::uint64_t hash, int budget, std::uint64_t work)
{
    std::uint64_t* entry = Bucket(hash);
    const std::size_t keyBytes = static_cast<std::size_t>(KeyWords) * sizeof(std::uint64_t);
    std::uint64_t* victim = entry;
    for (int i = 0; i < BucketSize; ++i, entry += EntryWords) {
        const std::uint64_t meta = entry[KeyWords];
        if ((meta >> 33) != (Generation >> 1) ||
            (((meta >> 32) == Tag() || budget == Unlimited) && static_cast<int>((meta >> 16) & 0xFFFF) <= budget &&
             std::memcmp(entry, word, keyBytes) == 0)) {
            victim = entry;
            break;
        }
        if ((meta & 0xFFFF) < (victim[KeyWords] & 0xFFFF))
            victim = entry;
    }
    std::memcpy(victim, word, keyBytes);
    victim[KeyWords] = Tag() << 32 | static_cast<std::uint64_t>(budget) << 16 |
                       static_cast<std::uint64_t>(64 - __builtin_clzll(work | 1));
}

// Placement scores step by TieScale for each unit of Need (16 a stock card to
// wait), foundation scores by TieScale a stock card: small offsets reorder only
// moves whose scores lie a card or two apart, large ones moves some way apart.
// No spread that was tried suited every deal, hence one per search.
int TSolver::TSearch::Jitter(const TMove& move, int scale) const
{
    if (Flavor == 0)
        return 0;
    scale <<= 2 * ((Flavor - 1) % 3);
    std::uint64_t h = (NodeHash ^ (static_cast<std::uint64_t>(Flavor) << 40)) +
                      (static_cast<std::uint64_t>(move.Source) << 8 | move.Target) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return static_cast<int>(h % static_cast<std::uint64_t>(scale));
}

// Moves in order of preference: foundation moves by FoundationScore, then the
// stock card's places by PlacementScore, best first.
int TSolver::TSearch::OrderedMoves(TMoves& moves)
{
    int count = 0;
    for (int s = 1; s <= StockCode; ++s) {
        if (s > Piles && s != StockCode)
            continue;
        const TByte v = Top(s);
        if (v == NoCard || NextCount[v] == 0)
            continue;
        for (int f = 1; f <= 4; ++f)
            if (Next(f) == v)
                moves[count++] = {static_cast<TByte>(s), FoundationCode(f)};
    }
    if (count > 1 || StockCount > 0)
        EstimateNeeds();
    if (count > 1) {
        std::array<int, 4 * 5> score{};
        for (int i = 0; i < count; ++i)
            score[i] = FoundationScore(moves[i]) + Jitter(moves[i], FoundationJitter);
        for (int i = 1; i < count; ++i)
            for (int k = i; k > 0 && score[k] > score[k - 1]; --k) {
                std::swap(score[k], score[k - 1]);
                std::swap(moves[k], moves[k - 1]);
            }
    }
    if (StockCount > 0) {
        const int first = count;
        std::array<int, 4> score{};
        const TByte card = Stock[StockCount];
        for (int d = 1; d <= Piles; ++d) {
            bool twin = false;
            for (int e = 1; e < d && Options.UseSymmetry && !twin; ++e)
                twin = SamePile(d, e);
            if (twin) {
                ++Counts.SymmetrySkips;
                continue;
            }
            moves[count] = {StockCode, static_cast<TByte>(d)};
            score[count - first] = PlacementScore(card, d) * TieScale + Jitter(moves[count], PlacementJitter);
            ++count;
        }
        // Ties go to the pile whose buried cards are needed latest; only ties
        // pay for looking under the tops.
        for (int i = first; i < count; ++i)
            for (int k = first; k < count; ++k)
                if (k != i && (score[k - first] & ~(TieScale - 1)) == (score[i - first] & ~(TieScale - 1))) {
                    score[i - first] += SoonestBuried(moves[i].Target);
                    break;
                }
        // Insertion sort of at most four, best score first.
        for (int i = first + 1; i < count; ++i)
            for (int k = i; k > first && score[k - first] > score[k - first - 1]; --k) {
                std::swap(score[k - first], score[k - first - 1]);
                std::swap(moves[k], moves[k - 1]);
            }
    }
    return count;
}

// Forced moves. Let card c of value v lie on top of the stock or of a discard
// pile, and let every empty slot that takes v be the next slot of its foundation.
// In any win c ends in one of those slots, s; nothing reaches s's foundation
// before c does, and c stays on top of its own cards until it leaves (cards laid
// on it in the meantime lie above, not below). So playing c to s at once and
// then the same moves, less c's own, is also a win: from here on only c's moves
// to those foundations need trying, and with one such foundation the move is
// played without branching.
bool TSolver::TSearch::Search(int budget)
{
    if (OutOfBudget())
        return false;
    // A loss proved with every move tried holds for any budget.
    const bool outerCut = Cut;
    Cut = false;
    const std::size_t mark = Path.size();
    const std::uint64_t startNodes = Nodes;
    int restrictedSource = 0;
    if (Options.UseForcedMoves) {
        for (bool moved = true; moved;) {
            moved = false;
            restrictedSource = 0;
            for (int s = 1; s <= StockCode && !moved; ++s) {
                if (s > Piles && s != StockCode)
                    continue;
                const TByte v = Top(s);
                if (v == NoCard || NextCount[v] == 0 || Pending[v] != NextCount[v])
                    continue;
                if (NextCount[v] > 1) {
                    restrictedSource = s;
                    continue;
                }
                for (int f = 1; f <= 4; ++f)
                    if (Next(f) == v) {
                        Play({static_cast<TByte>(s), FoundationCode(f)});
                        ++Counts.ForcedMoves;
                        moved = true;
                        break;
                    }
            }
        }
    }
    if (Won())
        return true;
    // Right after a stock card went onto a discard pile, with no forced move since,
    // every foundation move from a pile was already open before that placement:
    // the card under the new one stays covered, the one placed could have gone
    // from the stock itself, and nothing else changed. Playing it first reaches the
    // same position, and the parent tries that order, so here only the stock's new
    // top card moves. Any win from the parent can be rearranged that way: foundation
    // moves from piles go before the run of placements that follows them, and a card
    // played off the pile it was just laid on is played from the stock instead.
    // Which moves go untried then follows from the position alone, so what the search
    // proves here is a fact of the position too, which the table keeps apart from
    // the full answer. Without a pile move to leave out, the answer is the full one.
    bool stockOnly = false;
    if (Options.UseMoveOrder && mark > 0 && Path.size() == mark && Path[mark - 1].ToDiscard())
        for (int d = 1; d <= Piles && !stockOnly; ++d)
            stockOnly = PileCount[d] > 0 && NextCount[Pile[d][PileCount[d]]] > 0;
    const auto lost = [&] {
        TakeBack(mark);
        Cut = Cut || outerCut;
        return false;
    };
    // The key first, so the table's bucket is on its way while the proofs run.
    std::uint64_t key[MaxKeyWords];
    std::uint64_t hash = 0;
    if (Options.UseTable) {
        MakeKey(key);
        if (stockOnly)
            key[0] |= std::uint64_t{1} << 63;  // the first word's counts never reach its last bit
        hash = Hash(key);
        NodeHash = hash;
        const char* bucket = reinterpret_cast<const char*>(Bucket(hash));
        for (int line = 0; line < BucketSize * EntryWords * 8; line += 64)
            __builtin_prefetch(bucket + line);
    }
    const bool blocked = Options.UseOrderProof && Blocked();
    const bool buried = !blocked && Options.UseBuriedProof && Buried();
    if (blocked || buried) {
        ++(blocked ? Counts.OrderProofs : Counts.BuriedProofs);
        return lost();
    }
    if (Options.UseReachProof && Unreachable()) {
        ++Counts.ReachProofs;
        return lost();
    }
    if (Options.UseTable) {
        const int known = KnownLost(key, hash, budget);
        if (known >= 0) {
            ++Counts.TableHits;
            Cut = known != Unlimited;
            return lost();
        }
    }

    TMoves moves{};
    int count = 0;
    if (restrictedSource != 0) {
        const TByte v = Top(restrictedSource);
        for (int f = 1; f <= 4; ++f)
            if (Next(f) == v)
                moves[count++] = {static_cast<TByte>(restrictedSource), FoundationCode(f)};
    } else {
        if (stockOnly)
            ++Counts.OrderSkips;
        count = OrderedMoves(moves);
    }

    for (int i = 0; i < count; ++i) {
        // The i-th choice in order of preference costs i deviations.
        if (budget != Unlimited && i > budget) {
            Cut = true;
            break;
        }
        // Left out, yet still counted, so that the deviations keep their price.
        if (stockOnly && !moves[i].FromStock() && !moves[i].ToDiscard())
            continue;
        Play(moves[i]);
        if (Search(budget == Unlimited ? Unlimited : budget - i))
            return true;
        Undo(Path.back());
        Path.pop_back();
        if (Aborted)
            break;
    }
    if (!Aborted && Options.UseTable)
        StoreLost(key, hash, Cut ? budget : Unlimited, Nodes - startNodes);
    return lost();
}

TSolveResult TSolver::TSearch::Run(std::chrono::steady_clock::time_point deadline)
{
    Path.clear();
    // A stock card moves at most twice, so the path never grows past this.
    Path.reserve(2 * PileCapacity + 8);
    Nodes = 0;
    Counts = {};
    Aborted = false;
    if (Options.MaxSeconds > 0)
        Deadline = deadline;
    // Cards on a pile out of play can never move again.
    if (Piles == 3 && PileCount[4] > 0)
        return TSolveResult::Lost;
    if (!CardsMatchSlots())
        return TSolveResult::Lost;
    if (Options.UseTable) {
        // Sized for the widest key, so one table serves every later solve.
        const std::size_t entryWords = MaxKeyWords + 1;
        if (!Table) {
            std::size_t entries = 16;
            while (entries * 2 <= Options.TableEntries)
                entries *= 2;
            TableWords = entries * entryWords;
            Table = TableMemory.Allocate(TableWords * sizeof(std::uint64_t));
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
    // Deviations from the preferred move, few first: most wins need few, and the
    // last round, without limit, is the exact search.
    for (int budget : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, Unlimited}) {
        if (budget != Unlimited && !Options.UseTable)
            continue;
        // Each limited round once per ordering; the exact round needs only one.
        bool settled = false;
        for (int variant = 0; variant < (budget == Unlimited ? 1 : 2) && !settled; ++variant) {
            Variant = variant;
            Cut = false;
            if (Search(budget))
                return TSolveResult::Won;
            settled = Aborted || !Cut;
        }
        Variant = 0;
        if (settled)
            break;
    }
    return Aborted ? TSolveResult::Unknown : TSolveResult::Lost;
}

// Conflicts of the satisfiability search allowed for each position of the node
// limit: about as long on the clock as the depth-first searches take for theirs.
constexpr std::uint64_t NodesPerConflict = 10;

TSolveResult TSolver::TSearch::RunSatisfiability(const TGame& game, RuleType ruleType,
                                                 std::chrono::steady_clock::time_point deadline)
{
    Nodes = 0;
    Counts = {};
    TSatLimits limits;
    if (Options.MaxNodes != 0)
        limits.MaxConflicts = static_cast<std::int64_t>(std::max<std::uint64_t>(1, Options.MaxNodes / NodesPerConflict));
    limits.UseDeadline = Options.MaxSeconds > 0;
    limits.Deadline = deadline;
    limits.Stop = Stop;
    limits.Cancel = Options.Cancel;
    limits.MemoryLimit = Options.MemoryLimit;
    limits.TunedForWins = TunedForWins;
    const TSolveResult result = Sat.Solve(game, ruleType, limits, Path);
    Conflicts = Sat.Conflicts();
    return result;
}

// Threads made once per solver and kept: making and joining a thread costs
// about as much as solving an easy deal. They sleep between rounds.
struct TSolver::TPool {
    std::atomic<bool> Decided{false};
    std::mutex Lock;
    std::condition_variable Wake, Idle;
    // One more each time the depth-first helpers, or the satisfiability ones, are woken.
    std::uint64_t Round = 0;
    std::uint64_t SatRound = 0;
    int Busy = 0;
    bool Quit = false;
    const TGame* Game = nullptr;
    RuleType Rule = RuleType::Standard;
    std::chrono::steady_clock::time_point Deadline;
    std::vector<std::thread> Threads;
};

namespace {

// The first search wakes the others after this many positions: most reverse-play
// deals are decided sooner, before the others could have started; any other deal
// gains from them from its start.
constexpr std::uint64_t HelpAfter = 64;
// Posing a deal as a satisfiability problem takes tens of milliseconds; deals
// that the depth-first searches decide sooner never pay for it.
constexpr std::uint64_t SatHelpAfter = 65536;

}  // namespace

TSolver::TSolver(const TSolverOptions& options) : Settings(options)
{
    const int threads = std::clamp(options.Threads, 1, MaxThreads);
    // From four threads on, two satisfiability searches, one under each of the
    // SAT solver's settings, whose slow deals differ; with two or three, the one
    // settings that do better alone.
    const int satisfiability = !options.UseSatisfiability || threads < 2 ? 0 : threads >= 4 ? 2 : 1;
    const int depthFirst = threads - satisfiability;
    if (threads > 1)
        Pool = std::make_unique<TPool>();
    for (int t = 0; t < threads; ++t) {
        Searches.push_back(std::make_unique<TSearch>());
        TSearch& search = *Searches.back();
        search.Options = options;
        search.Options.TableEntries = std::max<std::size_t>(16, options.TableEntries / static_cast<std::size_t>(depthFirst));
        search.Flavor = t;
        search.Satisfiability = t >= depthFirst;
        search.TunedForWins = search.Satisfiability && t == threads - 1;
        if (Pool)
            search.Stop = &Pool->Decided;
    }
    if (!Pool)
        return;
    try {
        for (int t = 1; t < threads; ++t)
            StartHelper(*Searches[static_cast<std::size_t>(t)]);
    } catch (...) {
        StopHelpers();
        throw;
    }
}

// A helper sleeps until it is woken for a solve or told to quit.
void TSolver::StartHelper(TSearch& search)
{
    Pool->Threads.emplace_back([&pool = *Pool, &search] {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(pool.Lock);
                const std::uint64_t& round = search.Satisfiability ? pool.SatRound : pool.Round;
                pool.Wake.wait(guard, [&] { return pool.Quit || round != seen; });
                if (pool.Quit)
                    return;
                seen = round;
            }
            try {
                if (search.Satisfiability) {
                    search.Result = search.RunSatisfiability(*pool.Game, pool.Rule, pool.Deadline);
                } else {
                    search.Load(*pool.Game, pool.Rule);
                    search.Result = search.Run(pool.Deadline);
                }
            } catch (...) {
                search.Failure = std::current_exception();
            }
            if (search.Result != TSolveResult::Unknown || search.Failure)
                pool.Decided.store(true, std::memory_order_relaxed);
            {
                std::lock_guard<std::mutex> guard(pool.Lock);
                if (--pool.Busy == 0)
                    pool.Idle.notify_one();
            }
            // Once the caller has its answer: it reads nothing of this.
            search.Sat.Release();
        }
    });
}

void TSolver::StopHelpers()
{
    {
        std::lock_guard<std::mutex> guard(Pool->Lock);
        Pool->Quit = true;
    }
    Pool->Wake.notify_all();
    for (std::thread& thread : Pool->Threads)
        thread.join();
}

TSolver::~TSolver()
{
    if (Pool)
        StopHelpers();
}

void TSolver::WakeHelpers(bool satisfiability)
{
    const auto helpers = std::count_if(Searches.begin() + 1, Searches.end(),
                                       [&](const auto& search) { return search->Satisfiability == satisfiability; });
    if (helpers == 0 || Pool->Decided.load(std::memory_order_relaxed))
        return;
    {
        std::lock_guard<std::mutex> guard(Pool->Lock);
        Pool->Busy += static_cast<int>(helpers);
        ++(satisfiability ? Pool->SatRound : Pool->Round);
    }
    Pool->Wake.notify_all();
}

TSolution TSolver::Solve(const TGame& game, RuleType ruleType)
{
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::max(0.0, Settings.MaxSeconds)));
    TSearch& first = *Searches[0];
    first.Load(game, ruleType);
    if (Pool) {
        for (std::size_t t = 1; t < Searches.size(); ++t) {
            Searches[t]->Result = TSolveResult::Unknown;
            Searches[t]->Nodes = 0;
            Searches[t]->Conflicts = 0;
        }
        Pool->Decided.store(false);
        Pool->Game = &game;
        Pool->Rule = ruleType;
        Pool->Deadline = deadline;
        first.Owner = this;
        first.WakeAt = HelpAfter;
        first.SatWakeAt = SatHelpAfter;
    }
    try {
        first.Result = first.Run(deadline);
    } catch (...) {
        first.Failure = std::current_exception();
    }
    if (Pool) {
        first.WakeAt = 0;
        first.SatWakeAt = 0;
        if (first.Result != TSolveResult::Unknown || first.Failure)
            Pool->Decided.store(true, std::memory_order_relaxed);
        // The helpers read the caller's game: none may outlive this call.
        std::unique_lock<std::mutex> guard(Pool->Lock);
        Pool->Idle.wait(guard, [&] { return Pool->Busy == 0; });
    }
    for (auto& search : Searches)
        if (search->Failure)
            std::rethrow_exception(std::exchange(search->Failure, nullptr));
    // The searches are exact, so all that decided agree; the first in order reports.
    std::size_t chosen = 0;
    for (std::size_t t = Searches.size(); t-- > 0;)
        if (Searches[t]->Result != TSolveResult::Unknown)
            chosen = t;
    const TSearch& search = *Searches[chosen];
    TSolution solution;
    solution.Result = search.Result;
    solution.ForcedMoves = search.Counts.ForcedMoves;
    solution.OrderProofs = search.Counts.OrderProofs;
    solution.BuriedProofs = search.Counts.BuriedProofs;
    solution.ReachProofs = search.Counts.ReachProofs;
    solution.TableHits = search.Counts.TableHits;
    solution.SymmetrySkips = search.Counts.SymmetrySkips;
    solution.OrderSkips = search.Counts.OrderSkips;
    for (const auto& each : Searches) {
        solution.Nodes += each->Nodes;
        solution.Conflicts += each->Conflicts;
    }
    if (solution.Result == TSolveResult::Won)
        solution.Moves = search.Path;
    return solution;
}

TSolution Solve(const TGame& game, RuleType ruleType, const TSolverOptions& options)
{
    TSolver solver(options);
    return solver.Solve(game, ruleType);
}
