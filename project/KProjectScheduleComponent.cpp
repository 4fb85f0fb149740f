/*
 * Stores when a project preset is to be recalled and writes that in two forms. The project form is
 * a SCHEDULE_OBJECT element with raw millisecond times and a numeric type; the scheduler form is
 * one SCHEDULE line with the type's name and local calendar fields. The time and type setters end
 * in kmarkModified, which passes a new mark on to the parent, while loading and cloning write the
 * fields directly. The type is range-checked when the scheduler line is written, not when it is
 * stored.
 */
#include "project/KProjectScheduleComponent.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "project/KProjectXmlNames.h"
#include "project/KProjectXmlForms.h"

#include <ctime>

namespace
{
    // These repeat kNoPreset and kLastPowerOffPreset of KProjectPreset and must stay equal to
    // them, since an entry refers to its preset by number.
    constexpr juce::uint16 scheduleNoPreset = 1000;
    constexpr juce::uint16 scheduleLastPowerOffPreset = 200;

    // Indexed by KScheduleType, so the order must match the enum.
    constexpr const char* scheduleTypeNames[] = { "OneTime", "Daily", "Weekly", "Monthly", "Yearly" };

    /** The local calendar fields of a time in milliseconds since 1970 UTC; false when the
        clock library cannot convert it. Earlier than 1970 counts back whole seconds. */
    bool scheduleLocalTime (juce::int64 milliseconds, std::tm& fields)
    {
        auto seconds = milliseconds / 1000;
        // Division rounds toward zero, so a negative remainder needs one second less: -1500 gives
        // -1, then -2, while -2000 stays at -2.
        if (milliseconds % 1000 < 0)
            --seconds;

        const auto time = (std::time_t) seconds;
        // localtime_r fills the caller's structure, so converting the end cannot overwrite the
        // start, as it could in localtime's shared buffer.
        return localtime_r (&time, &fields) != nullptr;
    }

    juce::String scheduleDateText (const std::tm& fields)
    {
        // tm_year counts from 1900 and tm_mon from 0, so 100, 0 and 7 give 2000-01-07.
        return juce::String::formatted ("%04d-%02d-%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
    }

    juce::String scheduleAttribute (const char* name, const juce::String& value)
    {
        // The value goes in unescaped, which suits the numbers, dates, times and fixed type names
        // passed here; free text would need escaping first.
        return juce::String (" ") + name + "=\"" + value + "\"";
    }
}

KProjectScheduleComponent::KProjectScheduleComponent() = default;
KProjectScheduleComponent::~KProjectScheduleComponent() = default;

void KProjectScheduleComponent::KobjectInitialize()
{
    presetID = scheduleNoPreset;
    startTime = juce::Time::currentTimeMillis();
    endDate = juce::Time::currentTimeMillis();
    scheduleType = kOneTime;
    KNamedComponent::KobjectInitialize();
}

void KProjectScheduleComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KNamedComponent::KobjectClone (clone, flag);
    if (clone == nullptr)
        return;

    auto* entry = dynamic_cast<KProjectScheduleComponent*> (clone);
    if (entry == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectScheduleComponent::KobjectClone: Invalid object type!");
        return;
    }

    entry->presetID = presetID;
    entry->startTime = startTime;
    entry->endDate = endDate;
    entry->scheduleType = scheduleType;
}

bool KProjectScheduleComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KNamedComponent::KloadXMLAttribute (element))
        return false;

    // A missing PRESET_ID reads as 200, the number for which KsaveXMLAttribute leaves it out.
    presetID = KProjectXml::KgetUInt16Attribute (element, KProjectXml::PRESET_ID, scheduleLastPowerOffPreset);
    startTime = KProjectXml::KgetInt64Attribute (element, KProjectXml::DATETIME);
    scheduleType = KDefinitionXml::KgetIntegerAttribute (element, KProjectXml::TYPE, kOneTime);
    endDate = KProjectXml::KgetInt64Attribute (element, KProjectXml::END_DATE);
    return true;
}

