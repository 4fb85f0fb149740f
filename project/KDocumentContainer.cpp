/*
 * Keeps a document's page size and title texts in step with its content, its saved attributes, its
 * property list and its DXF drawing. Adding or removing a child recomputes the page size from
 * content and minimum, and the DXF export later reads that size to place the frame and the title
 * block in its bottom-right corner. The three texts take the same path through loading, saving and
 * editing, each time after the base class has done its part. Company, author and address are not
 * held here; the export fetches them from the enclosing project.
 */
#include "project/KDocumentContainer.h"

#include "export/KDXFEntityWriters.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "model/KXmlTextAttribute.h"
#include "project/KProjectContainer.h"

namespace
{
    constexpr int kPropertyTitle = 156;
    constexpr int kPropertyNumber = 157;
    constexpr int kPropertyDate = 158;

    // Properties of the bases that a document does not show.
    constexpr int kHiddenProperties[] = { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22 };

    constexpr int kContentMarginRight = 300;
    constexpr int kContentMarginBottom = 200;

    // Title block: a box in the page's bottom-right corner with four ruled label lines.
    constexpr int kTitleBlockWidth = 300;
    constexpr int kTitleBlockHeight = 200;
    // Paired by index with kLabelRows: entry i is both the height of a ruled line above the page
    // bottom and the vertical position of label i and its value. The export loops run to a fixed
    // 4, so both tables must keep four entries in matching order.
    constexpr int kRuleHeights[] = { 80, 60, 40, 20 };
    constexpr int kLabelRows[] = { 396, 397, 401, 398 }; // "Title :", "Number :", "Author :", "Date :"
}

KDocumentContainer::KDocumentContainer() = default;
KDocumentContainer::~KDocumentContainer() = default;

void KDocumentContainer::KaddChild (KBaseObject* child)
{
    KUndoableContainer::KaddChild (child);
    KfitSizeToContent();
}

void KDocumentContainer::KremoveChild (KBaseObject* child)
{
    KUndoableContainer::KremoveChild (child);
    // The size is computed afresh, so removing the outermost child can shrink the page, down to
    // the minimum size.
    KfitSizeToContent();
}

bool KDocumentContainer::KloadXMLAttribute (const juce::XmlElement& element)
{
    // A failure here returns before any of the three texts is touched, so they keep their former
    // values.
    if (! KNamedComponent::KloadXMLAttribute (element))
        return false;

    documentTitle = KUtility::KreadLineTextAttribute (element, KObjectXml::DOC_TITLE);
    documentNumber = KUtility::KreadLineTextAttribute (element, KObjectXml::DOC_NUMBER);
    documentDate = KUtility::KreadLineTextAttribute (element, KObjectXml::DOC_DATE);
    return true;
}

bool KDocumentContainer::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KNamedComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    const std::pair<const char*, const juce::String*> texts[] = {
        { KObjectXml::DOC_TITLE, &documentTitle }, { KObjectXml::DOC_NUMBER, &documentNumber }, { KObjectXml::DOC_DATE, &documentDate } };

    for (const auto& [name, text] : texts)
        if (! KUtility::KwriteTextAttributeIfSet (stream, name, *text))
            return false;

    return true;
}

bool KDocumentContainer::KgetPropertyData (KObjectPropertyList& list, bool editable, bool flag)
{
    if (! KNamedComponent::KgetPropertyData (list, editable, flag))
        return false;

    // Must follow the base call, which fills the list these entries are taken out of.
    for (int property : kHiddenProperties)
        list.KresetProperty (property);

    list.KsetProperty (kPropertyTitle, ! editable, documentTitle);
    list.KsetProperty (kPropertyNumber, ! editable, documentNumber);
    list.KsetProperty (kPropertyDate, ! editable, documentDate);
    return true;
}

