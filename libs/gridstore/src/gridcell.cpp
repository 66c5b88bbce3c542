#include "GridStore.h"
#include "gridstore_rows.h"

#include <QHash>
#include <QMutex>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

uint hashOf(const QBrush &brush)
{
    return uint(brush.color().rgba()) * 31u + uint(brush.style());
}

uint hashOf(const GridLook &look)
{
    const QFont &font = look.font;
    uint h = hashOf(look.background);
    h = h * 131u + hashOf(look.foreground);
    h = h * 131u + qHash(font.family());
    h = h * 131u + qHash(font.pointSizeF()) + uint(font.pixelSize()) + uint(font.weight()) * 7u
        + (font.italic() ? 1u : 0u) + (font.underline() ? 2u : 0u) + (font.strikeOut() ? 4u : 0u);
    h = h * 131u + qHash(look.numberFormat);
    return h * 131u + uint(look.alignment);
}

// A kept look and its number.
struct KeptLook : GridLook
{
    KeptLook(const GridLook &look, quint32 number) : GridLook(look), number(number) {}
    quint32 number;
};

// The kept looks by number, in chunks that never move once made, so that a cell's look is found without a lock:
// a cell's number reaches another thread only along with the cell, after its look was put here.
constexpr int ChunkBits = 12;
constexpr quint32 ChunkLooks = quint32(1) << ChunkBits;
constexpr int Chunks = 1 << 16;
std::atomic<const KeptLook **> lookChunks[Chunks];

// The kept looks by their hash. Never deleted: cells may be deleted during static destruction at exit.
struct LookStore
{
    QMutex mutex;
    QHash<uint, QVector<const KeptLook *>> looks;
    quint32 count = 0;
    const KeptLook *plain;

    // Keeps `look` under its hash, with the next number; the mutex is held.
    const KeptLook *add(const GridLook &look, uint hash)
    {
        if (count == ChunkLooks * quint32(Chunks))
            qFatal("GridLook: too many looks");
        const quint32 number = count;
        const KeptLook **chunk = lookChunks[number >> ChunkBits].load(std::memory_order_relaxed);
        if (!chunk) {
            chunk = new const KeptLook *[ChunkLooks];
            lookChunks[number >> ChunkBits].store(chunk, std::memory_order_release);
        }
        const KeptLook *kept = new KeptLook(look, number);
        chunk[number & (ChunkLooks - 1)] = kept;
        looks[hash].append(kept);
        ++count;
        return kept;
    }

    // The plain look is number 0, the number of a new cell.
    LookStore() : plain(add(GridLook(), hashOf(GridLook()))) {}
};

LookStore &lookStore()
{
    static LookStore *store = new LookStore;
    return *store;
}

} // namespace

bool GridLook::operator==(const GridLook &other) const
{
    return alignment == other.alignment && background == other.background && foreground == other.foreground
        && numberFormat == other.numberFormat
        && font == other.font && font.resolve() == other.font.resolve();
}

const GridLook *GridLook::keep(const GridLook &look)
{
    // Cells written in a row mostly ask for the look asked for before.
    thread_local const GridLook *last = nullptr;
    if (last && *last == look)
        return last;
    const uint hash = hashOf(look);
    LookStore &store = lookStore();
    const QMutexLocker locker(&store.mutex);
    const auto found = store.looks.constFind(hash);
    if (found != store.looks.constEnd()) {
        for (const KeptLook *kept : *found) {
            if (*kept == look)
                return last = kept;
        }
    }
    return last = store.add(look, hash);
}

const GridLook *GridLook::plain()
{
    return lookStore().plain;
}

const GridLook *GridLook::kept(quint32 number)
{
    return lookChunks[number >> ChunkBits].load(std::memory_order_acquire)[number & (ChunkLooks - 1)];
}

// A table of a million cells holds a million of these: the value, a look's number and four bytes of flags.
static_assert(sizeof(void *) != 8 || sizeof(GridCell) == 24, "a cell stays 24 bytes");

// Number 0 is the plain look; the store is made here, before any cell names a look.
GridCell::GridCell() : lookNumber(0)
{
    lookStore();
}

