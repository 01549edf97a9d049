// The include handler the plug-in gives D3DX when it compiles an effect file: it opens every
// #include itself, so that the files a compile read are known in both builds and a change of any
// of them reloads the effect.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "effect/WatchedFile.h"
#include "platform/api.h"

class EffectIncludeHandler : public ID3DXInclude {
 public:
  // `effectPath`: the effect file being compiled; `now`: the tick the compile runs at.
  EffectIncludeHandler(std::string effectPath, uint32_t now);
  EffectIncludeHandler(const EffectIncludeHandler&) = delete;
  EffectIncludeHandler& operator=(const EffectIncludeHandler&) = delete;

  // A name is looked for relative to the including file's folder, then the effect's folder, as
  // the compiler does without a handler. The including file is the one whose data
  // `parentData` is; an unknown or null parent is the effect file.
  STDMETHOD(Open)(D3DXINCLUDE_TYPE type, LPCSTR name, LPCVOID parentData, LPCVOID* data, UINT* bytes) override;
  STDMETHOD(Close)(LPCVOID data) override;

  // Every distinct file opened, in the order first opened, with its write time as read.
  const IncludedFiles& Opened() const { return opened_; }

 private:
  struct OpenFile {
    std::string path;
    std::vector<char> text;
  };

  const std::string& IncludingPath(LPCVOID parentData) const;
  void Record(const std::string& path, uint64_t writeTime);

  std::string effectPath_;
  uint32_t now_;
  std::map<LPCVOID, OpenFile> open_;  // by the data pointer handed out
  IncludedFiles opened_;
};
