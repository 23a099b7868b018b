#pragma once

// The message registration dialog: a new message as a copy of the chosen one,
// or the deletion of a message with all of its steps.

#include "widgets/ChildScreen.h"

class QLineEdit;
class QPushButton;

namespace vlq {

class Vlq5Form final : public ChildScreen
{
public:
    Vlq5Form();
    void Form_Load() override;

    void Command3_Click(); // 登録
    void Command1_Click(); // 削除
    void Command2_Click(); // 戻る

    QLineEdit *Text1; // reading
    QLineEdit *Text2; // name
    QPushButton *Command1, *Command2, *Command3;

private:
    void back();
};

} // namespace vlq
