#include "recordcursormarks.h"

#include "recordbrowser.h"
#include "recordcursors.h"

#include <QLabel>

namespace {

const std::array<QColor, 2> kCursorColors{QColor(0, 150, 255), QColor(255, 110, 0)};

} // namespace

RecordCursorMarks::RecordCursorMarks(QWidget& chart) : chart_(chart)
{
    for (int k = 0; k < 2; ++k) {
        const QColor colour = kCursorColors[std::size_t(k)];
        auto* line = new QWidget(&chart);
        line->setObjectName(QStringLiteral("cursorLine%1").arg(QLatin1Char(k == 0 ? 'A' : 'B')));
        line->setAutoFillBackground(true);
        QPalette linePalette = line->palette();
        linePalette.setColor(QPalette::Window, colour);
        line->setPalette(linePalette);
        auto* tag = new QLabel(k == 0 ? QStringLiteral("A") : QStringLiteral("B"), &chart);
        tag->setAlignment(Qt::AlignCenter);
        tag->setAutoFillBackground(true);
        QPalette tagPalette = tag->palette();
        tagPalette.setColor(QPalette::Window, colour);
        tagPalette.setColor(QPalette::WindowText, Qt::black);
        tag->setPalette(tagPalette);
        tag->setFixedSize(12, 14);
        for (QWidget* mark : {static_cast<QWidget*>(line), static_cast<QWidget*>(tag)}) {
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            mark->hide();
        }
        lines_[std::size_t(k)] = line;
        tags_[std::size_t(k)] = tag;
    }
}

void RecordCursorMarks::show(const RecordCursors& cursors, const RecordBrowser& browser)
{
    const int height = chart_.height();
    for (int k = 0; k < 2; ++k) {
        const std::optional<int> sample = cursors.samples[std::size_t(k)];
        const std::optional<int> column = sample ? browser.ColumnOfSample(*sample) : std::nullopt;
        QWidget* line = lines_[std::size_t(k)];
        QLabel* tag = tags_[std::size_t(k)];
        line->setVisible(column.has_value());
        tag->setVisible(column.has_value());
        if (!column)
            continue;
        line->setGeometry(*column, 0, 1, height);
        // The tag beside the line, on its left near the chart's right edge.
        const int tagX =
            *column + 2 + tag->width() > chart_.width() ? *column - 1 - tag->width() : *column + 2;
        tag->move(tagX, k == 0 ? 2 : 18);
        line->raise();
        tag->raise();
    }
}
