// The about box of the popup's last command.
#pragma once

// Shows the version and credit with the plug-in's icon, owned by the host's main window.
void ShowAboutBox();
