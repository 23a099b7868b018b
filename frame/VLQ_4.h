#pragma once

// The picture size window.

#include "frame/ChildScreen.h"

namespace vlq {

class Vlq4Form final : public ChildScreen
{
public:
    Vlq4Form();
};

Vlq4Form *VLQ_4();
void showVLQ_4();

} // namespace vlq
