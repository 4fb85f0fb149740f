#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/** What a load of a stored document read and will not save again, told to the user in one
    notice: elements and attributes of the file that no loader kept, values kept as another
    value than the file gives, and text whose bytes were not valid in the file's encoding. */
struct KNotKeptReport
{
    juce::StringArray elementNames;    ///< distinct element names, in document order ("text" for text)
    int elementCount = 0;              ///< elements not kept, each counted once with what it holds
    juce::StringArray attributeNames;  ///< distinct names of the attributes below, in document order
    int attributeCount = 0;            ///< attributes not kept, or kept with another value
    juce::StringArray leftOutNames;    ///< of attributeNames, those of attributes not kept at all
    juce::StringArray valueNames;      ///< of attributeNames, those of attributes kept with another value
    int valueCount = 0;                ///< of attributeCount, the attributes kept with another value
    int replacedCharacters = 0;        ///< characters read as U+FFFD because their bytes were not valid
    int firstReplacedLine = 0;         ///< the line of the first of them, from 1

    /** Loops of modules that feed each other, which the open keeps and no save can compile,
        each described where the user finds it (the project's open fills it); the notice
        names them one a line, after what it tells of the rest. */
    juce::StringArray feedbackLoops;

    bool KisEmpty() const noexcept { return elementCount == 0 && attributeCount == 0 && replacedCharacters == 0 && feedbackLoops.isEmpty(); }
};

/** An attribute whose value every save computes again from the design (a module's MIPS, a
    container's size, the header's edition): the comparison of what a load read with what it
    writes back looks for its name, never at its value. Declared once per element kind by
    the layer that knows the kind. */
struct KComputedAttribute
{
    const char* element;    ///< the element's name; nullptr for an element of any name
    const char* attribute;
};

/** The one record of a load: while it is the current scope of its thread, the shared readers
    of stored values note what they read but could not keep (a number outside its field, a
    text cut short), and loaders that read an older form note what they converted. When the
    load is done, KcompareWithWritten compares the document read with what the loaded objects
    write back: whatever was read and is not written back, or is written back as another
    value, and was not converted, is what the load did not keep. So no loader needs a check of
    its own for what it passes over or reads otherwise. Notes made outside every scope go
    nowhere. Each thread has its own scopes; not copyable. */
class KReadRecord
{
public:
    /** Becomes the current scope of this thread. */
    KReadRecord() noexcept;

    /** The scope that was current before is current again. */
    ~KReadRecord();

    /** Notes that the attribute of the element was read but its value not kept (read as
        another value, or cut), in the current scope of this thread. */
    static void KnoteValueNotKept (const juce::XmlElement& element, const juce::String& attribute);

    /** Notes that an older form of the element was read and converted into what the save
        writes elsewhere, with the attributes named (each as KnoteAttributeConverted notes
        it). The conversion covers only those: the element's other attributes, and its
        children not noted converted themselves, are named as not kept. */
    static void KnoteConverted (const juce::XmlElement& element, std::initializer_list<const char*> attributesConverted = {});

    /** Notes that one attribute of the element was read and converted into another form. */
    static void KnoteAttributeConverted (const juce::XmlElement& element, const juce::String& attribute);

    /** Notes that the element, read in an older place, is written back in its new one: as a
        child of the first element named newParent under its parent's written counterpart
        (an older preset directly under the project is written inside its preset list). It is
        compared with the element written there as any element is, all it holds included. */
    static void KnoteMoved (const juce::XmlElement& element, const juce::String& newParent);

    /** Notes that the element was read and then replaced whole by a later element of its
        name (a section given again, where the last one wins): it is not kept, with all it
        holds, and is not matched with what is written back. */
    static void KnoteReplaced (const juce::XmlElement& element);

