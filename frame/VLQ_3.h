#pragma once

// The schedule registration screen.

#include "frame/ChildScreen.h"

namespace vlq {

class Vlq3Form final : public ChildScreen
{
public:
    Vlq3Form();
};

Vlq3Form *VLQ_3();
void showVLQ_3();

} // namespace vlq
