#pragma once

// The component message screen: edits one component message (one row of the
// component messages) and registers or deletes it.

#include "screens/logic/PartFields.h"
#include "widgets/ChildScreen.h"
#include "widgets/Navigation.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vlq {

class Form9_2 final : public ChildScreen, public ItemReceiver
{
public:
    Form9_2();

    void Form_Load() override;

    // What the screen shows, and the screen filled from values.
    PartFields fields() const;
    void setFields(const PartFields &fields);

    // The hand-over of the file choice and the picture size window.
    void setItemText(int slot, const QString &text) override;
    void setItemSize(int slot, double widthTwips, double heightTwips) override;
    void setSoundFile(const QString &path) override;
    long long BackColor() const override { return design().back; }
    long long swatchColor(int i) const;

    void Command1_Click(); // 登録
    void Command2_Click(); // 削除
    void Command4_Click(); // 戻る

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *Text1(int i) const;
    QCheckBox *Check1(int i) const;
    QLabel *Label4(int i) const;
    void Label1_Click(int k);
    void Text1_DblClick(int i);
    void Text9_DblClick();
    QLineEdit *box(const char16_t *name) const;
    void setNumbers(const PartFields &fields);
    void setSwatch(int i, long long color);
    void leave();

    // ITEM_WIDTH / ITEM_HEIGHT of the form being edited, as stored (twips as text).
    std::array<QString, 20> m_widths;
    std::array<QString, 20> m_heights;
    std::array<long long, 5> m_colors{};
};

} // namespace vlq
