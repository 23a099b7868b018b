#pragma once

// The schedule registration screen: a message from the list, a start and an
// end time, and the stored entries in a read-only grid ordered by start.
// The checks and writes live in frame/logic/ScheduleEntries.

#include "frame/logic/ScheduleEntries.h"
#include "widgets/ChildScreen.h"
#include "widgets/ChoiceList.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vlq {

class ReadOnlyGrid;

class Vlq3Form final : public ChildScreen
{
public:
    Vlq3Form();

    void Form_Load() override;
    // Reads the grid afresh from the table.
    void VLQ_3_DISP();

    ChoiceList *List1;
    QLabel *Label1;
    QLineEdit *Text1;
    QLineEdit *Text2;
    QPushButton *Command1, *Command2, *Command3, *Command4;
    ReadOnlyGrid *DBGrid1;

    // Handlers, as the controls call them.
    void List1_Click();
    void DBGrid1_SelChange(int row);
    void Command1_Click(); // 戻る
    void Command2_Click(); // 登録
    void Command3_Click(); // 削除
    void Command4_Click(); // 変更

private:
    // The forbidden-character check of every text box; false (focus given) when one fails.
    bool textsAllowed();
    // Runs one action on the table and does what its outcome asks of the screen.
    void apply(const std::function<ScheduleOutcome()> &action);
    ScheduleEntry typedEntry() const;
};

} // namespace vlq
