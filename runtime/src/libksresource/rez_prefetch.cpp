/*
 * Runs a background thread that takes queued (id, extra offset, size) requests in order, copies
 * each resource's bytes from its pack file into a run of chunks in one of kPoolCount memory-stream
 * pools, and files an entry for it in a small hash table where loads look it up. Requests, entries
 * and run records come from fixed tables threaded into free lists. The list lock guards the queue,
 * the request free list and the running flag; the manager's lock guards entries and run
 * allocation; each pool's lock is held while its stream is written. Start must succeed before
 * Queue accepts anything, and Stop joins the thread before it frees the pools.
 */
#include "runtime/src/libksresource/rez_prefetch.h"

#include "platform/system/clock.h"
#include "platform/system/thread.h"
#include "runtime/src/core/streams.h"
#include "runtime/src/libksresource/ksresourcemgr.h"
#include "runtime/src/libksresource/rez_report.h"

// When this is 0, Start creates neither pools nor thread, so Queue refuses every request and
// Find_Entry finds nothing.
ConsoleInt RezMgr_Run_Prefetch_LoaderThread("RezMgr_Run_Prefetch_LoaderThread", 1, 2);
// Milliseconds the loader works before it yields once with a zero sleep.
ConsoleInt RezMgr_TimeSlice_For_Prefetching("RezMgr_TimeSlice_For_Prefetching", 4, 2);
// Chunk size times chunk count gives each pool's bytes: with the defaults 65536 x 64 = 4194304
// bytes per pool.
ConsoleInt RezMgr_Prefetch_MemStream_Chunk_Size("RezMgr_Prefetch_MemStream_Chunk_Size", 65536, 2);
ConsoleInt RezMgr_Prefetch_MemStream_Chunk_Count("RezMgr_Prefetch_MemStream_Chunk_Count", 64, 2);
// Frames an entry may go unused before Reclaim_Old_Runs may take its run back.
ConsoleInt RezMgr_Prefetch_MemStream_Free_FrameCount("RezMgr_Prefetch_MemStream_Free_FrameCount", 1000, 2);

using Scope = CRezLockScope<CCriticalSection>;

CRezPrefetch::CLoaderThread::CLoaderThread(CRezPrefetch* owner)
    : CThread("CRezMgr_PreFetch_Loader_Thread"), m_Owner(owner) {}

// Joins the thread before the object goes, so Loop never runs on a destroyed owner.
CRezPrefetch::CLoaderThread::~CLoaderThread() { Wait(); }

void CRezPrefetch::CLoaderThread::Run() { m_Owner->Loop(); }

void CRezPrefetch::CLoaderThread::OnFinish() {
  {
    Scope hold(m_Owner->m_List_Lock);
    // Cleared under the list lock, so any Queue after the loop has ended refuses instead of
    // leaving a request nobody serves.
    m_Owner->m_Running = false;
  }
  CThread::OnFinish();
}

CRezPrefetch::CRezPrefetch() = default;

CRezPrefetch::~CRezPrefetch() { Stop(); }

