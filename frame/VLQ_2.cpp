#include "frame/VLQ_2.h"

namespace vlq {

namespace {

Predeclared<Vlq2Form> g_instance;

const ScreenDesign kDesign{QStringLiteral("Vlq2Form"),
                           QStringLiteral("絵選択"),
                           {0, 0, 9660, 6975},
                           0,
                           65535,
                           {0, 0, 9615, 6975},
                           {-1, -1, QStringLiteral("ＭＳ 明朝"), 9.75},
                           true};

} // namespace

Vlq2Form *VLQ_2()
{
    return g_instance.get();
}
void showVLQ_2()
{
    g_instance.show();
}

Vlq2Form::Vlq2Form() : ChildScreen(kDesign, {}, {}) {}

} // namespace vlq
