#pragma once

// The choice of a picture or sound file.

#include "frame/ChildScreen.h"

namespace vlq {

class Vlq2Form final : public ChildScreen
{
public:
    Vlq2Form();
};

Vlq2Form *VLQ_2();
void showVLQ_2();

} // namespace vlq
