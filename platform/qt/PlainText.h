#pragma once

#include <QString>

class QLabel;

namespace vlq {

// Texts from the database or the user are shown as the characters they are:
// a label never takes them for markup ("<b>", "<img src=…>", "&lt;").
void setPlainText(QLabel *label, const QString &text);

} // namespace vlq
