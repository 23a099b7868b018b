#pragma once

// The message selection screen: choose the message to play, compose its steps,
// switch the schedule, start the display or go to the other settings screens.

#include "widgets/ChildScreen.h"
#include "widgets/ChoiceList.h"

class QAction;
class QCheckBox;
class QListWidget;
class QMenu;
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
    void Export_Click();   // the message list's menu: 書き出し…
    void Import_Click();   // 読み込み…

    ChoiceList *List1;
    ChoiceList *List2;
    ReadOnlyGrid *DBGrid1;
    QCheckBox *Check1;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The menu of the message list at pos (viewport coordinates): its export takes
    // the message under pos, else the chosen one.
    void openPackMenu(const QPoint &pos);
    void importPacks(const QStringList &files);
    // The lists again, the message as stored chosen.
    void showImported(const QString &message);
    void refreshGrid();
    void selectStep(const QString &order);
    QString selectedText(QListWidget *list) const;

    QMenu *m_packMenu;
    QAction *m_exportAction;
    QString m_exportMessage; // the message that 書き出し… takes
};

} // namespace vlq