bool CRezPrefetch::Init_Pool(CRezChunkPool& pool, bool& memory_ran_out) {
  int32_t size = RezMgr_Prefetch_MemStream_Chunk_Size.Value;
  int32_t count = RezMgr_Prefetch_MemStream_Chunk_Count.Value;
  // Size times count is computed in 64 bits so it cannot wrap before it is compared with
  // 0x7FFFFFFF; these failures leave memory_ran_out untouched.
  if (size <= 0 || count <= 0 || uint64_t(size) * uint64_t(count) > 0x7FFFFFFFu) return false;
  pool.m_Chunk_Size = static_cast<uint32_t>(size);
  pool.m_Chunk_Count = static_cast<uint32_t>(count);
  pool.m_Depth = 0;
  // One record per chunk: each run holds at least one chunk, so the pool never has more runs than
  // records.
  pool.m_Run_Records.assign(pool.m_Chunk_Count, CRezRun{});
  // The first record is one free run over every chunk; the rest are spares.
  pool.m_Free_Runs = &pool.m_Run_Records[0];
  pool.m_Free_Runs->m_Chunk_Count = pool.m_Chunk_Count;
  pool.m_Used_Runs = nullptr;
  pool.m_Spare_Runs = nullptr;
  // Pushes records from the last down to index 1 onto the front, so the spare list is ascending
  // with record 1 at its head.
  for (size_t i = pool.m_Run_Records.size(); i-- > 1;) {
    pool.m_Run_Records[i].m_Next = pool.m_Spare_Runs;
    pool.m_Spare_Runs = &pool.m_Run_Records[i];
  }
  pool.m_Stream = CreateMemoryStream(static_cast<uint32_t>(pool.Capacity()));
  // Set only when the stream cannot be created, so Start can tell running out of memory from
  // unusable sizes.
  memory_ran_out = pool.m_Stream == nullptr;
  return pool.m_Stream != nullptr;
}

void CRezPrefetch::Free_Pool(CRezChunkPool& pool) {
  if (pool.m_Stream) pool.m_Stream->Release();
  pool.m_Stream = nullptr;
  pool.m_Run_Records.clear();
  pool.m_Free_Runs = pool.m_Used_Runs = pool.m_Spare_Runs = nullptr;
}

bool CRezPrefetch::Start(CRezMgr* manager, std::string* short_of) {
  m_Manager = manager;
  // Returns true without pools: m_Pools_Ready stays false, so Prefetch returns Done at once and
  // Find_Entry returns null.
  if (RezMgr_Run_Prefetch_LoaderThread.Value == 0) return true;
  for (int i = 0; i < kPoolCount; ++i) {
    bool memory_ran_out = false;
    if (!Init_Pool(m_Pools[i], memory_ran_out)) {
      if (short_of && memory_ran_out) {
        *short_of = "the prefetch loader's " + std::to_string(m_Pools[i].Capacity()) + "-byte pool";
      }
      // Frees every pool, including those not reached yet; Free_Pool accepts a pool whose stream
      // is null.
      for (CRezChunkPool& pool : m_Pools) Free_Pool(pool);
      return false;
    }
    // Reclaim_Run uses this index to find the run's pool.
    for (CRezRun& run : m_Pools[i].m_Run_Records) run.m_Pool = i;
  }
  m_Pools_Ready = true;
  m_Next_Pool = 0;
  m_Free_Entries = nullptr;
  // Built from the last index down so the free list starts at m_Entries[0] in ascending order.
  for (int i = kEntryCount; i-- > 0;) {
    m_Entries[i] = CRezPrefetchEntry{};
    m_Entries[i].m_Next = m_Free_Entries;
    m_Free_Entries = &m_Entries[i];
  }
  for (CRezPrefetchEntry*& head : m_Buckets) head = nullptr;
  {
    Scope hold(m_List_Lock);
    m_Queue = nullptr;
    m_Free_Requests = nullptr;
    for (int i = kRequestCount; i-- > 0;) {
      m_Requests[i] = CRezRequest{};
      m_Requests[i].m_Next = m_Free_Requests;
      m_Free_Requests = &m_Requests[i];
    }
    // Set before the thread exists, so requests queued right after Start are accepted and wait for
    // the loop.
    m_Running = true;
    m_Stop = false;
    m_Slice_Start = 0;
  }
  m_Thread = std::make_unique<CLoaderThread>(this);
  // On failure m_Running is cleared first so Stop sends no wake-up; Stop still drops the thread
  // object and frees the pools because m_Pools_Ready is true.
  if (m_Thread->Start(kThreadPriorityNormal) != 0) {
    m_Running = false;
    Stop();
    return false;
  }
  return true;
}

