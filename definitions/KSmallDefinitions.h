#pragma once

#include "definitions/KConnectivityObjectDefinition.h"
#include "definitions/KDragableDefinition.h"

/** The record classes of the small definition kinds: IO point kinds, link kinds, editors,
    containers, system components, mini panels and control components. Made and owned by
    their kind libraries (KSmallDefinitionLibraries.h); message thread.

    The container, system component and mini panel records sit on the connectivity layer
    (their IO points and palette data), the control record on the dragable layer; each keeps
    its base's saving, copying and resetting. */

/** An IO point kind; reads only the common attributes. */
class KIODefinition : public KObjectDefinition
{
public:
    KIODefinition();
    ~KIODefinition() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIODefinition)
};

/** A link kind; reads only the common attributes. */
class KLinkDefinition : public KObjectDefinition
{
public:
    KLinkDefinition();
    ~KLinkDefinition() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLinkDefinition)
};

/** An editor; reads only the common attributes. */
class KEditorDefinition : public KObjectDefinition
{
public:
    KEditorDefinition();
    ~KEditorDefinition() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KEditorDefinition)
};

/** A container; adds nothing to its base's attributes. */
class KContainerDefinition : public KConnectivityObjectDefinition
{
public:
    KContainerDefinition();
    ~KContainerDefinition() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KContainerDefinition)
};

/** A system component; adds nothing to its base's attributes. */
class KSystemComponentDefinition : public KConnectivityObjectDefinition
{
public:
    KSystemComponentDefinition();
    ~KSystemComponentDefinition() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemComponentDefinition)
};

/** A mini panel: adds the panel's WIDTH and HEIGHT (0 when absent). They are read only;
    saving, copying and resetting leave them to the base. */
class KMiniPanelDefinition : public KConnectivityObjectDefinition
{
public:
    KMiniPanelDefinition();
    ~KMiniPanelDefinition() override;

    /** The base's load; when it succeeds, WIDTH and HEIGHT. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    int KgetWidth() const noexcept { return width; }
    int KgetHeight() const noexcept { return height; }

private:
    using Base = KConnectivityObjectDefinition;

    int width = 0;
    int height = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMiniPanelDefinition)
};

/** A control component: adds its page TEMPLATE (empty when absent) and whether it is for
    Pembra devices only (PEMBRA_ONLY exactly "TRUE"). They are read only; saving, copying and
    resetting leave them to the base. */
class KControlDefinition : public KDragableDefinition
{
public:
    KControlDefinition();
    ~KControlDefinition() override;

    /** The base's load; when it succeeds, TEMPLATE and PEMBRA_ONLY. Returns the base's
        result. */
    int KloadXML (const juce::XmlElement* element) override;

    const juce::String& KgetTemplate() const noexcept { return templateName; }
    bool KisPembraOnly() const noexcept { return pembraOnly; }

private:
    using Base = KDragableDefinition;

    juce::String templateName;
    bool pembraOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlDefinition)
};
