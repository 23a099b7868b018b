#pragma once

#include "platform/Dialogs.h"

namespace vlq {

// Message and input boxes as Qt dialogs. Timer ticks wait while one is open,
// so that no handler runs inside another one's message.
class QtDialogs final : public DialogService
{
public:
    Answer messageBox(const QString &text, Buttons buttons, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override;
};

// Installs QtDialogs as the default dialog service.
void installQtDialogs();

} // namespace vlq
