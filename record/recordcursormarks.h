#pragma once

#include <array>

class QLabel;
class QWidget;
class RecordBrowser;
struct RecordCursors;

// The marks of the two cursors over the record chart: a line down the
// chart in the cursor's colour and its letter in a tag beside it, shown
// only while the cursor's sample is drawn. They let the mouse through.
class RecordCursorMarks {
public:
    explicit RecordCursorMarks(QWidget& chart);

    // Over the columns the browser drew the cursors' samples in.
    void show(const RecordCursors& cursors, const RecordBrowser& browser);

private:
    QWidget& chart_;
    std::array<QWidget*, 2> lines_{};
    std::array<QLabel*, 2> tags_{};
};
