#pragma once

// The message selection screen: choose the message to play, compose its steps,
// switch the schedule, start the display or go to the other settings screens.

#include "widgets/ChildScreen.h"
#include "widgets/ChoiceList.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace vlq {

class ReadOnlyGrid;

class Form9_0 final : public ChildScreen
{
public:
    Form9_0();
    void Form_Load() override;

    // Handlers, as the controls call them.
    void List2_Click();
    void List1_Click();
    void DBGrid1_SelChange(int row);
    void DBGrid1_DblClick();
    void Command6_Click(); // ←追加
    void Command1_Click(); // 削除
    void Check1_Click();
    void Command2_Click(); // 開始
    void Command5_Click(); // ﾒﾝﾃﾅﾝｽ (message)
    void Command3_Click(); // ﾒﾝﾃﾅﾝｽ (component message)
    void Command4_Click(); // ｽｹｼﾞｭｰﾘﾝｸﾞ

    ChoiceList *List1;
    ChoiceList *List2;
    ReadOnlyGrid *DBGrid1;
    QCheckBox *Check1;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;

private:
    void refreshGrid();
    void selectStep(const QString &order);
    QString selectedText(QListWidget *list) const;
};

} // namespace vlq
