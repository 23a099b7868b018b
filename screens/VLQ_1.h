#pragma once

// The component message settings screen.

#include "frame/ChildScreen.h"

namespace vlq {

class Form9_2 final : public ChildScreen
{
public:
    Form9_2();
};

Form9_2 *VLQ_1();
void showVLQ_1();

} // namespace vlq
