#pragma once

/** The native step that keeps a new window where the console places it. A window manager
    places a new top-level window by rules of its own unless the window's size hints say that
    its position was chosen for it. The framework writes that mark when it moves a window, but
    drops it again whenever it renews a resizable window's size limits, and it moves its
    window only when its own record of the place changes, while the new window may still lie
    where it was made: some dialogs appeared where the window manager's rules put them, at the
    screen's top left over the console's menu bar. Kept free of framework headers: Xlib's
    macros clash with the framework's names. */
namespace KNativeWindowPlacement
{
    /** Moves the native window (not yet shown) there, in physical pixels, and marks that
        place as chosen for it, keeping the size limits its hints hold: a window manager puts
        the top left of its frame there (the caller leaves room for the frame). Written on the framework's own display
        connection, in order with the framework's requests, so that a window manager reads it
        when the window is shown next; call it last before showing the window. False when the
        handle is null or the framework has no display connection. Message thread. */
    bool KkeepPosition (void* window, int x, int y, int width, int height);

    /** True when the window manager has shown the window (it is mapped and viewable). */
    bool KisShown (void* window);

    /** Sends the window a notice that its place changed, as a window manager sends one when it
        moves the frame round a window, so that the framework reads the window's place on the
        screen anew. False when the handle is null or the framework has no display connection.
        Message thread. */
    bool KannouncePlace (void* window);
}
