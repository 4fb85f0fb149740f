#pragma once

#include <juce_core/juce_core.h>

class KGUIIO;
class KGUILink;
class KBaseObject;

/** What an IO point view asks of the view of its component, which passes each request on to
    the display. Called the last registered first, on the message thread. */
class KGUIIOListener
{
public:
    virtual ~KGUIIOListener() = default;

    virtual void KguiIORequestBegin() = 0;
    virtual void KguiIORequestEnd() = 0;
    virtual void KguiIODeSelectRequest (KGUIIO* point) = 0;
    virtual void KguiIOSelectRequest (KGUIIO* point) = 0;
    virtual void KguiIOMultipleSelectRequest (KGUIIO* point) = 0;
    virtual void KguiIOToggleSelectRequest (KGUIIO* point) = 0;
    virtual void KguiIOLinkRemovedRequest (KGUILink* link) = 0;

    /** Sent only by the Dante connection-detail points; the canvas passes them on. */
    virtual void KguiIODanteConnectionRequest (juce::uint32 first, juce::uint32 second, juce::uint32 third) = 0;
    virtual void KguiIODanteLocateIOObjectRequest (juce::uint32 first, juce::uint32 second, juce::uint32 third,
                                                   KBaseObject*& object) = 0;
};
