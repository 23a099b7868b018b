#pragma once

// The picture size window: the chosen picture in a sizable window; its inner
// size when it closes becomes the picture's size on the component message screen.

#include "widgets/ChildScreen.h"

namespace vlq {

class PictureBox;

class Vlq4Form final : public ChildScreen
{
public:
    Vlq4Form();

    void Form_Load() override;
    void Command1_Click(); // 決定, also run when the window is closed

    PictureBox *Picture1Box() const { return m_picture; }
    // Inner size in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fitPicture();

    PictureBox *m_picture = nullptr;
    bool m_decided = false;
};

} // namespace vlq
