#pragma once

// The picture and sound file choice, shown over the component message screen.

#include "widgets/ChildScreen.h"

#include <memory>

class QComboBox;

namespace vlq {

class ChoiceList;
class PictureBox;
class WavePlayer;

class Vlq2Form final : public ChildScreen
{
public:
    Vlq2Form();
    ~Vlq2Form() override;

    void Form_Load() override;
    void Form_Unload() override;

    // The folder the lists show, and a change of drive or folder as the user makes it.
    QString dirPath() const { return m_dir; }
    bool Drive1_Change(int index);
    bool Dir1_Change(const QString &path);
    void File1_Click();
    void File1_DblClick();
    void Command1_Click(int index); // 0 選択, 1 戻る

    QComboBox *Drive1() const { return m_drive; }
    PictureBox *preview() const { return m_preview; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ChoiceList *Dir1() const;
    ChoiceList *File1() const;
    QString chosenPath() const;

    QComboBox *m_drive = nullptr;
    PictureBox *m_preview = nullptr;
    std::unique_ptr<WavePlayer> MMControl1;
    QString m_dir;
    QString m_pattern;
    int m_driveIndex = -1;
};

} // namespace vlq
