#pragma once

#include "project/KNamedContainer.h"

class KProjectScheduleComponent;

/** A scheduler: the list of timed preset recalls (KProjectScheduleComponent children) of the
    project, of a site-master device or of a console device. The factory gives it a name
    registry, so entry names are unique within it. Saved as the element SCHEDULER; for the
    devices it writes "systemScheduler.conf".

    Owns its entries. Container kind 5. Message thread. */
class KProjectScheduleContainer : public KNamedContainer
{
public:
    /** Layout code of the scheduler editor for the editor panel. */
    static constexpr int kSchedulerEditorLayout = 3;

    /** Accepts SCHEDULE_OBJECT children. */
    KProjectScheduleContainer();
    ~KProjectScheduleContainer() override;

    /** Layout code 3, then one scheduler editor (object ID 220015) made through the object
        factory with the parent view as parent and this container (as KBaseObject*) as the
        extra argument; false when the factory makes none. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** The whole SCHEDULER element with its entries; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** Writes "systemScheduler.conf" into the application data folder through the safe save,
        replacing a file of that name, and sets the digest to the MD5 text of what was written
        (empty until then). Fails, logged, when the folder is not set, the name is a folder or
        no file can be made there. An entry that cannot be written (its type has no text, for
        one) or a write the disk refuses sets the error code to 2 and appends "\nError
        generating config file." to the error text. On every failure the file of the last
        compile is left as it was: an upload, which stops at a failed compile, never finds a
        cut file. */
    bool KcompileScheduler (juce::String& digest, int& errorCode, juce::String& errorText);

    /** Inserts every entry, in child order, into the list sorted by name (case-sensitive) or
        by start time; an entry equal to one the search meets goes after it. */
    void KgetScheduleList (juce::Array<KProjectScheduleComponent*>& list, bool byName);

    /** Renames the entry; the same name is no change. False, with the reason, when it is no
        entry here, the name is empty or already used. */
    bool KrenameSchedule (KProjectScheduleComponent* entry, const juce::String& newName, juce::String& message);

    /** Removes the entry; false, with the reason, when it is no entry here. */
    bool KdeleteSchedule (KProjectScheduleComponent* entry, juce::String& message);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectScheduleContainer)
};
