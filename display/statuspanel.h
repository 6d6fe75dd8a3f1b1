#pragma once

#include <QString>
#include <Qt>

class QLabel;

// A panel of a window's status bar: a sunken frame around its text, aligned
// as given and centred top to bottom, `width` pixels wide (0: as wide as the
// bar gives it). Makes the label, or dresses `label` when one is given.
QLabel* StatusPanelLabel(const QString& text, int width, Qt::Alignment align,
                         QLabel* label = nullptr);