bool KDocumentContainer::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KNamedComponent::KsetPropertyData (propertyNumber, value))
        return true;

    // Reached only when the base did not take the property. A number other than 156 to 158 leaves
    // the pointer null and is reported as not handled.
    juce::String* field = propertyNumber == kPropertyTitle ? &documentTitle
                        : propertyNumber == kPropertyNumber ? &documentNumber
                        : propertyNumber == kPropertyDate ? &documentDate
                        : nullptr;
    if (field == nullptr)
        return false;

    *field = value.toString();
    KsetModifiedAndNotifyParent (true);
    return true;
}

bool KDocumentContainer::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                             int& handleCounter, juce::uint32)
{
    using KUtility::kDXFNoColour;

    if (! KNamedComponent::KexportDXFColoured (stream, origin, size, handleCounter, kDXFNoColour))
        return false;

    const int width = KgetContainerWidth();
    const int height = KgetContainerHeight();
    const int left = origin.x;
    const int bottom = origin.y;
    const int right = left + width;
    // The caller's origin moves up while bottom keeps the old value for the drawing below. With
    // origin.y 100 and height 700, the page spans 100 to 800 and the caller gets 800 back, even if
    // a later write fails.
    origin.y += height;

    if (! KUtility::KwriteDXFRoundedRectangle (stream, handleCounter, left, bottom + height, width, height, 0, kDXFNoColour))
        return false;

    if (! KUtility::KwriteDXFRoundedRectangle (stream, handleCounter, right - kTitleBlockWidth, bottom + kTitleBlockHeight,
                                               kTitleBlockWidth, kTitleBlockHeight, 0, kDXFNoColour))
        return false;

    // On a page with left 0 and width 1000, the rules run from x 700 to 1000.
    for (int rule : kRuleHeights)
        if (! KUtility::KwriteDXFLine (stream, handleCounter, right - kTitleBlockWidth, bottom + rule, right, bottom + rule, kDXFNoColour))
            return false;

    for (int i = 0; i < 4; ++i)
        if (! KUtility::KwriteDXFMText (stream, handleCounter, KUtility::KgetLocalizedText (kLabelRows[i]), 50, 20, 7.0f, 4,
                                        kDXFNoColour, right - 295, bottom + kRuleHeights[i]))
            return false;

    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    // Without a project the frame, rules and labels still count as a complete drawing; the values,
    // even the document's own, are left out.
    if (project == nullptr)
        return true;

    const auto& company = project->KgetCompanyName().isNotEmpty() ? project->KgetCompanyName() : project->KgetName();
    if (! (KUtility::KwriteDXFMText (stream, handleCounter, company, 290, 30, 10.0f, 5, kDXFNoColour, right - 295, bottom + 200)
           && KUtility::KwriteDXFMText (stream, handleCounter, project->KgetCompanyAddress(), 290, 90, 8.0f, 5, kDXFNoColour,
                                        right - 295, bottom + 170)))
        return false;

    // Same order as kLabelRows, with the author coming from the project.
    const juce::String* values[] = { &documentTitle, &documentNumber, &project->KgetAuthor(), &documentDate };
    for (int i = 0; i < 4; ++i)
        if (! KUtility::KwriteDXFMText (stream, handleCounter, *values[i], 235, 20, 8.0f, 4, kDXFNoColour,
                                        right - 240, bottom + kRuleHeights[i]))
            return false;

    return true;
}

void KDocumentContainer::KfitSizeToContent()
{
    int right = 0, bottom = 0;
    KgetContentSize (right, bottom);
    // Content reaching 500 right and 350 down gives 800 by 700: 500 + 300 exceeds the initial
    // minimum of 700, while 350 + 200 = 550 is raised to it.
    KsetContainerSize (juce::jmax (right + kContentMarginRight, minimumWidth),
                       juce::jmax (bottom + kContentMarginBottom, minimumHeight));
}

void KDocumentContainer::KsetMinimumSize (int width, int height)
{
    // Each direction is raised separately: a 700 by 700 minimum given 1000 by 500 becomes 1000 by
    // 700.
    minimumWidth = juce::jmax (minimumWidth, width);
    minimumHeight = juce::jmax (minimumHeight, height);
    KfitSizeToContent();
}
