// Which of many files are missing, asking the file system as little as the answer allows: a file
// whose folder does not exist is missing too, so each folder is asked about once and the files
// named in a missing folder are not asked about at all.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

class MissingFileCheck {
 public:
  // Whether the file cannot be opened or its write time read (GetFileWriteTime gives 0).
  bool IsMissing(const std::string& path);

 private:
  bool FolderMissing(std::string_view folder);

  std::map<std::string, bool, std::less<>> folderMissing_;  // by the folder as written
};
