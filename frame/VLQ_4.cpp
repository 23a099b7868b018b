#include "frame/VLQ_4.h"

namespace vlq {

namespace {

Predeclared<Vlq4Form> g_instance;

const ScreenDesign kDesign{QStringLiteral("Vlq4Form"),
                           QStringLiteral("絵ｻｲｽﾞ調整(窓枠でｻｲｽﾞを調整)"),
                           {0, 0, 9660, 6975},
                           0,
                           65535,
                           {0, 0, 9615, 6975},
                           {-1, -1, QStringLiteral("ＭＳ 明朝"), 9.75},
                           false};

} // namespace

Vlq4Form *VLQ_4()
{
    return g_instance.get();
}
void showVLQ_4()
{
    g_instance.show();
}

Vlq4Form::Vlq4Form() : ChildScreen(kDesign, {}, {}) {}

} // namespace vlq
