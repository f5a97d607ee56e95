#pragma once
// Makes the stored settings durable in a browser: after each sync SQLite makes of a database or its
// write-ahead log (the end of every commit), afterSync runs; the page copies the data folder to
// IndexedDB there, so a change is queued for the browser's storage before the store's call returns.
#include <functional>

// Registers the file-system shim as SQLite's default; call before the first store opens.
bool InstallStoreSync(std::function<void()> afterSync);
