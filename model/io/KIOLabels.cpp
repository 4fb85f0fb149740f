#include "model/io/KIO.h"

#include "model/io/KLink.h"

namespace
{
    /** Marks a point as being inside a label walk, so that a walk coming round a loop of the
        schematic back to it ends there instead of recursing without end. */
    class KIOLabelWalkScope
    {
    public:
        explicit KIOLabelWalkScope (bool& flag) : walking (flag), entered (! flag) { walking = true; }
        ~KIOLabelWalkScope() { if (entered) walking = false; }

        bool KisReentry() const noexcept { return ! entered; }

    private:
        bool& walking;
        bool entered;
        JUCE_DECLARE_NON_COPYABLE (KIOLabelWalkScope)
    };
}

// The label walks. A point hands a walk that arrives with a sender to its component, which
// may hand it on to its matching output point; an output point with the propagate flag hands
// it along its links to their destination points.
bool KIO::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& text, juce::String& message)
{
    KIOLabelWalkScope scope (inLabelWalk);
    if (scope.KisReentry())
        return true;

    if (sender != nullptr)
    {
        auto* parent = dynamic_cast<KComponent*> (KgetParent());
        if (parent == nullptr || ! parent->KcheckLabel (propagate, sender, origin, text, message))
            return false;
    }

    if (propagate && info.behaviour == K_IO_OUTPUT)
    {
        const juce::Array<KLink*> links (outputLinks.begin(), outputLinks.size());
        for (auto* link : links)
            if (! link->KcheckLabel (propagate, this, origin, text, message))
                return false;
    }

    return true;
}

bool KIO::KapplyLabel (bool propagate, KComponent* sender, KComponent* origin, int reserved, const juce::String& text)
{
    KIOLabelWalkScope scope (inLabelWalk);
    if (scope.KisReentry())
        return true;

    KsetPointLabel (text);
    if (! propagate)
        return true;

    if (info.behaviour == K_IO_INPUT)
    {
        auto* parent = dynamic_cast<KComponent*> (KgetParent());
        return parent != nullptr && parent->KapplyLabel (propagate, sender, origin, reserved, text);
    }

    if (info.behaviour == K_IO_OUTPUT)
    {
        const juce::Array<KLink*> links (outputLinks.begin(), outputLinks.size());
        for (auto* link : links)
            if (! link->KapplyLabel (propagate, this, origin, reserved, text))
                return false;
    }

    return true;
}

bool KIO::KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& text)
{
    KIOLabelWalkScope scope (inLabelWalk);
    if (scope.KisReentry())
        return true;

    if (sender != nullptr)
        if (auto* parent = dynamic_cast<KComponent*> (KgetParent()))
            if (! parent->KlabelApplied (propagate, sender, origin, text))
                return false;

    if (propagate && info.behaviour == K_IO_OUTPUT)
    {
        const juce::Array<KLink*> links (outputLinks.begin(), outputLinks.size());
        for (auto* link : links)
            if (! link->KlabelApplied (propagate, this, origin, text))
                return false;
    }

    return true;
}
