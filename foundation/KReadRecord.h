#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <vector>

/** What a load of a stored document read and will not save again, told to the user in one
    notice: elements and attributes of the file that no loader kept, and text whose bytes were
    not valid in the file's encoding. */
struct KNotKeptReport
{
    juce::StringArray elementNames;    ///< distinct element names, in document order ("#text" for text)
    int elementCount = 0;              ///< elements not kept, each counted once with what it holds
    juce::StringArray attributeNames;  ///< distinct attribute names, in document order
    int attributeCount = 0;            ///< attributes not kept, or kept with another value
    int replacedCharacters = 0;        ///< characters read as U+FFFD because their bytes were not valid
    int firstReplacedLine = 0;         ///< the line of the first of them, from 1

    /** Loops of modules that feed each other, which the open keeps and no save can compile,
        each described where the user finds it (the project's open fills it); the notice
        names them one a line, after what it tells of the rest. */
    juce::StringArray feedbackLoops;

    bool KisEmpty() const noexcept { return elementCount == 0 && attributeCount == 0 && replacedCharacters == 0 && feedbackLoops.isEmpty(); }
};

/** The one record of a load: while it is the current scope of its thread, the shared readers
    of stored values note what they read but could not keep (a number outside its field, a
    text cut short), and loaders that read an older form note what they converted. When the
    load is done, KcompareWithWritten compares the document read with what the loaded objects
    write back: whatever was read and is not written back, and was not converted, is what the
    load did not keep. So no loader needs a check of its own for what it passes over. Notes
    made outside every scope go nowhere. Each thread has its own scopes; not copyable. */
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

    /** Notes that an older form of the element was read and converted: it and the attributes
        it is written without are kept in their new form (its children are still compared). */
    static void KnoteConverted (const juce::XmlElement& element);

    /** Notes that one attribute of the element was read and converted into another form. */
    static void KnoteAttributeConverted (const juce::XmlElement& element, const juce::String& attribute);

    /** Notes that the element was read and then replaced whole by a later element of its
        name (a section given again, where the last one wins): it is not kept, with all it
        holds, and is not matched with what is written back. */
    static void KnoteReplaced (const juce::XmlElement& element);

    /** Compares read (the element a load read) with written (the element the loaded objects
        write for it) and adds to report, and to the log under owner ("KClass->Kmethod"), what
        read holds that written lacks: an element whose name written holds fewer times (the
        children of one name are matched by their order), an attribute written lacks, text
        written lacks, and the elements and values noted in this record. What was noted
        converted is passed over. */
    void KcompareWithWritten (const juce::XmlElement& read, const juce::XmlElement& written, KNotKeptReport& report,
                              const juce::String& owner) const;

    /** As above, with what the loaded objects wrote as the text of a document (UTF-8), which
        is read only as far as the comparison needs. False, with nothing added, when the text
        is no document. */
    bool KcompareWithWrittenText (const juce::XmlElement& read, const void* data, size_t size, KNotKeptReport& report,
                                  const juce::String& owner) const;


private:
    struct Notes
    {
        bool converted = false;
        bool replaced = false;
        juce::StringArray valuesNotKept;
        juce::StringArray attributesConverted;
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
        NAME (at most 64 characters) in double quotes; "#text" for text. */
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
    inline constexpr int kMessageFeedbackLoops = 537;

    /** The most names a notice lists of one kind; more are shown as an ellipsis. */
    inline constexpr int kMaxNotKeptNamesShown = 8;

    /** The notice for the user, in the current message language: how many elements and
        attributes (with their names) of the project could not be read and will not be saved,
        and at which line text with bytes that were not valid was read with replacement
        characters. Empty when the report is empty. */
    juce::String KdescribeNotKept (const KNotKeptReport& report);
}
