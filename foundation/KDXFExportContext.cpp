#include "foundation/KDXFExportContext.h"

// The entries are the exporter's; the context only owns them.
#include "export/KDXFImageReference.h"

KDXFExportContext::KDXFExportContext() = default;

KDXFExportContext::~KDXFExportContext() = default;

KDXFExportContext& KDXFExportContext::KgetInstance()
{
    static KDXFExportContext instance;
    return instance;
}
