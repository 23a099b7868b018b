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
    int choiceBox(const QString &text, const QStringList &answers, const QString &title) override;
    std::optional<QString> fileBox(FileBox kind, const QString &title, const QString &start,
                                   const QString &filter) override;
};

// Loads Qt's own Japanese translation, so that the standard buttons read
// "キャンセル" and not "Cancel". False (said on stderr) when it is not installed.
bool installQtTranslation();

// The program's message boxes (for its application context), with the translation above.
DialogService &qtDialogs();

} // namespace vlq
