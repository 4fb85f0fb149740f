/*
 * Keeps the links between processor channels in memory and carries them to and from an XML file.
 * Loading parses the file and appends its records to the list that the setters change and the
 * queries search from the front. Saving walks the same list and writes the linked records through
 * small helpers that pass a failed write up to the caller. Since a save replaces the whole file
 * with what the list holds, the load has to come first, or the links in the file are lost.
 */
#include "foundation/KDeviceLinkTable.h"

#include "foundation/KAppFolders.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KUserFiles.h"
#include "foundation/KXmlNames.h"
#include "foundation/KXmlText.h"

#include <cstring>
#include <memory>

namespace
{
    // The static holds the owning pointer, not the table, so that KdeleteInstance can empty it and
    // KgetInstance can fill it again.
    std::unique_ptr<KDeviceLinkTable>& deviceLinkTableInstance()
    {
        static std::unique_ptr<KDeviceLinkTable> instance;
        return instance;
    }

    bool writeText (juce::OutputStream& stream, const char* text)
    {
        return stream.write (text, std::strlen (text));
    }

    bool writeAttribute (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        // The && chain stops at the first failed write. The value goes out without XML escaping,
        // so it must hold no quotes, ampersands or angle brackets; the callers here pass decimal
        // numbers only.
        return writeText (stream, KXmlText::kSpace) && writeText (stream, name) && writeText (stream, KXmlText::kEquals)
               && writeText (stream, KXmlText::kQuote) && writeText (stream, value.toRawUTF8())
               && writeText (stream, KXmlText::kQuote);
    }

    bool writeTag (juce::OutputStream& stream, const char* opening, const char* tag)
    {
        return writeText (stream, opening) && writeText (stream, tag) && writeText (stream, KXmlText::kClose);
    }

    /** The leading decimal of an attribute (blanks, sign, digits), as the file has always been
        read; a missing attribute gives the fallback. */
    juce::uint64 readLeadingNumber (const juce::XmlElement& element, const char* name, juce::uint64 fallback)
    {
        // Only a missing attribute takes the fallback; one that is present goes to the parser
        // whatever its text.
        if (! element.hasAttribute (name))
            return fallback;
        return KUtility::KparseLeadingInteger64 (element.getStringAttribute (name));
    }

    int readLeadingInt (const juce::XmlElement& element, const char* name, int fallback)
    {
        if (! element.hasAttribute (name))
            return fallback;
        return KUtility::KparseLeadingInteger (element.getStringAttribute (name));
    }

    juce::File deviceLinksFile()
    {
        return KUtility::KgetAppDataFile (KXmlNames::kDeviceLinksFileName);
    }

    // The table is written over the file at exit: a file that is not read whole goes aside first.
    constexpr KUserFileKind kDeviceLinksFileKind { "KDeviceLinkTable::KloadDeviceLinksXML", "device link file",
                                                   KXmlNames::kDeviceLinks, "no link is read from it" };
}

bool KDeviceLink::KwriteXMLAttributes (juce::OutputStream& stream) const
{
    return writeAttribute (stream, KXmlNames::kDeviceLinkID, juce::String (deviceID))
           && writeAttribute (stream, KXmlNames::kDeviceLinkSide, juce::String (side))
           && writeAttribute (stream, KXmlNames::kDeviceLinkChannel, juce::String ((int) channel))
           && writeAttribute (stream, KXmlNames::kDeviceLinkGroup, juce::String (linkGroup));
}

bool KDeviceLink::KwriteXML (juce::OutputStream& stream) const
{
    // The start tag is put together piece by piece because writeTag closes the bracket right after
    // the name and leaves no room for attributes.
    return writeText (stream, KXmlText::kNewline) && writeText (stream, KXmlText::kOpen)
           && writeText (stream, KXmlNames::kDevice) && KwriteXMLAttributes (stream)
           && writeText (stream, KXmlText::kClose) && writeText (stream, KXmlText::kNewline)
           && writeTag (stream, KXmlText::kOpenEnd, KXmlNames::kDevice);
}

KDeviceLinkTable* KDeviceLinkTable::KgetInstance()
{
    // Bound by reference, so the assignment below fills the static itself.
    auto& instance = deviceLinkTableInstance();
    if (instance == nullptr)
        instance = std::make_unique<KDeviceLinkTable>();
    return instance.get();
}

void KDeviceLinkTable::KdeleteInstance()
{
    deviceLinkTableInstance().reset();
}

int KDeviceLinkTable::KfindLink (juce::uint64 deviceID, int side, juce::uint8 channel) const
{
    // The first match decides even when its link was cleared, so -1 means either a cleared record
    // or none at all.
    for (const auto* link : links)
        if (link->KisChannel (deviceID, side, channel))
            return link->linkGroup;
    return -1;
}

