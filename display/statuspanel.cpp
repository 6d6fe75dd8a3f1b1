#include "statuspanel.h"

#include <QFrame>
#include <QLabel>

QLabel* StatusPanelLabel(const QString& text, int width, Qt::Alignment align, QLabel* label)
{
    if (!label)
        label = new QLabel;
    label->setText(text);
    if (width > 0)
        label->setFixedWidth(width);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}
