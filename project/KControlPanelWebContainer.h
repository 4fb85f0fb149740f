#pragma once

#include "project/KControlPanelContainer.h"

class KWebParameterPageMap;

/** A web control page, which a device's web server serves to browsers: element WEB_PANEL,
    container mask bit 6, 800 by 600 with the three standard sizes. It is written as two
    files in the folder "web" of the application data folder: the HTML page
    "<file base>.html" (the file base of the page name, KUtility::KgetWebPageFileBase) and
    the script "javascript/KObjectList_<page index>.js" with the page's object list. Every
    object of the page, in stacking order, writes its own HTML and its list entry. The style
    sheets and scripts the page names, and the home page, are written by the device that
    builds the whole web panel. Message thread. */
class KControlPanelWebContainer : public KControlPanelContainer
{
public:
    KControlPanelWebContainer();
    ~KControlPanelWebContainer() override;

    /** Writes both files, replacing earlier ones, and on success raises the page index (which
        the caller shares among the pages of one panel) by one. False, logged, for a page
        without name, without application data folder or with files that cannot be made; false
        when an object or a write fails, with the page index unchanged and what was written
        left in the files. The context reaches every object's writer unchanged. */
    bool KgenerateContainerWebFiles (KWebParameterPageMap& context, int& pageIndex);

    /** Writes the HTML page and the object list of the page index to the two streams (what
        KgenerateContainerWebFiles puts into the files); false at the first failed write or
        the first object that fails. */
    bool KwriteContainerWebFiles (juce::OutputStream& page, juce::OutputStream& objectList,
                                  KWebParameterPageMap& context, int pageIndex);

    /** The web server's DSP records of the page: every object, in stacking order, appends its
        records to the stream (KgenerateWebParameterRecords); false at the first that fails. */
    bool KgenerateContainerDSPData (juce::OutputStream& stream, KWebParameterPageMap& context);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanelWebContainer)
};
