#pragma once

// The id that the launcher, the icon and the metadata share.
inline constexpr char DesktopId[] = "org.tolvane.Tolvane";
// The X11 class of the main window, whichever program opens it: what the
// launcher's StartupWMClass names, and the tolvane program's name.
inline constexpr char MainWindowClass[] = "Tolvane";

// Ties the windows to the installed launcher (the app id on Wayland, the
// desktop file hint on X11) and gives them the icon installed under that id
// in the icon theme, once the first window has been painted (or a second
// later if none is exposed by then). Without an installed icon Qt's default
// stays, silently. Needs the application object and its event loop.
void applyDesktopIdentity();
