#pragma once

#include "pages/KControlBaseComponent.h"

/** The text box of a generic-protocol or Lua-driver parameter: the value shown and edited as
    text by its view. Message thread. */
class KControlTextBoxComponent : public KControlBaseComponent
{
public:
    KControlTextBoxComponent() = default;

    /** The control's defaults, then offline and 100 by 30. */
    void KobjectInitialize() override;

    /** The control's clone; a target of another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** An entry without identity line: the opening, the control's common properties and the
        closing; then the HTML block of a text box. False when the common part fails (a
        missing stream: nothing written). */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlTextBoxComponent)
};

/** A text box bound to a value of a control-logic block: how the view reads the value
    (TEXT_VT: 0 and 5 text, 1 integer, 2 and 3 decimal, 4 byte block), its hex or ASCII
    conversion (HEX_CONV) and the longest text it takes (MAX_ASCII, 0 or less: no limit).
    Message thread. */
class KControlCTLTextBoxComponent : public KControlBaseComponent
{
public:
    KControlCTLTextBoxComponent() = default;

    /** Value type 0, conversion 0, no length limit; the control's defaults; offline, 100 by 30. */
    void KobjectInitialize() override;

    /** The control's clone, then the three fields; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then TEXT_VT (0), HEX_CONV (0) and MAX_ASCII (-1). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then each of the three that differs from its default. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    int KgetValueType() const noexcept { return valueType; }
    int KgetHexConversion() const noexcept { return hexConversion; }
    int KgetMaximumLength() const noexcept { return maximumLength; }
    void KsetValueType (int type) noexcept { valueType = type; }
    void KsetHexConversion (int mode) noexcept { hexConversion = mode; }
    void KsetMaximumLength (int length) noexcept { maximumLength = length; }

private:
    int valueType = 0;
    int hexConversion = 0;
    int maximumLength = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlCTLTextBoxComponent)
};

/** The script editor of a control-logic block; LOAD_FILE lets its view offer loading the
    script from a file. Message thread. */
class KControlCTLTextEditorComponent : public KControlBaseComponent
{
public:
    KControlCTLTextEditorComponent() = default;

    /** Loading from a file offered, then the control's defaults. */
    void KobjectInitialize() override;

    /** The control's clone, then the load-from-file flag; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then LOAD_FILE (exactly "TRUE"; absent is false). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then LOAD_FILE when set. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    bool KisLoadFromFile() const noexcept { return loadFromFile; }
    void KsetLoadFromFile (bool flag) noexcept { loadFromFile = flag; }

private:
    bool loadFromFile = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlCTLTextEditorComponent)
};
