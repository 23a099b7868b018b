#pragma once

namespace vlq {

// Shows the display window, loading it first.
void showVLQ_M();

} // namespace vlq
