/*
 * Keeps timed schedule entries as child objects, saves them within the project's XML and compiles
 * them into the configuration file for the devices. The compile first gathers the whole text in
 * memory, each entry writing its own part, then replaces the file on disk and derives the digest
 * from the same bytes. Rename and delete take a pointer to an entry and test that it is a child
 * before they use it.
 */
#include "project/KProjectScheduleContainer.h"

#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlNames.h"
#include "project/KEntryRename.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"

namespace
{
    constexpr int schedulerContainerKind = 5;
    constexpr int schedulerEditorObjectID = 220015;
    constexpr int schedulerErrorCode = 2;
    constexpr const char* schedulerErrorText = "\nError generating config file.";
    constexpr const char* schedulerCannotCreateLog
        = "KProjectScheduleContainer::KcompileScheduler: Cannot create config files. Scheduler NOT saved!";

    void schedulerFail (int& errorCode, juce::String& errorText)
    {
        errorCode = schedulerErrorCode;
        errorText << schedulerErrorText;
    }

    // Opens two elements that KcompileScheduler closes in reverse order after the last entry; a
    // tag changed here must be changed there too.
    juce::String schedulerFileHead()
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n")
             + "<" + KXmlNames::kRoot + ">\n<" + KProjectXml::SCHEDULE_LIST + ">\n";
    }
}

KProjectScheduleContainer::KProjectScheduleContainer()
{
    KsetContainerKind (schedulerContainerKind);
    KsetAcceptedChildTags ({ KProjectXml::SCHEDULE_OBJECT });
}

KProjectScheduleContainer::~KProjectScheduleContainer() = default;

bool KProjectScheduleContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    layoutCode = kSchedulerEditorLayout;
    return kcreateEditorFromFactory (schedulerEditorObjectID, parentView, editors);
}

bool KProjectScheduleContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The qualified call matters: a plain KsaveXML would be this override again and recurse
    // without end. Capturing by reference works because KwriteElement runs the lambda before it
    // returns.
    return KProjectXml::KwriteElement (stream, KProjectXml::SCHEDULER,
                                       [&] { return KNamedContainer::KsaveXML (stream, a, b, c); });
}

bool KProjectScheduleContainer::KcompileScheduler (juce::String& digest, int& errorCode, juce::String& errorText)
{
    // Cleared before the first return, so no failure can leave the digest of an earlier compile
    // with the caller.
    digest.clear();

    // Without an application data folder the name alone would point at the file system's
    // root; that is no place for it.
    const auto folder = KUtility::KgetSystemSettings().appDataFolder.Kget();
    const auto file = folder.isNotEmpty() ? juce::File (folder).getChildFile (KProjectXml::kSchedulerFileName) : juce::File();
    // This failure is only logged: errorCode and errorText keep the caller's values, unlike a
    // failure to build or write the text.
    if (file == juce::File() || file.isDirectory())
    {
        KUtility::KwriteLog (K_LOG_ERROR, schedulerCannotCreateLog);
        return false;
    }

    // The whole text first: an entry that cannot be written fails the compile before the
    // file of the last compile is touched.
    juce::MemoryOutputStream text;
    bool written = KUtility::KwriteStringToStream (text, schedulerFileHead());
    // Stops at the first entry that fails: if the second of three cannot be written, the third is
    // not asked. Children of another type are skipped.
    for (int i = 0; written && i < KgetNumChildren(); ++i)
        if (auto* entry = dynamic_cast<KProjectScheduleComponent*> (KgetChild (i)))
            written = entry->KwriteScheduleText (text);

    written = written
           && KUtility::KwriteStringToStream (text, juce::String ("</") + KProjectXml::SCHEDULE_LIST + ">\n</" + KXmlNames::kRoot + ">");
    if (! written)
    {
        schedulerFail (errorCode, errorText);
        return false;
    }

    // An upload sends this file: it replaces the last compile's file whole or not at all, so
    // that a disk that fills part-way never leaves a cut schedule in its place.
    bool opened = false;
    // The lambda sets opened, which tells the failures apart afterwards: still false means no
    // stream was handed over, true means the write or a later step failed.
    const bool saved = KUtility::KsaveFileSafely (file, [&text, &opened] (juce::OutputStream& stream)
    {
        opened = true;
        return stream.write (text.getData(), text.getDataSize());
    });

    if (! saved)
    {
        if (! opened)
        {
            KUtility::KwriteLog (K_LOG_ERROR, schedulerCannotCreateLog);
            return false;
        }

        KUtility::KwriteLog (K_LOG_ERROR, "KProjectScheduleContainer::KcompileScheduler: Cannot schedule config files. Data NOT saved!");
        schedulerFail (errorCode, errorText);
        return false;
    }

    digest = KUtility::KgetMD5Text (text.getData(), (juce::uint32) text.getDataSize());
    return true;
}

//==============================================================================
namespace
{
    enum ScheduleMessageRow
    {
        kScheduleRenameNotFound = 273,
        kScheduleDeleteNotFound = 278,
        kScheduleNameUsed = 279
    };

    struct ScheduleByName
    {
        static int compareElements (const KProjectScheduleComponent* a, const KProjectScheduleComponent* b)
        {
            return a->KgetName().compare (b->KgetName());
        }
    };

    // Two comparisons instead of a subtraction keep the sign right for wide time values: a
    // difference of 4294967296 cut to a 32-bit int would be 0 and make distinct times look equal.
    struct ScheduleByTime
    {
        static int compareElements (const KProjectScheduleComponent* a, const KProjectScheduleComponent* b)
        {
            return a->KgetDateTime() < b->KgetDateTime() ? -1 : (a->KgetDateTime() > b->KgetDateTime() ? 1 : 0);
        }
    };
}

// The list is not cleared. addSorted finds each place by binary search, so a list that already
// holds entries must be in the requested order. The pointers are borrowed; the container keeps
// ownership.
void KProjectScheduleContainer::KgetScheduleList (juce::Array<KProjectScheduleComponent*>& list, bool byName)
{
    ScheduleByName nameOrder;
    ScheduleByTime timeOrder;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* entry = dynamic_cast<KProjectScheduleComponent*> (KgetChild (i)))
        {
            if (byName)
                list.addSorted (nameOrder, entry);
            else
                list.addSorted (timeOrder, entry);
        }
}

bool KProjectScheduleContainer::KrenameSchedule (KProjectScheduleComponent* entry, const juce::String& newName, juce::String& message)
{
    if (entry == nullptr || ! KisChild (entry))
    {
        message = KUtility::KgetLocalizedMessageText (kScheduleRenameNotFound);
        return false;
    }
    return KProjectEntries::KrenameEntry (*this, *entry, newName, kScheduleNameUsed, message);
}

bool KProjectScheduleContainer::KdeleteSchedule (KProjectScheduleComponent* entry, juce::String& message)
{
    if (entry == nullptr || ! KisChild (entry))
    {
        message = KUtility::KgetLocalizedMessageText (kScheduleDeleteNotFound);
        return false;
    }

    // The container owns the entry, so the caller must treat the pointer as gone after this. The
    // message is left untouched on success.
    KremoveChild (entry);
    return true;
}