void CRezPrefetch::Stop() {
  bool was_running = false;
  {
    Scope hold(m_List_Lock);
    was_running = m_Running;
    if (was_running) {
      // Both are set under the list lock, so a Loop blocked on an empty queue wakes and sees
      // m_Stop before it serves anything.
      m_Stop = true;
      m_Wake.Set();
    }
  }
  // Joins before the pools are freed, so the loader never writes into a released stream.
  if (m_Thread) m_Thread->Wait();
  m_Thread.reset();
  // Nothing to free when Start never got its pools.
  if (!m_Pools_Ready) return;
  for (CRezChunkPool& pool : m_Pools) Free_Pool(pool);
  for (CRezPrefetchEntry*& head : m_Buckets) head = nullptr;
  m_Free_Entries = nullptr;
  m_Queue = nullptr;
  m_Free_Requests = nullptr;
  m_Pools_Ready = false;
}

bool CRezPrefetch::Queue(uint32_t id, int32_t extra_offset, int32_t size) {
  Scope hold(m_List_Lock);
  if (!m_Running || !m_Free_Requests) return false;
  CRezRequest* request = m_Free_Requests;
  m_Free_Requests = request->m_Next;
  request->m_Resource_ID = id;
  request->m_Extra_Offset = extra_offset;
  request->m_Size = size;
  request->m_Next = nullptr;
  // Walks to the tail so requests are served first in, first out; the walk is as long as the
  // queue, at most kRequestCount.
  CRezRequest** tail = &m_Queue;
  while (*tail) tail = &(*tail)->m_Next;
  *tail = request;
  m_Wake.Set();
  return true;
}

int CRezPrefetch::Queued_Count() {
  Scope hold(m_List_Lock);
  int count = 0;
  for (CRezRequest* r = m_Queue; r; r = r->m_Next) ++count;
  return count;
}

CRezPrefetchEntry* CRezPrefetch::Find_Entry(uint32_t id, int32_t extra_offset) {
  if (!m_Pools_Ready) return nullptr;
  // The bucket is the low bits of the id, which needs a power-of-two bucket count: id 0x123 with
  // 16 buckets lands in bucket 3.
  for (CRezPrefetchEntry* e = m_Buckets[id & (kEntryBuckets - 1)]; e; e = e->m_Next) {
    if (e->m_Resource_ID == id && e->m_Extra_Offset == extra_offset) return e;
  }
  return nullptr;
}

void CRezPrefetch::Loop() {
  while (!m_Stop) {
    CRezRequest* head = nullptr;
    {
      m_List_Lock.Lock();
      // Waiting with the lock released lets Queue append and signal; the auto-reset event wakes
      // one wait per Set, and the time slice restarts once work arrives.
      if (!m_Queue) {
        m_List_Lock.Unlock();
        m_Wake.Wait();
        m_List_Lock.Lock();
        m_Slice_Start = timeGetTime();
      }
      // The head stays queued while it is served; Serve unlinks it afterwards, or leaves it for a
      // retry.
      head = m_Queue;
      m_List_Lock.Unlock();
    }
    if (head && !m_Stop) Serve(head);
    // Yields only when running on the loader thread; the unsigned difference of millisecond stamps
    // stays right across a wrap of the clock.
    if (m_Thread && m_Thread->IsCurrentThread() &&
        timeGetTime() - m_Slice_Start >= static_cast<uint32_t>(RezMgr_TimeSlice_For_Prefetching.Value)) {
      plat::Sleep_Ms(0);
      m_Slice_Start = timeGetTime();
    }
  }
}

// Serves the head request; done or dropped requests leave the queue, a retry stays at its head.
void CRezPrefetch::Serve(CRezRequest* request) {
  Outcome outcome = Prefetch(request->m_Resource_ID, request->m_Extra_Offset, request->m_Size);
  if (outcome == Outcome::Retry) {
    // Nothing to free right now: wait for the next request or signal instead of spinning.
    plat::Sleep_Ms(1);
    return;
  }
  Scope hold(m_List_Lock);
  // The first match is the head itself: Queue only appends and only Serve unlinks, so the head has
  // not moved since Loop read it.
  for (CRezRequest** link = &m_Queue; *link; link = &(*link)->m_Next) {
    CRezRequest* r = *link;
    if (r->m_Resource_ID == request->m_Resource_ID && r->m_Extra_Offset == request->m_Extra_Offset) {
      *link = r->m_Next;
      r->m_Next = m_Free_Requests;
      m_Free_Requests = r;
      break;
    }
  }
  if (m_Queue) m_Wake.Set();
}

