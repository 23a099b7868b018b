#pragma once

#include <QMainWindow>

namespace vlq {

// The frame window of the settings. Closing it returns to the display window.
class MDIForm1 final : public QMainWindow
{
public:
    MDIForm1();

protected:
    void closeEvent(QCloseEvent *event) override;
};

MDIForm1 *VLQ_F();
// Shows the frame window (and its first screen), loading it if needed.
void showMDIForm1();

} // namespace vlq
