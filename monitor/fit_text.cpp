/*
 * Shrinks a label's font one point at a time until the word-wrapped text fits the label's content
 * height.
 */
#include "fit_text.h"

#include <QFontMetrics>
#include <QLabel>


void setFittedText(QLabel *label, const QString &text, int pointSize)
{
    QFont font = label->font();
    const QRect area = label->contentsRect();
    for (int size = pointSize; size >= 8; --size) {
        font.setPointSize(size);
        QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, area.width(), 1 << 20),
                                                        Qt::TextWordWrap | int(label->alignment()), text);
        // At 8 pt the loop stops whether or not the text fits, so the text is always set.
        if (needed.height() <= area.height() || size == 8)
            break;
    }
    label->setFont(font);
    label->setText(text);
}
