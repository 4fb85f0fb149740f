#pragma once

#include "pages/KDrawingComponent.h"
#include "pages/KItemImage.h"

/** The page button of a control page: opens another page of the panel. It shows a text label
    (type 1, NAME, property 83) or a picture (type 2, IMAGE, property 84, with its bytes and
    SYS), names the page to open (PAGE_NAME, property 21) and keeps its type (BUTTON_TYPE,
    property 85). Default size 80 by 40. Message thread. */
class KDrawingPageButtonComponent : public KDrawingComponent
{
public:
    KDrawingPageButtonComponent();
    ~KDrawingPageButtonComponent() override;

    /** Type 1, empty page name, label and image name, system image set, size 80 by 40 (the
        bytes stay). */
    void KobjectInitialize() override;

    /** The expandable clone, then the page name, the label and the image name only, into a
        clone that is a page button: the clone keeps its own type, bytes and flags. Another
        class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** BUTTON_TYPE (1 when absent), PAGE_NAME, NAME, then the picture as KItemImage reads it. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** BUTTON_TYPE when not 0; PAGE_NAME and NAME escaped when not empty; then the picture as
        KItemImage writes it. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** 85, 21, then 83 for type 1 or 84 for type 2. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** 21, 83 and 84 always count as a change (84 also needs loading); 85 only when the type
        differs. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Entry "PageButton" (type 1), "PageImageButton" (type 2) or an empty type, with the
        picture's name (type 2), the label on one line and the link through the panel's
        page-password script to the file of the named page; the button element with its name
        and action elements. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** See KItemImage::KloadImage; success lowers the needs-loading flag. */
    bool KloadImage (juce::String& errorText);

    /** See KItemImage::KloadImageFile. */
    bool KloadImageFile (const juce::String& path, juce::String& errorText);

    /** Bytes present and no loading pending. */
    bool KhasImage() const noexcept { return ! image.data.isEmpty() && ! needsLoading; }

    /** See KItemImage::KaddToPanelImageConfig; always true. */
    bool KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText);

    const KItemImage& KgetImage() const noexcept { return image; }
    KItemImage& KgetImage() noexcept { return image; }

    juce::int32 KgetButtonType() const noexcept { return buttonType; }
    void KsetButtonType (juce::int32 type) noexcept { buttonType = type; }
    const juce::String& KgetPageName() const noexcept { return pageName; }
    void KsetPageName (const juce::String& name) { pageName = name; }
    const juce::String& KgetLabel() const noexcept { return label; }
    void KsetLabel (const juce::String& text) { label = text; }
    bool KneedsLoading() const noexcept { return needsLoading; }

    /** The link of a page in a web panel: "cgi/KLogin.php?PAGE=", the file base of the page
        name made a query value, ".html". */
    static juce::String KgetWebPageLink (const juce::String& pageName);

    static constexpr juce::int32 kTextButton = 1;
    static constexpr juce::int32 kImageButton = 2;

private:
    juce::int32 buttonType = kTextButton;
    juce::String pageName;
    juce::String label;
    KItemImage image;
    bool needsLoading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingPageButtonComponent)
};

/** A page button that logs the user out of the page; it names no page. */
class KDrawingPageLogoutButtonComponent : public KDrawingPageButtonComponent
{
public:
    KDrawingPageLogoutButtonComponent() = default;
    ~KDrawingPageLogoutButtonComponent() override = default;

    /** The page button's properties without 21. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingPageLogoutButtonComponent)
};

/** A page button that logs the user out of the whole panel; it names no page. */
class KDrawingPanelLogoutButtonComponent : public KDrawingPageButtonComponent
{
public:
    KDrawingPanelLogoutButtonComponent() = default;
    ~KDrawingPanelLogoutButtonComponent() override = default;

    /** The page button's properties without 21. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingPanelLogoutButtonComponent)
};
