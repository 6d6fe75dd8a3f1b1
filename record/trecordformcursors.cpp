// The record window's two cursors: placed and moved by the mouse and the
// keys on the chart, marked over it, and read out with the statistics of
// the span between them in the cursor panel.
#include "trecordform.h"

#include "recordbrowser.h"
#include "recordcontrol.h"
#include "recordstate.h"
#include "windowplacement.h"

#include <QDockWidget>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

// The cursor commands are in the view menu (buildMenus).
void TRecordForm::buildCursors()
{
    cursorMarks_ = std::make_unique<RecordCursorMarks>(*chart->Pic4);
    chart->Pic4->setFocusPolicy(Qt::StrongFocus);
    chart->Pic4->installEventFilter(this);

    statisticsPanel = new SpanStatisticsPanel;
    statisticsDock = new QDockWidget(QStringLiteral("游標與統計"), this);
    statisticsDock->setObjectName(QStringLiteral("statisticsDock"));
    statisticsDock->setWidget(statisticsPanel);
    statisticsDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    // Shown and hidden by its menu item, which makes room for it.
    statisticsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::BottomDockWidgetArea, statisticsDock);
    statisticsDock->hide();
}

// The window grows by the panel's height (and gives it back), so that the
// chart keeps its size where the screen has room.
void TRecordForm::showStatisticsPanel(bool shown)
{
    statisticsItem->setChecked(shown);
    if (shown == statisticsDock->isVisibleTo(this))
        return;
    const bool docked = !statisticsDock->isFloating() && !isMaximized() && !isFullScreen();
    if (shown) {
        const int before = height();
        resize(width(), height() + (docked ? statisticsDock->sizeHint().height() : 0));
        statisticsDock->show();
        if (!testAttribute(Qt::WA_DontShowOnScreen) && isVisible())
            FitInsideScreen(*this); // where the screen has no room, the chart gives it
        panelGrowth_ = docked ? std::max(0, height() - before) : 0;
        showCursors(); // its figures are worked out only while it is shown
    } else {
        statisticsDock->hide();
        resize(width(), height() - (docked ? panelGrowth_ : 0));
        panelGrowth_ = 0;
    }
}

RecordCursors& TRecordForm::viewCursors()
{
    RecordCursors& c = cursors_[record_.ViewMode == 0 ? 0 : 1];
    // Another file in the browsing view: its cursors were on other samples.
    if (record_.ViewMode != 0 && cursorFile_ != record_.BrowseFileName) {
        cursorFile_ = record_.BrowseFileName;
        c = RecordCursors{};
    }
    c.dropBeyond(CurrentView(record_).last);
    return c;
}

const RecordCursors& TRecordForm::cursors() const
{
    return cursors_[record_.ViewMode == 0 ? 0 : 1];
}

const CursorReading& TRecordForm::cursorReading() const
{
    return reading_;
}

void TRecordForm::placeCursor(CursorId id, int sample)
{
    RecordCursors& c = viewCursors();
    c.at(id) = std::clamp(sample, 0, std::max(0, CurrentView(record_).last));
    c.active = id;
    // Placing a cursor brings its figures up.
    if (statisticsDock->isHidden())
        showStatisticsPanel(true);
    showCursors();
}

void TRecordForm::clearCursors()
{
    viewCursors() = RecordCursors{};
    showCursors();
}

void TRecordForm::activateCursor(CursorId id)
{
    control_.browser().setChartWidth(chartSize().width());
    RecordCursors& c = viewCursors();
    c.active = id;
    if (c.at(id)) {
        showCursors();
        return;
    }
    if (const std::optional<int> start = CursorStartSample(control_.browser()))
        placeCursor(id, *start);
}

void TRecordForm::moveActiveCursor(std::optional<int> sample)
{
    if (sample)
        placeCursor(cursors().active, *sample);
}

void TRecordForm::Pic4MousePress(int x, bool secondCursor)
{
    control_.browser().setChartWidth(chartSize().width());
    if (const std::optional<int> sample = control_.browser().ReadoutIndex(x))
        placeCursor(secondCursor ? CursorId::B : CursorId::A, *sample);
}