GridCell::GridCell(bool checkable)
    : GridCell()
{
    this->checkable = checkable;
}

void GridCell::setLook(const GridLook *kept)
{
    lookNumber = static_cast<const KeptLook *>(kept)->number;
}

void GridCell::setBackground(const QBrush &brush)
{
    if (look()->background == brush)
        return;
    GridLook changed = *look();
    changed.background = brush;
    setLook(GridLook::keep(changed));
}

void GridCell::setForeground(const QBrush &brush)
{
    if (look()->foreground == brush)
        return;
    GridLook changed = *look();
    changed.foreground = brush;
    setLook(GridLook::keep(changed));
}

void GridCell::setFont(const QFont &font)
{
    const GridLook *own = look();
    if (own->font.isCopyOf(font) && own->font.resolve() == font.resolve())
        return;
    GridLook changed = *own;
    changed.font = font;
    setLook(GridLook::keep(changed));
}

void GridCell::setNumberFormat(const QString &code)
{
    if (look()->numberFormat == code)
        return;
    GridLook changed = *look();
    changed.numberFormat = code;
    setLook(GridLook::keep(changed));
}

void GridCell::setAlignment(Qt::Alignment alignment)
{
    if (look()->alignment == alignment)
        return;
    GridLook changed = *look();
    changed.alignment = alignment;
    setLook(GridLook::keep(changed));
}

