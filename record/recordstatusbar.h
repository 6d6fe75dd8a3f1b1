#pragma once

#include <QString>

#include <array>

class QLabel;
class QStatusBar;
struct RecordChartFacts;

// The record window's status bar: seven panels (sampling step, save
// interval, start, end, length, mode, display range) and, at its right, the
// record file the recording writes. It words what the window hands it.
class RecordStatusBar {
public:
    // Makes the panels on `bar`.
    void build(QStatusBar& bar);

    void showStep(int sampleStepIndex, int saveIntervalIndex);
    void showMode(int viewMode);
    void showRecordFile(const QString& path, int number);
    void showRange(int rangeMode);
    // The zoom, start, end and length of what the chart drew.
    void showDrawing(const RecordChartFacts& facts);

    // A panel's whole text; shownText is what the panel shows of it.
    QString text(int panel) const;
    QString shownText(int panel) const;
    // Empty while the label is hidden.
    QString recordFileText() const;

private:
    std::array<QLabel*, 7> panels_{};
    QLabel* recordFile_ = nullptr;
};
