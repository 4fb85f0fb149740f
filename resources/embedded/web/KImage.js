// Pictures of a web control page; the picture files are sent with the panel into images/.

function KimageInit(entry)
{
    var element = KfindElement(entry, "Obj", "KimageInit");
    if (!element)
        return;

    KplaceElement(element, entry);
    KsetPicture(element, entry.image, entry.width - 2, entry.height - 2);
}