CRezPrefetch::Outcome CRezPrefetch::Prefetch(uint32_t id, int32_t extra_offset, int32_t request_size) {
  // Done ends the request: nothing to prefetch when the loader has no pools, the resource is
  // already loaded or its record is unknown.
  if (!m_Pools_Ready || !m_Manager) return Outcome::Done;
  if (m_Manager->Find_Loaded(id)) return Outcome::Done;
  CRezPackMap* map = nullptr;
  const RezRecord* record = m_Manager->FindRecord(id, &map);
  if (!record) return Outcome::Done;
  {
    Scope manager(m_Manager->Manager_Lock());
    if (CRezPrefetchEntry* entry = Find_Entry(id, extra_offset)) {
      // An entry already held only gets a fresh use stamp, which keeps Reclaim_Old_Runs away from
      // it.
      entry->m_Last_Use = CRezMgr::Frame_Stamp();
      return Outcome::Done;
    }
    // Without a free entry the copy could not be filed, so the request waits at the head for
    // Retry.
    if (!m_Free_Entries) return Outcome::Retry;
  }
  map->Lock().Lock();
  CRezFileSlot* slot = map->Get_File(*record, CRezMgr::Frame_Stamp());
  if (!slot || !slot->m_Stream) {
    map->Lock().Unlock();
    return Outcome::Done;
  }
  // The slot lock is taken before the map lock is released, so the slot's stream stays this
  // thread's until the function returns.
  Scope slot_hold(slot->m_Lock);
  map->Lock().Unlock();
  CStream* file = slot->m_Stream;
  // An extra offset of -1 means none; otherwise, for example, record offset 1000 plus extra 24
  // gives 1024, which must fit SeekTo's 32 bits.
  uint64_t start = uint64_t{record->offset} + (extra_offset != -1 ? static_cast<uint32_t>(extra_offset) : 0u);
  uint32_t size = 0;
  if (start > 0xFFFFFFFFu || !file->SeekTo(static_cast<uint32_t>(start)) ||
      !m_Manager->Record_Size(*record, *map, map->File_Name(*record), file, static_cast<uint32_t>(start), size)) {
    return Outcome::Done;
  }
  // A size given with the request replaces the one Record_Size measured.
  if (request_size != -1) size = static_cast<uint32_t>(request_size);
  m_Manager->Manager_Lock().Lock();
  // Pool 0 stands for all pools: every pool was sized from the same console values, so one too
  // small means all are.
  if (size > m_Pools[0].Capacity()) {
    m_Manager->Manager_Lock().Unlock();
    REZ_ERROR("Prefetch: Resource ID (%x) of %u bytes is larger than a chunk pool.\n", id, size);
    return Outcome::Dropped;
  }
  CRezRun* run = Allocate_Run(size);
  // A run without an entry to describe it goes straight back so its chunks are not lost.
  if (!run || !m_Free_Entries) {
    if (run) Reclaim_Run(run);
    m_Manager->Manager_Lock().Unlock();
    return Outcome::Retry;
  }
  CRezChunkPool& pool = m_Pools[run->m_Pool];
  // The pool lock is taken before the manager lock is released, and the copy runs outside the
  // manager lock.
  pool.m_Lock.Lock();
  m_Manager->Manager_Lock().Unlock();
  uint32_t before = 0;
  uint32_t after = 0;
  // Writes at the run's byte offset (first chunk 3 with 65536-byte chunks is 196608) and checks
  // that the file position moved by exactly size; a size of 0 copies nothing and passes.
  bool copied = pool.m_Stream->SeekTo(run->m_First_Chunk * pool.m_Chunk_Size) && file->GetPos(&before) &&
                (size == 0 || pool.m_Stream->WriteStream(file, 0, static_cast<int32_t>(size))) &&
                file->GetPos(&after) && after - before == size;
  pool.m_Lock.Unlock();
  // The new entry goes into its bucket under the manager lock, where loads look for it.
  Scope manager(m_Manager->Manager_Lock());
  if (!copied) {
    // The run has no entry yet, so this only returns its chunks to the free list.
    Reclaim_Run(run);
    return Outcome::Retry;
  }
  CRezPrefetchEntry* entry = m_Free_Entries;
  m_Free_Entries = entry->m_Next;
  entry->m_Resource_ID = id;
  entry->m_Extra_Offset = extra_offset;
  entry->m_Size = size;
  entry->m_Run = run;
  entry->m_Last_Use = CRezMgr::Frame_Stamp();
  run->m_Entry = entry;
  // New entries go to the front of their bucket, where Find_Entry meets them first.
  entry->m_Next = m_Buckets[id & (kEntryBuckets - 1)];
  m_Buckets[id & (kEntryBuckets - 1)] = entry;
  return Outcome::Done;
}

