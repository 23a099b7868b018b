#include "frame/VLQ_3.h"

namespace vlq {

namespace {

Predeclared<Vlq3Form> g_instance;

const ScreenDesign kDesign{QStringLiteral("Vlq3Form"),
                           QStringLiteral("ｽｹｼﾞｭｰﾙ登録"),
                           {0, 0, 9660, 6975},
                           0,
                           65535,
                           {0, 0, 9615, 6975},
                           {-1, -1, QStringLiteral("ＭＳ 明朝"), 9.75},
                           true};

} // namespace

Vlq3Form *VLQ_3()
{
    return g_instance.get();
}
void showVLQ_3()
{
    g_instance.show();
}

Vlq3Form::Vlq3Form() : ChildScreen(kDesign, {}, {}) {}

} // namespace vlq
