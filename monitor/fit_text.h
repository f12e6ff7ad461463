// Status texts in a label of fixed size.
#pragma once

class QLabel;
class QString;

// Shows `text` in the word-wrapped `label`; when it would not fit at the
// label's own font size, the size is lowered (down to 8 pt) until it does,
// so that no line of a message is ever cut off.  The turn-over requests are
// the longest texts: at 13 pt their closing "然后点击“确定”按钮！" would fall
// below the label.
void setFittedText(QLabel *label, const QString &text, int pointSize);
