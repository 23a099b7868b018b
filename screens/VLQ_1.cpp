#include "screens/VLQ_1.h"

namespace vlq {

namespace {

Predeclared<Form9_2> g_instance;

const ScreenDesign kDesign{QStringLiteral("Form9_2"),
                           QStringLiteral("構成ﾒｯｾｰｼﾞ登録"),
                           {0, 0, 9660, 6975},
                           0,
                           65535,
                           {0, 0, 9615, 6975},
                           {-1, -1, QStringLiteral("ＭＳ 明朝"), 9.75},
                           true};

} // namespace

Form9_2 *VLQ_1()
{
    return g_instance.get();
}
void showVLQ_1()
{
    g_instance.show();
}

Form9_2::Form9_2() : ChildScreen(kDesign, {}, {}) {}

} // namespace vlq