CRezRun* CRezPrefetch::First_Fit(CRezChunkPool& pool, uint32_t chunks) {
  for (CRezRun** link = &pool.m_Free_Runs; *link; link = &(*link)->m_Next) {
    CRezRun* free_run = *link;
    // First fit in chunk order: the lowest free run with enough chunks is used.
    if (free_run->m_Chunk_Count < chunks) continue;
    CRezRun* used = free_run;
    if (free_run->m_Chunk_Count == chunks) {
      *link = free_run->m_Next;
    } else {
      // A split needs a spare record; without one the search ends with null rather than trying
      // later runs.
      if (!pool.m_Spare_Runs) return nullptr;
      used = pool.m_Spare_Runs;
      pool.m_Spare_Runs = used->m_Next;
      // For example, a free run at chunk 0 of 64 chunks asked for 2 gives a used run at 0 of 2 and
      // leaves the free run at 2 with 62.
      used->m_First_Chunk = free_run->m_First_Chunk;
      used->m_Chunk_Count = chunks;
      free_run->m_First_Chunk += chunks;
      free_run->m_Chunk_Count -= chunks;
    }
    used->m_Entry = nullptr;
    used->m_Next = pool.m_Used_Runs;
    pool.m_Used_Runs = used;
    return used;
  }
  return nullptr;
}

// Reclaims up to three runs unused for the free frame count; when none is that old, the first
// two used runs. False when nothing was reclaimed.
bool CRezPrefetch::Reclaim_Old_Runs(CRezChunkPool& pool) {
  uint32_t frame = CRezMgr::Frame_Stamp();
  uint32_t age = static_cast<uint32_t>(RezMgr_Prefetch_MemStream_Free_FrameCount.Value);
  int reclaimed = 0;
  for (CRezRun* run = pool.m_Used_Runs; run && reclaimed < 3;) {
    CRezRun* next = run->m_Next;
    // Unsigned frame difference counts correctly across a wrap of the stamp; runs without an entry
    // are passed over here.
    if (run->m_Entry && frame - run->m_Entry->m_Last_Use >= age) {
      Reclaim_Run(run);
      ++reclaimed;
    }
    run = next;
  }
  if (reclaimed == 0) {
    // Used runs are pushed at the head, so these two are the most recently allocated.
    for (int i = 0; i < 2 && pool.m_Used_Runs; ++i) {
      Reclaim_Run(pool.m_Used_Runs);
      ++reclaimed;
    }
  }
  return reclaimed > 0;
}

