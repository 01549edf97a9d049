// The table of watched files: lower-cased full path -> weak reference, pruned of dead records as
// it grows.
#include "effect/WatchedFile.h"

#include <algorithm>
#include <unordered_map>

#include "effect/AsciiCase.h"
#include "effect/FileWriteTime.h"

namespace {

// Each record is keyed by its lower-cased path and held weakly. pruneAt is the table size at which
// entries whose record has died are swept out.
struct Table {
  std::unordered_map<std::string, std::weak_ptr<WatchedFile>> records;
  size_t pruneAt = 64;
};

Table& Files() {
  static Table table;
  return table;
}

}  // namespace

std::shared_ptr<WatchedFile> WatchFile(const std::string& fullPath) {
  Table& table = Files();
  // operator[] inserts an empty weak_ptr for a new key. lock() on that, or on an expired entry,
  // yields null, so both cases fall through to creating a fresh record in the same slot.
  std::weak_ptr<WatchedFile>& slot = table.records[ToLowerAscii(fullPath)];
  if (auto live = slot.lock()) return live;
  auto record = std::make_shared<WatchedFile>();
  record->path = fullPath;
  slot = record;
  // The sweep keeps the record just stored because it is live. The next threshold is twice the
  // survivors, but never below 64. Example: 64 entries with 50 live gives pruneAt 100; with 10
  // live it stays 64.
  if (table.records.size() >= table.pruneAt) {
    std::erase_if(table.records, [](const auto& entry) { return entry.second.expired(); });
    table.pruneAt = std::max<size_t>(64, 2 * table.records.size());
  }
  return record;
}

uint64_t WatchedWriteTime(WatchedFile& file, uint32_t now, uint32_t intervalMs) {
  // Unsigned difference: a tick count that wrapped around still counts as time gone by.
  if (!file.queried || now - file.lastQueryTick >= intervalMs) NoteWriteTime(file, GetFileWriteTime(file.path), now);
  return file.writeTime;
}

void NoteWriteTime(WatchedFile& file, uint64_t writeTime, uint32_t now) {
  file.writeTime = writeTime;
  file.lastQueryTick = now;
  file.queried = true;
}

// A missing file returns at once, so files after it are not queried in this call. A change only
// sets the state and the loop goes on.
IncludeState CheckIncludedFiles(const IncludedFiles& includes, uint32_t now, uint32_t intervalMs) {
  IncludeState state = IncludeState::Unchanged;
  for (const IncludedFile& include : includes) {
    const uint64_t current = WatchedWriteTime(*include.file, now, intervalMs);
    if (current == 0) return IncludeState::Missing;
    if (current != include.writeTime) state = IncludeState::Changed;
  }
  return state;
}

// Reads the time cached by the last query rather than querying the file again.
void ForgetMissingIncludedFiles(IncludedFiles& includes) {
  for (IncludedFile& include : includes) {
    if (include.file->writeTime == 0) include.writeTime = 0;
  }
}

size_t WatchedFileTableSize() { return Files().records.size(); }