namespace {

// Cells live in blocks of BlockBytes, each aligned to its size so that a cell finds its block from its own
// address. A block hands out slots never used before, then the slots its cells gave back; it is freed once its
// last cell goes, except one empty block kept for the next cells. Blocks are the size of a huge page and ask the
// system for huge pages: the first touch of fresh memory page by page costs more than filling the cells.
constexpr std::size_t BlockBytes = std::size_t(1) << 21;

struct Block
{
    Block *previous = nullptr; // in the list of blocks with room
    Block *next = nullptr;
    void *freeSlots = nullptr; // slots given back, linked through their first bytes
    char *unused = nullptr;    // the first slot never handed out
    int live = 0;
    bool listed = false;
};

constexpr std::size_t SlotBytes = (sizeof(GridCell) + alignof(GridCell) - 1) / alignof(GridCell) * alignof(GridCell);
constexpr std::size_t FirstSlot = (sizeof(Block) + alignof(GridCell) - 1) / alignof(GridCell) * alignof(GridCell);
static_assert(SlotBytes >= sizeof(void *), "a free slot holds a link");
static_assert(alignof(GridCell) <= alignof(std::max_align_t), "blocks are aligned for cells");

constexpr int SlotsPerBlock = int((BlockBytes - FirstSlot) / SlotBytes);

// Blocks mapped ahead for the cells a CellRoom announced, handed out in order; a helper thread makes their memory
// ready meanwhile, skipping those taken already.
struct ReadyBlocks
{
    std::vector<void *> blocks;
    std::atomic<std::size_t> taken{0};
};

struct Slab
{
    std::mutex mutex;
    Block *roomy = nullptr; // blocks with a slot to hand out
    Block *spare = nullptr; // an empty block kept back
    std::shared_ptr<ReadyBlocks> ready; // while a CellRoom is open, or blocks it mapped are left
};

// Never deleted: cells may be deleted during static destruction at exit.
Slab &slab()
{
    static Slab *instance = new Slab;
    return *instance;
}

Block *blockOf(void *slot)
{
    return reinterpret_cast<Block *>(reinterpret_cast<std::uintptr_t>(slot) & ~(std::uintptr_t(BlockBytes) - 1));
}

bool hasRoom(const Block *block)
{
    return block->freeSlots
        || block->unused + SlotBytes <= reinterpret_cast<const char *>(block) + BlockBytes;
}

void link(Slab &s, Block *block)
{
    block->previous = nullptr;
    block->next = s.roomy;
    if (s.roomy)
        s.roomy->previous = block;
    s.roomy = block;
    block->listed = true;
}

void unlink(Slab &s, Block *block)
{
    if (block->previous)
        block->previous->next = block->next;
    else
        s.roomy = block->next;
    if (block->next)
        block->next->previous = block->previous;
    block->previous = block->next = nullptr;
    block->listed = false;
}

#ifdef Q_OS_LINUX
// A block from its own mapping, trimmed to its alignment.
void *mapBlock()
{
    void *mapped = mmap(nullptr, 2 * BlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + BlockBytes - 1) & ~(std::uintptr_t(BlockBytes) - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = aligned + BlockBytes;
    if (start + 2 * BlockBytes > end)
        munmap(reinterpret_cast<void *>(end), start + 2 * BlockBytes - end);
    madvise(reinterpret_cast<void *>(aligned), BlockBytes, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void unmapBlock(void *block)
{
    munmap(block, BlockBytes);
}
#else
void *mapBlock()
{
    return std::aligned_alloc(BlockBytes, BlockBytes);
}

void unmapBlock(void *block)
{
    std::free(block);
}
#endif

Block *newBlock(Slab &s)
{
    void *memory = s.spare;
    s.spare = nullptr;
    if (!memory && s.ready) {
        ReadyBlocks &ready = *s.ready;
        const std::size_t next = ready.taken.load(std::memory_order_relaxed);
        memory = ready.blocks.at(next);
        ready.taken.store(next + 1, std::memory_order_relaxed);
        if (next + 1 == ready.blocks.size())
            s.ready.reset();
    }
    if (!memory)
        memory = mapBlock();
    if (!memory)
        throw std::bad_alloc();
    auto *block = new (memory) Block;
    block->unused = static_cast<char *>(memory) + FirstSlot;
    return block;
}

} // namespace

#ifdef Q_OS_LINUX
// Fresh memory costs most at its first touch, when the system clears each page: the blocks for many cells are mapped
// at once and a helper thread asks the system for their pages, one block after the other, while the cells are
// made in the blocks it has done. A block the cells reach first is left to them. The free room at the heap's top,
// where the allocations that come with the cells (row lists) are cut from, is made ready meanwhile by a second
// helper: the system clears pages on both at once.
struct CellRoom::Helper
{
    std::thread blocks;
    std::thread heap;
};

namespace {

// The first `bytes` of the heap's free memory where the next allocations are cut from: [start, end), empty when
// unknown.
struct HeapTop
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

HeapTop heapTop(qint64 bytes)
{
    HeapTop top;
    if (bytes <= 0)
        return top;
    // The allocator cuts a probe of a size no cache or small list holds from where the next allocations of the
    // heap come from: its free top, or a large free block (memory touched before, which costs nothing more to make
    // ready). Given back at once, it joins that free memory again. Only a probe below the break lies in the heap the
    // break ends; a probe elsewhere (a heap of another thread, a mapping of its own) is left alone.
    constexpr std::size_t ProbeBytes = 32 * 1024;
    void *probe = std::malloc(ProbeBytes);
    if (!probe)
        return top;
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const auto brk = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (brk == std::uintptr_t(-1) || at >= brk)
        return top;
    top.start = at & ~std::uintptr_t(getpagesize() - 1);
    top.end = std::min<std::uintptr_t>(brk, top.start + std::uintptr_t(bytes));
    return top;
}

// Asks the system for the pages of [start, end) step by step: the caller's allocations reach them one after the
// other, and a step they reached first costs the system nothing more.
void populate(std::uintptr_t start, std::uintptr_t end)
{
    for (std::uintptr_t from = start; from < end; from += BlockBytes)
        madvise(reinterpret_cast<void *>(from), std::min<std::uintptr_t>(end - from, BlockBytes), MADV_POPULATE_WRITE);
}

} // namespace

CellRoom::CellRoom(qint64 cells, qint64 heapBytes)
{
    // Below a few blocks a thread costs more than it saves.
    constexpr qint64 LeastBlocks = 4;
    std::shared_ptr<ReadyBlocks> ready;
    {
        Slab &s = slab();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.ready)
            return;
        qint64 room = s.spare ? SlotsPerBlock : 0;
        for (const Block *block = s.roomy; block && room < cells; block = block->next)
            room += SlotsPerBlock - block->live;
        const qint64 blocks = (cells - room) / SlotsPerBlock;
        if (blocks >= LeastBlocks) {
            ready = std::make_shared<ReadyBlocks>();
            ready->blocks.reserve(std::size_t(blocks));
            for (qint64 i = 0; i < blocks; ++i) {
                void *block = mapBlock();
                if (!block)
                    break;
                ready->blocks.push_back(block);
            }
            if (ready->blocks.empty())
                ready.reset();
            else
                s.ready = ready;
        }
    }
    const HeapTop top = heapBytes >= qint64(LeastBlocks * BlockBytes) ? heapTop(heapBytes) : HeapTop();
    const bool heap = top.end >= top.start + LeastBlocks * BlockBytes;
    if (!ready && !heap)
        return;
    auto helper = std::make_unique<Helper>();
    // Without a thread, the cells and the allocations touch their memory themselves.
    try {
        if (ready) {
            helper->blocks = std::thread([ready] {
                for (std::size_t i = 0; i < ready->blocks.size(); ++i) {
                    if (i >= ready->taken.load(std::memory_order_relaxed))
                        madvise(ready->blocks[i], BlockBytes, MADV_POPULATE_WRITE);
                }
            });
        }
        if (heap)
            helper->heap = std::thread(populate, top.start, top.end);
    } catch (const std::system_error &) {
    }
    m_helper = std::move(helper);
}

CellRoom::~CellRoom()
{
    if (!m_helper)
        return;
    if (m_helper->blocks.joinable())
        m_helper->blocks.join();
    if (m_helper->heap.joinable())
        m_helper->heap.join();
}
#else
struct CellRoom::Helper
{
};

CellRoom::CellRoom(qint64, qint64) {}

CellRoom::~CellRoom() = default;
#endif

namespace {

// A slot for a cell, taken under the slab's lock.
void *takeSlot(Slab &s)
{
    Block *block = s.roomy;
    if (!block) {
        block = newBlock(s);
        link(s, block);
    }
    void *slot = block->freeSlots;
    if (slot) {
        block->freeSlots = *static_cast<void **>(slot);
    } else {
        slot = block->unused;
        block->unused += SlotBytes;
    }
    ++block->live;
    if (!hasRoom(block))
        unlink(s, block);
    return slot;
}

// Gives a slot back, under the slab's lock.
void giveBack(Slab &s, void *slot)
{
    Block *block = blockOf(slot);
    *static_cast<void **>(slot) = block->freeSlots;
    block->freeSlots = slot;
    if (--block->live == 0) {
        if (block->listed)
            unlink(s, block);
        block->~Block();
        if (s.spare)
            unmapBlock(block);
        else
            s.spare = block;
        return;
    }
    if (!block->listed)
        link(s, block);
}

} // namespace

void *GridCell::operator new(std::size_t size)
{
    Q_ASSERT(size == sizeof(GridCell));
    Q_UNUSED(size)
    Slab &s = slab();
    std::lock_guard<std::mutex> lock(s.mutex);
    return takeSlot(s);
}

void GridCell::operator delete(void *cell) noexcept
{
    if (!cell)
        return;
    Slab &s = slab();
    std::lock_guard<std::mutex> lock(s.mutex);
    giveBack(s, cell);
}

CellMaker::CellMaker(qint64 cells)
    : m_left(cells)
{
}

CellMaker::~CellMaker()
{
    if (m_next == m_count)
        return;
    Slab &s = slab();
    std::lock_guard<std::mutex> lock(s.mutex);
    while (m_next < m_count)
        giveBack(s, m_slots[m_next++]);
}

void CellMaker::refill()
{
    const int wanted = int(qBound<qint64>(1, m_left, qint64(sizeof m_slots / sizeof m_slots[0])));
    m_next = m_count = 0;
    Slab &s = slab();
    std::lock_guard<std::mutex> lock(s.mutex);
    try {
        while (m_count < wanted)
            m_slots[m_count++] = takeSlot(s);
    } catch (const std::bad_alloc &) {
        if (m_count == 0)
            throw;
    }
}
