#pragma once

/** The console listens to the side panels' size changes. Message thread. */
class KTopLevelPanelResizeListener
{
public:
    virtual ~KTopLevelPanelResizeListener() = default;

    /** 0 the component selection panel, 1 the object property panel, 2 the page list of a
        multi-page editor panel changed its width or collapsed state. */
    virtual void KtopLevelPanelResized (int which) = 0;
};
