#include "db/Upgrade.h"

#include "db/Database.h"
#include "db/DefaultData.h"
#include "platform/TextRules.h"

namespace vlq {

void UPGRADE_LAYOUT(int, std::unique_ptr<Database> &, int &result)
{
    // Older layouts are not converted yet.
    result = kNotThisLayout;
}

int IS_SAMPLE(const QString &title) { return sampleTitles().contains(trimBlanks(title)) ? 1 : 0; }

} // namespace vlq
