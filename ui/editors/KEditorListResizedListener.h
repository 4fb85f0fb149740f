#pragma once

/** Told by a list table of an editor the size it takes after each refresh, so that the editor
    can size its container and itself to the list. Message thread only. */
class KEditorListResizedListener
{
public:
    virtual ~KEditorListResizedListener() = default;

    virtual void KeditorListResized (int width, int height) = 0;
};
