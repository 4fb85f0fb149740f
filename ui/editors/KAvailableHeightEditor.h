#pragma once

/** An editor that lays its content out for the height its panel leaves it: the site
    manager's scheduler and 3rd-party control list editors, which the panel tells its height
    at every layout. Message thread. */
class KAvailableHeightEditor
{
public:
    virtual ~KAvailableHeightEditor() = default;

    virtual void KsetAvailableHeight (int height) = 0;
    /** Lays the content out again for the available height. */
    virtual void KupdateEditorSize() = 0;
};
