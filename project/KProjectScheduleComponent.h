#pragma once

#include "model/KNamedComponent.h"

/** One timed recall of a project preset: the preset, a start date and time, a repetition
    (0 OneTime, 1 Daily, 2 Weekly, 3 Monthly, 4 Yearly) and an end date. Its name is its label
    in the scheduler editor. Times are milliseconds since 1970-01-01 00:00 UTC; every date and
    time written into the scheduler file is in the computer's local time zone.

    Owned by a schedule container; element SCHEDULE_OBJECT. Message thread. */
class KProjectScheduleComponent : public KNamedComponent
{
public:
    enum KScheduleType : int
    {
        kOneTime = 0,
        kDaily = 1,
        kWeekly = 2,
        kMonthly = 3,
        kYearly = 4
    };

    /** What a change away from OneTime puts the end date after the start. */
    static constexpr juce::int64 kOneDayMilliseconds = 86400000;

    KProjectScheduleComponent();
    ~KProjectScheduleComponent() override;

    /** Preset 1000 (none), start and end the current time, OneTime; then the named
        component's initialisation. */
    void KobjectInitialize() override;

    /** The named component's clone, then preset, start, end and type (a clone that is no
        schedule entry: a log line). */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The named component's attributes (their failure fails the read), then PRESET_ID (200
        when missing), DATETIME (signed decimal, 0 when missing), TYPE (0) and END_DATE. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole SCHEDULE_OBJECT element; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The named component's attributes, then PRESET_ID, DATETIME, END_DATE and TYPE unless
        the preset is 200. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    juce::uint16 KgetPresetID() const noexcept { return presetID; }

    /** Stores the preset without marking the entry modified. */
    void KsetPresetID (juce::uint16 id) noexcept { presetID = id; }

    juce::int64 KgetDateTime() const noexcept { return startTime; }
    juce::int64 KgetEndDate() const noexcept { return endDate; }
    int KgetScheduleType() const noexcept { return scheduleType; }

    // These store the value and mark the entry modified even when the value is unchanged; the
    // container is marked too when the entry's mark changed.
    void KsetDateTime (juce::int64 time);
    void KsetEndDate (juce::int64 time);

    /** Leaving OneTime for another type first sets the end date to one day after the start. */
    void KsetScheduleType (int type);

    /** Writes the entry's SCHEDULE line of the scheduler file, ended by a line feed. False,
        with nothing written, for a type outside 0 to 4 (it has no text in the file) or a time
        the clock cannot convert; otherwise the write's result. */
    bool KwriteScheduleText (juce::OutputStream& stream) const;

    /** The file's name of a type; empty outside 0 to 4. */
    static juce::String KgetScheduleTypeName (int type);

private:
    void kmarkModified();

    juce::uint16 presetID = 0;
    juce::int64 startTime = 0;
    juce::int64 endDate = 0;
    int scheduleType = kOneTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectScheduleComponent)
};
