#pragma once

#include <juce_core/juce_core.h>

class KComponent;

/** Told by an IO point about the links that start at it. The point views implement it and
    register with the point they show; a point calls its listeners the last registered first,
    and a listener may remove itself during the call. Message thread. */
class KIOListener
{
public:
    virtual ~KIOListener() = default;

    /** A new in-out link starts at the point. */
    virtual void KIONewInputAndOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16 sourceComponentID, int sourceIndex,
                                                               juce::uint16 destinationComponentID, int destinationIndex) = 0;

    /** A new output link starts at the point. */
    virtual void KIONewOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16 sourceComponentID, int sourceIndex,
                                                       juce::uint16 destinationComponentID, int destinationIndex) = 0;

    /** An in-out link / an output link was taken off the point; it may be deleted after the
        call. */
    virtual void KIOInputAndOutputSourceLinkDeletedHandler (KComponent* link) = 0;
    virtual void KIOOutputSourceLinkDeletedHandler (KComponent* link) = 0;

    /** Never sent by a point; other senders use them. */
    virtual void KIOTextCleared() {}
    virtual void KIOTextNumberAppended (int number) { juce::ignoreUnused (number); }
};
