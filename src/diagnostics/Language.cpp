// The chosen language.
#include "diagnostics/Language.h"

namespace {

bool useJapanese = false;

}  // namespace

bool UseJapanese() { return useJapanese; }

void SetUseJapanese(bool japanese) { useJapanese = japanese; }
