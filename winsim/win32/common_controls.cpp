// InitCommonControlsEx: the list view and tab control classes exist only once a program asked
// for them, so a dialog that names them before fails to be created, as it does on Windows.
#include "desktop.h"
#include "winsim/commctrl.h"

extern "C" BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  winsim::detail::RegisterCommonControlClasses(icc->dwICC);
  return TRUE;
}
