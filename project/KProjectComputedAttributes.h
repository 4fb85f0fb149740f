#pragma once

#include "foundation/KReadRecord.h"

#include <vector>

namespace KProjectXml
{
    /** The attributes of a project file whose values every save computes again from the design
        or writes anew, declared once per element kind: the open compares their names with
        what the loaded project writes back, never their values, so that a file of another
        version, whose figures were computed otherwise, opens without a notice. Any other value
        that the save writes unlike the file is named in the open's notice. */
    const std::vector<KComputedAttribute>& KgetComputedAttributes();
}
