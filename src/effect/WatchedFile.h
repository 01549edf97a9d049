// Files an effect's compile read besides the effect file itself (its #includes), watched for
// changes. One record per distinct file, shared by every effect and compilation that read it, so
// a header included by hundreds of effects costs one write-time query per check interval.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WatchedFile {
  std::string path;            // full path as first opened
  uint64_t writeTime = 0;      // at the last query; 0 = missing or unreadable
  uint32_t lastQueryTick = 0;  // GetTickCount of the last query
  bool queried = false;
};

// One file a compilation read, with its write time when it was read.
struct IncludedFile {
  std::shared_ptr<WatchedFile> file;
  uint64_t writeTime = 0;
};
using IncludedFiles = std::vector<IncludedFile>;

// The shared record of `fullPath` (compared ignoring case); created on first use. The table
// keeps weak references: a record lives while an effect or a compilation holds it.
std::shared_ptr<WatchedFile> WatchFile(const std::string& fullPath);

// The file's write time, queried at most once per `intervalMs` for all its users together.
uint64_t WatchedWriteTime(WatchedFile& file, uint32_t now, uint32_t intervalMs);
// Stores a time just read some other way (from the handle the file was read through).
void NoteWriteTime(WatchedFile& file, uint64_t writeTime, uint32_t now);

enum class IncludeState { Unchanged, Changed, Missing };

// Compares the current times (queried at most once per `intervalMs` per file) with the times
// recorded in `includes`. Missing wins over Changed: a vanished file is tolerated for one check,
// as a vanished effect file is.
IncludeState CheckIncludedFiles(const IncludedFiles& includes, uint32_t now, uint32_t intervalMs);
// Forgets the recorded time of every file that is missing now, so that its return is a change.
void ForgetMissingIncludedFiles(IncludedFiles& includes);

size_t WatchedFileTableSize();
