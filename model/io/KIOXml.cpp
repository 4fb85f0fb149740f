#include "model/io/KIO.h"

#include "foundation/KCheckedAttributes.h"
#include "model/KElementObject.h"
#include "model/KObjectFactory.h"
#include "model/KObjectIDTable.h"

#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/KRefusedObject.h"
#include "model/io/KLink.h"

namespace
{
    constexpr const char* kLinkLoader = "KIO::KloadXML";

    // Values read when PT or IO is missing; they leave what the kind's initialisation set.
    constexpr int kioNoPointType = 21;
    constexpr int kioNoBehaviour = 99;

    bool kioWriteNumber (juce::OutputStream& stream, const char* name, int value)
    {
        return value == 0 || KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + juce::String (value) + "\"");
    }

    bool kioWriteText (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        return value.isEmpty()
            || KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + KUtility::KescapeXMLText (value) + "\"");
    }
}

bool KIO::KloadXML (const juce::XmlElement& element)
{
    if (! KloadXMLAttribute (element))
        return false;

    if (info.behaviour != K_IO_OUTPUT && info.behaviour != K_IO_INOUT)
        return true;

    for (auto* child : element.getChildWithTagNameIterator (KObjectXml::OLD_LINK_ELEMENT))
    {
        auto link = KObjectFactory::KcreateObjectAs<KLink> (KgetLinkObjectID(), this, nullptr);
        if (link == nullptr || ! link->KloadXML (*child))
        {
            KRefusedObjectScope::Knote (*child);
            KUtility::KwriteLogText (K_LOG_ERROR, "KIO::KloadXML: Error loading OLD Link for point #" + juce::String (info.number));
            return false;
        }

        const bool added = info.behaviour == K_IO_OUTPUT ? KaddOutputLink (link.get()) : KaddInOutSourceLink (link.get());
        if (! added)
        {
            KRefusedObjectScope::Knote (*child);
            KUtility::KwriteLogText (K_LOG_ERROR, "KIO::KloadXML: Error Adding OLD Link for point #" + juce::String (info.number));
            return false;
        }

        link.release(); // the point owns it now
    }

    return true;
}

bool KIO::kloadLinkElements (const juce::XmlElement& element, const juce::String& linkElementName, const juce::String& refusalLogText)
{
    // Only an output or in-out point owns links, each of the point's own kind: a link element
    // of another kind, or under an input point, is left out, and counted so that the user
    // hears of it before a save drops it.
    const bool ownsLinks = info.behaviour == K_IO_OUTPUT || info.behaviour == K_IO_INOUT;
    for (auto* child : element.getChildIterator())
        if (KIOPointTypes::KisLinkElementName (child->getTagName()) && ! (ownsLinks && child->getTagName().equalsIgnoreCase (linkElementName)))
            KRefusedObjectScope::KnoteLeftOut (*child, kLinkLoader);

    if (! ownsLinks)
        return true;

    for (auto* child : element.getChildWithTagNameIterator (linkElementName))
    {
        // The element names the link's own class: a link keeps its kind whatever the point's.
        // One that names no class is left out, and counted so that the user hears of it
        // before a save drops it; a link stands alone, so the point and its other links read on.
        int objectID = kNoObjectID;
        switch (KObjectXml::KreadElementClass (*child, objectID))
        {
            case KObjectXml::KElementClass::named:
                break;
            case KObjectXml::KElementClass::none:
                KRefusedObjectScope::KnoteLeftOut (*child, kLinkLoader);
                continue;
            case KObjectXml::KElementClass::damaged:
            default:
                KRefusedObjectScope::Knote (*child);
                return false;
        }

        // A link of another kind would be saved under a name that this point does not read
        // back, and the next save would drop it.
        auto link = KObjectXml::KmakeObjectFromElementAs<KLink> (*child, objectID, this, kLinkLoader);
        if (link == nullptr)
            return false;

        if (! (info.behaviour == K_IO_OUTPUT ? KaddOutputLink (link.get()) : KaddInOutSourceLink (link.get())))
        {
            KRefusedObjectScope::Knote (*child);
            KUtility::KwriteLogText (K_LOG_ERROR, refusalLogText);
            return false;
        }

        link.release(); // the point owns it now
    }

    return true;
}

bool KIO::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KComponent::KloadXMLAttribute (element))
        return false;

    const int type = KUtility::KreadIntAttribute<int> (element, KObjectXml::PT, kioNoPointType);
    const int behaviour = KUtility::KreadIntAttribute<int> (element, KObjectXml::IO, kioNoBehaviour);
    info.number = KUtility::KreadIntAttribute<int> (element, KObjectXml::NU, 0);
    groupTypeValue = KUtility::KreadIntAttribute<int> (element, KObjectXml::GT, 0);
    groupIndexValue = KUtility::KreadIntAttribute<int> (element, KObjectXml::GI, 0);
    label = KUtility::KreadLineTextAttribute (element, KObjectXml::LBL);
    baseLabel = KUtility::KreadLineTextAttribute (element, KObjectXml::BLBL);

    // A kind is of its own type. Another type read into it would not last: the kind saves no
    // PT for type 0, so that the next open gave it back its own type, and a save of another
    // type under the kind's element was read back as what was saved, not as what was read.
    // The kind keeps its type from the first save on.
    if (const int kindType = KgetKindPointType(); type != kioNoPointType && kindType >= 0 && type != kindType)
        KUtility::KwriteLogText (K_LOG_WARNING, "KIO::KloadXML: Point type " + juce::String (type) + " of point #" + juce::String (info.number)
                                                    + " is not its kind's type " + juce::String (kindType) + ". The kind's type kept");
    else if (type != kioNoPointType)
        info.pointType = type;

    if (behaviour != kioNoBehaviour)
        info.behaviour = behaviour;

    return true;
}

bool KIO::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    if (! KsaveXMLAttribute (stream, b, c) || ! KUtility::KwriteStringToStream (stream, ">"))
        return false;

    // A link that cannot be written fails the point, and with it the file being saved.
    for (auto* link : outputLinks)
        if (! link->KsaveXML (stream, a, b, c))
            return false;

    for (auto* link : inOutSourceLinks)
        if (! link->KsaveXML (stream, a, b, c))
            return false;

    return true;
}

bool KIO::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KComponent::KsaveXMLAttribute (stream, b, c)
        && kioWriteText (stream, KObjectXml::LBL, label)
        && kioWriteText (stream, KObjectXml::BLBL, baseLabel)
        && kioWriteNumber (stream, KObjectXml::GT, groupTypeValue)
        && kioWriteNumber (stream, KObjectXml::GI, groupIndexValue)
        && kioWriteNumber (stream, KObjectXml::PT, info.pointType)
        && kioWriteNumber (stream, KObjectXml::IO, info.behaviour)
        && kioWriteNumber (stream, KObjectXml::NU, info.number);
}