    /** Compares read (the element a load read) with written (the element the loaded objects
        write for it) and adds to report, and to the log under owner ("KClass->Kmethod"), what
        read holds that written lacks: an element whose name written holds fewer times (the
        children of one name are matched by their order and identity), an attribute written
        lacks, an attribute written with another value (compared in the value's own form:
        see KisSameValue), text written lacks, and the elements and values noted in this
        record. What was noted converted is passed over; the values of computed attributes
        are not compared. Takes time in proportion to the size of both. */
    void KcompareWithWritten (const juce::XmlElement& read, const juce::XmlElement& written, KNotKeptReport& report,
                              const juce::String& owner, const std::vector<KComputedAttribute>& computed = {}) const;

    /** As above, with what the loaded objects wrote as the text of a document (UTF-8), which
        is read only as far as the comparison needs and must stay as it is while this runs.
        False, with nothing added, when the text is no document. */
    bool KcompareWithWrittenText (const juce::XmlElement& read, const void* data, size_t size, KNotKeptReport& report,
                                  const juce::String& owner, const std::vector<KComputedAttribute>& computed = {}) const;

    /** Whether a value read and the value written back for it are one value in the written
        value's form: TRUE and FALSE by their meaning (any letter case, or 1 and 0); a decimal
        number as a number (white space around it, a plus sign, leading zeros and an exponent
        change nothing; anything after the number does), exactly when written as a whole
        number, and within what the written digits keep when written with a fraction (half a
        unit of the last written digit, or the precision of a 32-bit float, whichever is
        larger: a value kept as a float and written rounded is the value read); any other
        text by its characters. */
    static bool KisSameValue (std::string_view read, std::string_view written);

private:
    struct Notes
    {
        bool converted = false;
        bool replaced = false;
        juce::String movedUnder;
        std::unordered_set<juce::String> valuesNotKept;
        std::unordered_set<juce::String> attributesConverted;
    };

    static Notes* notesFor (const juce::XmlElement& element);
    const Notes* findNotes (const juce::XmlElement& element) const;
    class Comparison;

    KReadRecord* previous = nullptr;
    std::unordered_map<const juce::XmlElement*, Notes> notes;

    JUCE_DECLARE_NON_COPYABLE (KReadRecord)
};

namespace KUtility
{
    /** An element as the user and the log know it: its element name and, when it has one, its
        NAME (at most 64 characters) in double quotes; "text" for text. */
    juce::String KdescribeXmlElement (const juce::XmlElement& element);

    /** Message rows of the notice of what a load did not keep (KdescribeNotKept). */
    inline constexpr int kMessageNotKeptElement = 523;
    inline constexpr int kMessageNotKeptElements = 524;
    inline constexpr int kMessageNotKeptAttribute = 525;
    inline constexpr int kMessageNotKeptAttributes = 526;
    inline constexpr int kMessageNotKeptAnd = 527;
    inline constexpr int kMessageNotKeptEnd = 528;        ///< after more than one element or attribute
    inline constexpr int kMessageNotKeptEndOne = 529;     ///< after one element or attribute
    inline constexpr int kMessageTextReplacedAtLine = 530;
    inline constexpr int kMessageTextReplacedEnd = 531;
    inline constexpr int kMessageValueNotKept = 533;
    inline constexpr int kMessageValuesNotKept = 534;
    inline constexpr int kMessageValueNotKeptEnd = 535;   ///< after one value
    inline constexpr int kMessageValuesNotKeptEnd = 536;  ///< after more than one value
    inline constexpr int kMessageFeedbackLoops = 537;

    /** The most names a notice lists of one kind; more are shown as an ellipsis. */
    inline constexpr int kMaxNotKeptNamesShown = 8;

    /** The notice for the user, in the current message language: how many elements and
        attributes (with their names) of the project could not be read and will not be saved,
        how many attribute values (with their names) were read, and will be saved, as other
        values, and at which line text with bytes that were not valid was read with
        replacement characters. Empty when the report is empty. */
    juce::String KdescribeNotKept (const KNotKeptReport& report);
}
