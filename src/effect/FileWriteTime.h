// The last-write time of a file, the version stamp of effect files.
#pragma once

#include <cstdint>
#include <string>

// The file's last-write time as a 64-bit FILETIME value; 0 when it cannot be opened or read.
uint64_t GetFileWriteTime(const std::string& path);