bool TRecordForm::Pic4Key(int key, Qt::KeyboardModifiers modifiers)
{
    control_.browser().setChartWidth(chartSize().width());
    const RecordBrowser& browser = control_.browser();
    const std::optional<int> active = viewCursors().at(cursors().active);
    const bool bySample = modifiers.testFlag(Qt::ShiftModifier);
    // Letters and Space with Ctrl, Alt or Meta belong to the window's shortcuts.
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!plain && key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = key == Qt::Key_Right ? 1 : -1;
        if (!active)
            moveActiveCursor(CursorStartSample(browser));
        else if (bySample)
            moveActiveCursor(CursorMovedBySamples(active, step, CurrentView(record_).last));
        else
            moveActiveCursor(CursorMovedByColumns(browser, active, step));
        return true;
    }
    case Qt::Key_A:
        cursorAItem->trigger();
        return true;
    case Qt::Key_B:
        cursorBItem->trigger();
        return true;
    case Qt::Key_Space:
        cursorSwitchItem->trigger();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        clearCursors();
        return true;
    default:
        return false;
    }
}

bool TRecordForm::chartInput(QObject* watched, QEvent* event)
{
    if (watched == chart->Pic4) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            const bool second = press->button() == Qt::RightButton
                                || (press->button() == Qt::LeftButton
                                    && press->modifiers().testFlag(Qt::ShiftModifier));
            if (press->button() == Qt::LeftButton || press->button() == Qt::RightButton)
                Pic4MousePress(press->position().toPoint().x(), second);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (Pic4Key(key->key(), key->modifiers()))
                return true;
        }
    }
    return false;
}

void TRecordForm::showCursors()
{
    RecordCursors& c = viewCursors();
    cursorMarks_->show(c, control_.browser());
    const std::optional<std::pair<int, int>> span = c.span();
    // The exports take the span; its figures come with it while the panel
    // shows them.
    const auto exportSpan = [&span](QStringList lines) -> std::optional<RecordExportSpan> {
        if (!span)
            return std::nullopt;
        return RecordExportSpan{span->first, span->second, std::move(lines)};
    };
    if (statisticsDock->isHidden()) {
        setExportSpan(exportSpan({}));
        return;
    }

    const RecordView view = CurrentView(record_);
    CursorReading r;
    for (int ch = 0; ch < 6; ++ch)
        r.shown[std::size_t(ch)] = record_.ChannelVisible[std::size_t(ch)];
    const auto readAt = [&view](std::optional<int> sample, std::optional<double>& time,
                                std::array<std::optional<float>, 6>& values) {
        if (!sample)
            return;
        time = view.timestamps[*sample];
        for (int ch = 0; ch < 6; ++ch)
            values[std::size_t(ch)] = view.channels[ch][*sample];
    };
    readAt(c.at(CursorId::A), r.timeA, r.valueA);
    readAt(c.at(CursorId::B), r.timeB, r.valueB);
    SpanSource source;
    for (int ch = 0; ch < 6; ++ch)
        source.channels[std::size_t(ch)] = view.channels[ch];
    source.timestamps = view.timestamps;
    // The recording's samples are of the quantities its file was started with.
    for (int ch = 0; ch < 6; ++ch)
        source.codes[std::size_t(ch)] = record_.ViewMode == 0
                                            ? std::int32_t(record_.SaveBlock.Codes[std::size_t(ch)])
                                            : record_.BrowseChannelCodes[std::size_t(ch)];
    r.span = span.has_value();
    r.statistics =
        ComputeSpanStatistics(source, span ? span->first : 0, span ? span->second : view.last);
    reading_ = r;
    statisticsPanel->showReading(r);
    setExportSpan(exportSpan(statisticsPanel->summaryLines()));
}

void TRecordForm::setExportSpan(const std::optional<RecordExportSpan>& span)
{
    exportSpan_ = span;
    exportSpanCsvItem->setEnabled(span.has_value());
}