void KDeviceLinkTable::KsetLink (juce::uint64 deviceID, int side, int linkGroup, juce::uint8 channel)
{
    for (auto* link : links)
    {
        if (link->KisChannel (deviceID, side, channel))
        {
            // Reusing the record, a cleared one included, keeps its place in the table and so the
            // numbering that KgetLinkedChannel gives.
            link->linkGroup = linkGroup;
            return;
        }
    }

    links.add (std::make_unique<KDeviceLink> (deviceID, side, linkGroup, channel));
}

void KDeviceLinkTable::KremoveLink (juce::uint64 deviceID, int side, juce::uint8 channel)
{
    for (auto* link : links)
    {
        if (link->KisChannel (deviceID, side, channel))
        {
            // The record stays in the list: KsetLink can link it again in the same place, and
            // KwriteDeviceLinks passes over it because its group is below 0.
            link->linkGroup = -1;
            return;
        }
    }
}

int KDeviceLinkTable::KcountLinkedChannels (juce::uint64 deviceID, int side, int linkGroup) const
{
    int count = 0;
    // A linkGroup of -1 counts the cleared records of that device and side.
    for (const auto* link : links)
        if (link->KisInGroup (deviceID, side, linkGroup))
            ++count;
    return count;
}

juce::uint8 KDeviceLinkTable::KgetLinkedChannel (juce::uint64 deviceID, int side, int linkGroup, int n) const
{
    // n drops only at records of the group, because && skips the decrement for the others. With
    // channels 3, 5 and 7 in the group and n = 1, channel 3 lowers n to 0 and channel 5 is
    // returned. Channel 0 can also be a real answer, so keep n below KcountLinkedChannels to tell
    // it from "no such record".
    for (const auto* link : links)
        if (link->KisInGroup (deviceID, side, linkGroup) && n-- == 0)
            return link->channel;
    return 0;
}

bool KDeviceLinkTable::KwriteDeviceLinks (juce::OutputStream& stream) const
{
    if (! (writeText (stream, KXmlText::kNewline) && writeTag (stream, KXmlText::kOpen, KXmlNames::kDeviceLinks)))
        return false;

    // Every record write counts: a file cut short in a record would lose the links after it.
    for (const auto* link : links)
        if (link->linkGroup >= 0 && ! link->KwriteXML (stream))
            return false;

    return writeText (stream, KXmlText::kNewline) && writeTag (stream, KXmlText::kOpenEnd, KXmlNames::kDeviceLinks)
           && writeText (stream, KXmlText::kNewline);
}

bool KDeviceLinkTable::KsaveDeviceLinksXML() const
{
    const auto result = KUtility::KsaveEnvelopedXMLFile (deviceLinksFile(), KXmlNames::kDeviceLinksFileName,
                                                         K_XML_TYPE_DEVICE_LINKS,
                                                         [this] (juce::OutputStream& stream) { return KwriteDeviceLinks (stream); });
    return result == K_SAVE_OK;
}

void KDeviceLinkTable::KloadDeviceLinksXML()
{
    const auto file = deviceLinksFile();
    // Without content there is nothing to read or to set aside, so this counts as an empty table
    // and not as a refused file.
    if (! file.existsAsFile() || file.getSize() == 0)
        return;

    const auto root = KUtility::KreadUserFile (file, kDeviceLinksFileKind);
    if (root == nullptr)
        return;

    if (! KreadDeviceLinks (*root))
    {
        // The shared description is constant, so a copy takes the wording for a partial read; the
        // records appended before the stop remain in the table.
        auto partly = kDeviceLinksFileKind;
        partly.consequence = "only the links before it are read";
        KUtility::KrefuseUserFile (file, partly, "a record without a link group ends what can be read");
    }
}

bool KDeviceLinkTable::KreadDeviceLinks (const juce::XmlElement& root)
{
    for (const auto* group : root.getChildIterator())
    {
        // Other elements under the root are skipped without ending the read.
        if (! group->getTagName().equalsIgnoreCase (KXmlNames::kDeviceLinks))
            continue;

        for (const auto* element : group->getChildIterator())
        {
            if (! element->getTagName().equalsIgnoreCase (KXmlNames::kDevice))
                continue;

            // IDs are written unsigned, so they are read unsigned: every written ID comes back.
            const auto deviceID = readLeadingNumber (*element, KXmlNames::kDeviceLinkID, 0);
            const auto side = readLeadingInt (*element, KXmlNames::kDeviceLinkSide, 0);
            // A missing group attribute reads as -1 and therefore ends the reading just like a
            // written negative one.
            const auto linkGroup = readLeadingInt (*element, KXmlNames::kDeviceLinkGroup, -1);
            // Keeps the low eight bits, the width of a channel: 258 in the file would become 2.
            const auto channel = (juce::uint8) (readLeadingNumber (*element, KXmlNames::kDeviceLinkChannel, 0) & 0xff);

            // An unlinked record is never written, so one in the file ends what can be trusted.
            if (linkGroup < 0)
                return false;

            links.add (std::make_unique<KDeviceLink> (deviceID, side, linkGroup, channel));
        }
    }
    // Also reached when the root has no matching group at all; the table is then unchanged and
    // nothing is refused.
    return true;
}
