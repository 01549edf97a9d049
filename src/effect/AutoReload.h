// The Auto Reload switch: while on, effects whose files change are loaded again.
#pragma once

// On when the plug-in loads; the host menu toggles it; it lives only while the plug-in is loaded.
bool AutoReload();
void SetAutoReload(bool on);
