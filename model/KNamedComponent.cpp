/*
 * Keeps a component's name in step with the name table of its parent and passes it on to the
 * property list, the BOM record, the web script and the DXF drawing. An edit enters through
 * KsetPropertyData, which turns away unchanged and empty names, and goes on to KreplaceName, which
 * deals with the table. Initialising, cloning and loading write the field directly and do not
 * consult the table. Loading, saving and the property, web and DXF output stop when the
 * KSizableComponent step fails, so the part added here follows a complete base part.
 */
#include "model/KNamedComponent.h"

#include "dsp/KBOMData.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "model/KContainerAccess.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"

namespace
{
    constexpr int kPropertyName = 1;
    constexpr int kMessageEmptyName = 90;
    constexpr int kMessageNameUsed = 155;
    constexpr const char* kInitialName = "Name";

    // The name strip lies inside the box, 3 units in from its sides and 2 below its top.
    constexpr int kNameStripInset = 3;
    constexpr int kNameStripDrop = 2;
    constexpr int kNameStripHeight = 15;
    constexpr juce::uint16 kNameStripCornerRadius = 4;
    constexpr int kNameStripAttachment = 5; // middle centre
}

KNamedComponent::KNamedComponent() = default;
KNamedComponent::~KNamedComponent() = default;

void KNamedComponent::KobjectInitialize()
{
    // Written straight to the field, with no claim on a name table, so two fresh components can
    // both carry this name.
    name = kInitialName;
    KSizableComponent::KobjectInitialize();
}

void KNamedComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KSizableComponent::KobjectClone (clone, flag);
    if (clone == nullptr)
        return;

    if (auto* named = dynamic_cast<KNamedComponent*> (clone))
        named->name = name;
    else
        KUtility::KwriteLog (K_LOG_ERROR, "KNamedComponent::KobjectClone: Invalid object type!");
}

bool KNamedComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KSizableComponent::KloadXMLAttribute (element))
        return false;

    name = KUtility::KreadLineTextAttribute (element, KObjectXml::NAME);
    return true;
}

bool KNamedComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KSizableComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // An empty name counts as success with nothing written.
    return name.isEmpty() || kwriteAttribute (stream, KObjectXml::NAME, KUtility::KescapeXMLText (name));
}

bool KNamedComponent::KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2)
{
    if (! KSizableComponent::KgetPropertyData (list, allowed1, allowed2))
        return false;

    // The second argument is false only when both permissions are given and the component is
    // editable; allowed1 true with allowed2 false gives true.
    list.KsetProperty (kPropertyName, ! (allowed1 && allowed2 && KisEditable()), name);
    return true;
}

// True means that the base class took the property or that the name changed. False covers several
// cases alike: a number neither class knows, a value equal to the present name (no message) and a
// refused name (after a message).
bool KNamedComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KSizableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber != kPropertyName)
        return false;

    const auto newName = value.toString();
    if (newName == name)
        return false;

    // Has to come before KreplaceName, which does not test for an empty name.
    if (newName.isEmpty())
    {
        KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (kMessageEmptyName));
        return false;
    }

    if (! KreplaceName (newName))
    {
        KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (kMessageNameUsed));
        return false;
    }

    KsetModifiedAndNotifyParent (true);
    return true;
}

void KNamedComponent::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                                    bool mainItem, int& firstCounter, int& secondCounter)
{
    // Without a record the base step is skipped too, and added tells the caller so.
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KNamedComponent::KfillBOMList: null bomData");
        added = false;
        return;
    }

    // The record gets the address of the member, not a copy: it follows later renames and must not
    // be read once this component is gone.
    record->name = &name;
    KSizableComponent::KfillBOMList (record, add, added, records, mainItem, firstCounter, secondCounter);
}

bool KNamedComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                         int& pageIndex, int& objectCounter)
{
    if (! KSizableComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    // Line feeds become blanks as the page shows the label on one line; the rest is escaped so
    // that no name can end the string literal or the script element.
    const auto label = KUtility::KescapeJavaScriptText (KUtility::KreplaceNewLinesWithSpaces (name));
    // The script stream must not be null, as it is dereferenced without a test. The name Gain
    // gives objLabel:"Gain", with the closing comma, so more script text has to follow.
    return KUtility::KwriteStringToStream (*script, "objLabel:\"" + label + "\",\n");
}

bool KNamedComponent::KreplaceName (const juce::String& newName)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (newName == name)
        return true;

    // A component without a parent ends here too, as the cast of a null pointer gives null.
    // Keeping the present name has succeeded above and needs no container.
    auto* container = dynamic_cast<KNameRegistry*> (KgetParent());
    if (container == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KNamedComponent::KreplaceName: Error container is null");
        return false;
    }

    // Reserve first, release second: when the new name is refused, the table still holds the old
    // one and the component is unchanged. The other order would leave it with a name the table had
    // already given up.
    if (! container->KreserveChildName (newName))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KNamedComponent::KreplaceName: Cannot use name :" + newName + " in container");
        return false;
    }

    if (! container->KreleaseChildName (name))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KNamedComponent::KreplaceName: Cannot release name :" + name + " in container");
        return false;
    }

    // Changed last, since the release above needs the old name.
    name = newName;
    return true;
}

bool KNamedComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                          int& handleCounter, juce::uint32 colour)
{
    if (! KSizableComponent::KexportDXFColoured (stream, origin, size, handleCounter, colour))
        return false;

    // Casts across to an interface that a subclass may add; where it is absent the result is null
    // and the strip is drawn. The answer is true because a page is complete without a strip.
    if (auto* container = dynamic_cast<KContainerContent*> (this); container != nullptr && container->KisDrawingPage())
        return true;

    const int left = kgetDXFLeft (origin) + kNameStripInset;
    // Subtracted because y grows upwards in DXF. A box at left 10, top 50 and width 100 gets a
    // strip that starts at 13, 48 and is 94 wide.
    const int top = kgetDXFTop (origin) - kNameStripDrop;
    const int stripWidth = KgetWidth() - 2 * kNameStripInset;
    // The bar goes out before the text, and a failed bar leaves the text unwritten.
    return KUtility::KwriteDXFHatchRectangle (stream, handleCounter, left, top, stripWidth, kNameStripHeight, kNameStripCornerRadius,
                                              kgetDXFColour (KgetComponentColour()))
        && KUtility::KwriteDXFMText (stream, handleCounter, name, stripWidth, kNameStripHeight, (float) (KgetFontSize() / 2),
                                     kNameStripAttachment, kgetDXFColour (KgetTextColour()), left, top);
}
