/*
 * Links the scopes of a thread into a stack through previous, so that static calls deep inside a
 * load reach the current one without being handed it.
 */
#include "model/KRefusedObject.h"

#include "foundation/KLogger.h"
#include "foundation/KReadRecord.h"
#include "model/KObjectXmlNames.h"

namespace
{
    thread_local KRefusedObjectScope* currentRefusedObjectScope = nullptr;
}

// Scopes must end in the reverse order of their making, as local variables do, because the
// destructor just puts the saved pointer back.
KRefusedObjectScope::KRefusedObjectScope() noexcept : previous (currentRefusedObjectScope)
{
    currentRefusedObjectScope = this;
}

KRefusedObjectScope::~KRefusedObjectScope()
{
    currentRefusedObjectScope = previous;
}

void KRefusedObjectScope::Knote (const juce::XmlElement& element)
{
    if (auto* scope = currentRefusedObjectScope; scope != nullptr && scope->refused.isEmpty())
        scope->refused = KdescribeElement (element);
}

void KRefusedObjectScope::KnoteLeftOut (const juce::XmlElement& element, const juce::String& owner, const juce::String& why)
{
    // The warning is written even when no scope is open; just the count needs one.
    KUtility::KwriteLogText (K_LOG_WARNING, owner + ": Element " + KdescribeElement (element) + " " + why + ": left out. Skipping");
    if (auto* scope = currentRefusedObjectScope)
        ++scope->leftOut;
}

juce::String KRefusedObjectScope::KdescribeElement (const juce::XmlElement& element)
{
    return KUtility::KdescribeXmlElement (element);
}