CRezRun* CRezPrefetch::Allocate_In_Pool(int index, uint32_t chunks) {
  CRezChunkPool& pool = m_Pools[index];
  // A request larger than the whole pool fails at once instead of emptying the pool by reclaiming.
  if (chunks > pool.m_Chunk_Count) return nullptr;
  if (CRezRun* run = First_Fit(pool, chunks)) return run;
  if (!Reclaim_Old_Runs(pool)) return nullptr;
  // Only one round of reclaiming per pool, then the caller moves on to the next pool.
  return First_Fit(pool, chunks);
}

CRezRun* CRezPrefetch::Allocate_Run(uint32_t bytes) {
  if (!m_Pools_Ready) return nullptr;
  uint32_t chunk_size = m_Pools[0].m_Chunk_Size;
  // Rounds up to whole chunks: 100000 bytes with 65536-byte chunks need 2, and 0 bytes still takes
  // 1 chunk.
  uint32_t chunks = bytes == 0 ? 1 : static_cast<uint32_t>((uint64_t{bytes} + chunk_size - 1) / chunk_size);
  int first = m_Next_Pool;
  // Each call starts one pool further on, spreading successive resources over the pools.
  m_Next_Pool = (m_Next_Pool + 1) % kPoolCount;
  for (int k = 0; k < kPoolCount; ++k) {
    if (CRezRun* run = Allocate_In_Pool((first + k) % kPoolCount, chunks)) return run;
  }
  return nullptr;
}

void CRezPrefetch::Release_Entry(CRezPrefetchEntry* entry) {
  for (CRezPrefetchEntry** link = &m_Buckets[entry->m_Resource_ID & (kEntryBuckets - 1)]; *link;
       link = &(*link)->m_Next) {
    if (*link == entry) {
      *link = entry->m_Next;
      break;
    }
  }
  *entry = CRezPrefetchEntry{};
  entry->m_Next = m_Free_Entries;
  m_Free_Entries = entry;
}

void CRezPrefetch::Reclaim_Run(CRezRun* run) {
  CRezChunkPool& pool = m_Pools[run->m_Pool];
  for (CRezRun** link = &pool.m_Used_Runs; *link; link = &(*link)->m_Next) {
    if (*link == run) {
      *link = run->m_Next;
      break;
    }
  }
  if (run->m_Entry) Release_Entry(run->m_Entry);
  run->m_Entry = nullptr;
  // Back into the free list at its place, merged with the free runs that touch it.
  CRezRun* before = nullptr;
  CRezRun** link = &pool.m_Free_Runs;
  // The free list stays sorted by first chunk, which lets neighbours be merged by looking one run
  // either side.
  while (*link && (*link)->m_First_Chunk < run->m_First_Chunk) {
    before = *link;
    link = &(*link)->m_Next;
  }
  run->m_Next = *link;
  *link = run;
  CRezRun* after = run->m_Next;
  // For example, with free runs [0,2) and [5,8), reclaiming [2,5) first absorbs [5,8) into [2,8),
  // then [0,2) absorbs it into [0,8); each absorbed record becomes a spare.
  if (after && run->m_First_Chunk + run->m_Chunk_Count == after->m_First_Chunk) {
    run->m_Chunk_Count += after->m_Chunk_Count;
    run->m_Next = after->m_Next;
    after->m_Next = pool.m_Spare_Runs;
    pool.m_Spare_Runs = after;
  }
  if (before && before->m_First_Chunk + before->m_Chunk_Count == run->m_First_Chunk) {
    before->m_Chunk_Count += run->m_Chunk_Count;
    before->m_Next = run->m_Next;
    run->m_Next = pool.m_Spare_Runs;
    pool.m_Spare_Runs = run;
  }
}

// Counts free runs in the pool: one right after Start, more as the pool fragments.
int CRezPrefetch::Free_Run_Count(int pool) const {
  int count = 0;
  for (const CRezRun* run = m_Pools[pool].m_Free_Runs; run; run = run->m_Next) ++count;
  return count;
}