bool KProjectScheduleComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, KProjectXml::SCHEDULE_OBJECT,
                                       [&] { return KNamedComponent::KsaveXML (stream, a, b, c); });
}

bool KProjectScheduleComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KNamedComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    if (presetID == scheduleLastPowerOffPreset)
        return true;

    return kwriteAttribute (stream, KProjectXml::PRESET_ID, juce::String (presetID))
        && kwriteAttribute (stream, KProjectXml::DATETIME, juce::String (startTime))
        && kwriteAttribute (stream, KProjectXml::END_DATE, juce::String (endDate))
        && kwriteAttribute (stream, KProjectXml::TYPE, juce::String (scheduleType));
}

//==============================================================================
void KProjectScheduleComponent::KsetDateTime (juce::int64 time)
{
    startTime = time;
    kmarkModified();
}

void KProjectScheduleComponent::KsetEndDate (juce::int64 time)
{
    endDate = time;
    kmarkModified();
}

// The old type has to be tested before it is overwritten. Going from OneTime to Weekly, a start of
// 1000 sets the end to 86401000; going from Weekly to Monthly leaves the end as it is.
void KProjectScheduleComponent::KsetScheduleType (int type)
{
    // A one-time entry's end date means nothing; a repetition starts with one day.
    if (type != scheduleType && scheduleType == kOneTime)
        endDate = startTime + kOneDayMilliseconds;

    scheduleType = type;
    kmarkModified();
}

void KProjectScheduleComponent::kmarkModified()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KsetModified (true))
        if (auto* parent = dynamic_cast<KComponent*> (KgetParent()))
            parent->KsetModified (true);
}

juce::String KProjectScheduleComponent::KgetScheduleTypeName (int type)
{
    // Guards the array index: 4 gives Yearly, while 5 and -1 give an empty string, which
    // KwriteScheduleText takes as invalid.
    if (type < kOneTime || type > kYearly)
        return {};

    return scheduleTypeNames[type];
}

bool KProjectScheduleComponent::KwriteScheduleText (juce::OutputStream& stream) const
{
    // A type read from a file can lie outside the table; the devices know no text for it.
    const auto typeName = KgetScheduleTypeName (scheduleType);
    if (typeName.isEmpty())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectScheduleComponent::KwriteScheduleText: Invalid schedule type:" + juce::String (scheduleType));
        return false;
    }

    std::tm start {};
    std::tm end {};
    // For a one-time entry the start is converted twice, so the stored end date has no effect and
    // both dates come out equal.
    if (! scheduleLocalTime (startTime, start) || ! scheduleLocalTime (scheduleType == kOneTime ? startTime : endDate, end))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectScheduleComponent::KwriteScheduleText: Invalid schedule time");
        return false;
    }

    // The end supplies only its date; the time, month and day fields come from the start. Months
    // are shifted to 1 to 12, while tm_wday stays 0 to 6 from Sunday, so a Monday in January gives
    // MONTH 1 and DAY_OF_WEEK 1. Seconds are dropped: 08:05:59 becomes 08:05.
    const auto line = juce::String ("<") + KProjectXml::SCHEDULE
                    + scheduleAttribute (KProjectXml::TYPE, typeName)
                    + scheduleAttribute (KProjectXml::PRESET, juce::String (presetID))
                    + scheduleAttribute (KProjectXml::START_DATE, scheduleDateText (start))
                    + scheduleAttribute (KProjectXml::END_DATE, scheduleDateText (end))
                    + scheduleAttribute (KProjectXml::TIME, juce::String::formatted ("%02d:%02d", start.tm_hour, start.tm_min))
                    + scheduleAttribute (KProjectXml::MONTH, juce::String (start.tm_mon + 1))
                    + scheduleAttribute (KProjectXml::DAY, juce::String (start.tm_mday))
                    + scheduleAttribute (KProjectXml::DAY_OF_WEEK, juce::String (start.tm_wday))
                    + "></" + KProjectXml::SCHEDULE + ">\n";

    return KUtility::KwriteStringToStream (stream, line);
}
