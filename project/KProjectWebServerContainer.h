#pragma once

#include "project/KNamedContainer.h"

/** The web pages of a site-master or console device (KControlPanelWebContainer children,
    element WEB_PANEL), saved as the element WEB_SERVER. The factory gives it a name registry.
    The editor panel shows one web-page editor per page. Owns its pages. Message thread. */
class KProjectWebServerContainer : public KNamedContainer
{
public:
    /** Layout code of the multi-page editor panel. */
    static constexpr int kEditorLayout = 1;

    /** Object IDs of a web page and of its editor. */
    static constexpr int kWebPageObjectID = 130015;
    static constexpr int kWebPageEditorObjectID = 220013;

    KProjectWebServerContainer();
    ~KProjectWebServerContainer() override;

    /** Layout code 1 and, in child order, one web-page editor per web page, made through the
        object factory with the parent view as parent and the page as argument; a page whose
        editor the factory does not make is skipped. True. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** The web-page editor of a web page of this container (owned by the caller); null, with
        a log line, for anything else. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** A new web page, added with its default name (made unique); null, with a log line, when
        the factory makes none. */
    KBaseObject* KcreateDefaultChild() override;

    /** The whole WEB_SERVER element with its pages; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectWebServerContainer)
};
