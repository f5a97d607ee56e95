/*
 * Hooks into SQLite's commits by standing between the library and its file system.
 * InstallStoreSync finds the current default file system, keeps it in g_base and registers g_vfs
 * in its place. From then on SQLite comes in through Open, which builds a ShimFile around the base
 * file and gives it the kMethods table; later calls on that file unwrap it with Real. The hook is
 * one global, shared by every database opened through the shim.
 */
#include "web_store_sync.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

// A shim over SQLite's default file system: every file it opens forwards each call unchanged, and a
// sync of the main database or its write-ahead log (the points where a commit is durable) then runs
// the hook, which copies the data folder to IndexedDB. Nothing else of the store changes.
namespace {
std::function<void()> g_afterSync;
// Static because SQLite keeps the pointer it is given at registration and goes on calling through
// it.
sqlite3_vfs g_vfs;
// Null until the shim is installed, so it also tells InstallStoreSync whether that work is done.
sqlite3_vfs* g_base = nullptr;

// The alignment rounds the struct's size up to a multiple of 8, so the base file placed right
// behind it starts on an 8-byte boundary too. With 4-byte pointers the members take 4 + 4 + 1 = 9
// bytes and the size becomes 16.
struct alignas(8) ShimFile {
    sqlite3_file base;       // must come first: SQLite sees a ShimFile as its sqlite3_file
    sqlite3_file* real;      // the base file system's file, allocated right after this struct
    bool durable;            // the main database or its log
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

// A base file without a method table was never opened, so there is nothing to close.
int Close(sqlite3_file* f) { return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK; }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xWrite(Real(f), b, n, o); }
int Truncate(sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); }
int Sync(sqlite3_file* f, int flags) {
    int rc = Real(f)->pMethods->xSync(Real(f), flags);
    // The hook runs inside SQLite's own call, before the store learns that the sync is over. A
    // failed sync skips it, as do syncs of other files, such as a rollback journal. The base's
    // result is returned either way, so the hook has no say in whether the commit succeeds.
    if (rc == SQLITE_OK && reinterpret_cast<ShimFile*>(f)->durable && g_afterSync) g_afterSync();
    return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), i, sz, ext, p);
}
int ShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

const sqlite3_io_methods kMethods = {3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
                                     FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier,
                                     ShmUnmap, Fetch, Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    // SQLite allocates szOsFile bytes per file, which InstallStoreSync sizes for both parts; shim
    // + 1 is the first byte after the ShimFile.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->durable = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0;
    // Cleared before the base is asked, so that an open that fails there leaves SQLite no table to
    // call Close through.
    shim->base.pMethods = nullptr;
    int rc = g_base->xOpen(g_base, name, shim->real, flags, outFlags);
    // SQLite calls xClose only on a file whose pMethods is set; the base leaves it empty on failure.
    if (shim->real->pMethods) shim->base.pMethods = &kMethods;
    return rc;
}

// These forwarders drop the shim's own pointer and pass g_base, because the base's functions
// expect to be handed their own file system object.
int Delete(sqlite3_vfs*, const char* n, int d) { return g_base->xDelete(g_base, n, d); }
int Access(sqlite3_vfs*, const char* n, int fl, int* r) { return g_base->xAccess(g_base, n, fl, r); }
int FullPathname(sqlite3_vfs*, const char* n, int sz, char* out) { return g_base->xFullPathname(g_base, n, sz, out); }
void* DlOpen(sqlite3_vfs*, const char* n) { return g_base->xDlOpen(g_base, n); }
void DlError(sqlite3_vfs*, int n, char* m) { g_base->xDlError(g_base, n, m); }
void (*DlSym(sqlite3_vfs*, void* h, const char* s))(void) { return g_base->xDlSym(g_base, h, s); }
void DlClose(sqlite3_vfs*, void* h) { g_base->xDlClose(g_base, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return g_base->xCurrentTime(g_base, t); }
int GetLastError(sqlite3_vfs*, int n, char* m) { return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, m) : 0; }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_base->xCurrentTimeInt64(g_base, t); }
}  // namespace

bool InstallStoreSync(std::function<void()> afterSync) {
    g_afterSync = std::move(afterSync);
    // A second call only swaps the hook. Going on would find the shim itself as the default and
    // make it its own base, and every call would then recurse without end.
    if (g_base) return true;
    sqlite3_initialize();
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    // xCurrentTimeInt64, which the shim forwards, exists only from version 2 of the structure.
    if (!base || base->iVersion < 2) return false;
    g_base = base;
    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 2 keeps SQLite from looking at the system-call members of version 3, which stay null
    // here.
    g_vfs.iVersion = 2;
    // Room for the shim and the base's file behind it: with a 16-byte ShimFile and a base that
    // asks for 100 bytes, SQLite allocates 116.
    g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + base->szOsFile;
    g_vfs.mxPathname = base->mxPathname;
    g_vfs.zName = "sc-web-sync";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    return sqlite3_vfs_register(&g_vfs, /*makeDflt=*/1) == SQLITE_OK;
}
