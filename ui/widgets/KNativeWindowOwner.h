#pragma once

/** The one native step that keeps a dialog with the window it belongs to: the X11 window
    property WM_TRANSIENT_FOR. A window manager keeps a transient window above its owner, gives
    it the focus when it appears and does not hide it behind the owner, which the framework's
    windows alone do not ask for. Kept free of framework headers: Xlib's macros clash with the
    framework's names. */
namespace KNativeWindowOwner
{
    /** Records on the display that the native window (a peer's native handle) belongs to the
        owner's. Made before the window is first shown, a window manager reads it as it maps
        the window. False when either handle is null or no display can be reached. Message
        thread. */
    bool KsetTransientFor (void* window, void* owner);
}
