#!/usr/bin/env bash
# Fails unless the DLL exports exactly the ten callbacks, undecorated, and imports only system DLLs.
set -euo pipefail
dll="$1"
objdump=i686-w64-mingw32-objdump
expected="Cleanup
Initialize
OnBeginScene
OnCreateModel
OnDeleteModel
OnDrawIndexedPrimitive
OnDrawPrimitive
OnEndScene
OnLostDevice
OnResetDevice"
exports=$($objdump -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^\t\[/{print $NF;next} t&&!/^\t\[/{t=0}' | sort)
if [ "$exports" != "$expected" ]; then
  echo "check-dll: export table differs from the ten callbacks:" >&2
  diff <(echo "$expected") <(echo "$exports") >&2 || true
  exit 1
fi
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|winmm|d3d9|d3dx9_43|gdiplus|msvcrt|psapi|shlwapi|version)\.dll$'
bad=0
for name in $($objdump -p "$dll" | awk '/DLL Name:/{print tolower($3)}'); do
  if ! [[ "$name" =~ $allowed ]]; then echo "check-dll: imports non-system DLL $name" >&2; bad=1; fi
done
[ $bad -eq 0 ] || exit 1
echo "check-dll: $dll exports the ten callbacks and imports only system DLLs"
