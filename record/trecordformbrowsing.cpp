// Browsing in the record window: the chart's own controls and the channel
// panels' buttons run the browsing commands, and the controls show what
// the commands left.
#include "trecordform.h"

#include "recordbrowser.h"
#include "recordcontrol.h"
#include "recordstate.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

// The menu items and tool buttons run their commands through run(); these
// are the chart's and the channel panels' own controls.
void TRecordForm::connectBrowsing()
{
    connect(chart->SeSkinScrollBar1, &QScrollBar::valueChanged, this, [this](int position) {
        if (!syncing_)
            browse([position](RecordBrowser& r) { r.ScrollMoved(position); });
    });
    connect(chart->TrackBar1, &QSlider::valueChanged, this, [this](int position) {
        if (!syncing_)
            browse([position](RecordBrowser& r) { r.TrackMoved(position); });
    });
    connect(chart->SeSkinButton19, &QToolButton::clicked, this, [this] {
        browse(&RecordBrowser::CycleRange);
        showRange();
    });
    for (int c = 0; c < 6; ++c) {
        connect(parameters->scaleUpButton(c), &QToolButton::clicked, this,
                [this, c] { browse([c](RecordBrowser& r) { r.ScaleUp(c); }); });
        connect(parameters->scaleDownButton(c), &QToolButton::clicked, this,
                [this, c] { browse([c](RecordBrowser& r) { r.ScaleDown(c); }); });
        parameters->scaleUpButton(c)->installEventFilter(this);
        parameters->scaleDownButton(c)->installEventFilter(this);
        connect(parameters->showHideButton(c), &QToolButton::clicked, this, [this, c] {
            browse([c](RecordBrowser& r) { r.ToggleChannel(c); });
            const bool visible = record_.ChannelVisible[c];
            parameters->showChannel(c, visible);
            chart->showPen(c, visible);
        });
    }
}

bool TRecordForm::autoscaleClick(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        for (int c = 0; c < 6; ++c) {
            const bool scaleButton = watched == parameters->scaleUpButton(c)
                                     || watched == parameters->scaleDownButton(c);
            if (scaleButton && press->button() == Qt::LeftButton
                && press->modifiers().testFlag(Qt::ShiftModifier)) {
                // Taken here: the button never goes down, so no scale step follows.
                if (static_cast<QWidget*>(watched)->isEnabled())
                    browse([c](RecordBrowser& r) { r.AutoscaleChannel(c); });
                return true;
            }
        }
    }
    return false;
}

void TRecordForm::browse(const std::function<void(RecordBrowser&)>& command)
{
    control_.browser().setChartWidth(chartSize().width());
    command(control_.browser());
    syncBrowseControls();
}

// The widgets show the browsing state; setting them raises no change
// handling of their own, which the browsing commands have already run.
void TRecordForm::syncBrowseControls()
{
    const BrowseControls& s = control_.browser().controls();
    syncing_ = true;
    chart->SeSkinScrollBar1->setValue(s.scrollPosition);
    chart->TrackBar1->setValue(s.trackPosition);
    syncing_ = false;
    // A browsing command's menu item and its tool button go together.
    const struct {
        QAction* item;
        QToolButton* button;
        bool BrowseControls::*enabled;
    } pairs[] = {
        {zoomInItem, tools->SeSkinSpeedButton8, &BrowseControls::zoomIn},
        {zoomOutItem, tools->SeSkinSpeedButton7, &BrowseControls::zoomOut},
        {olderItem, tools->SeSkinSpeedButton10, &BrowseControls::older},
        {newerItem, tools->SeSkinSpeedButton9, &BrowseControls::newer},
    };
    for (const auto& pair : pairs) {
        pair.item->setEnabled(s.*pair.enabled);
        pair.button->setEnabled(s.*pair.enabled);
    }
    stretchInItem->setEnabled(s.stretchIn); // its tool button follows the item
    for (int c = 0; c < 6; ++c) {
        parameters->scaleUpButton(c)->setEnabled(s.scaleUp[c]);
        parameters->scaleDownButton(c)->setEnabled(s.scaleDown[c]);
    }
}

void TRecordForm::showRange()
{
    status_.showRange(record_.RangeMode);
    chart->SeSkinButton19->setToolTip(RangePanelText(record_.RangeMode).trimmed());
}

// The arrow points at the cursor's column; the read-out shows the sample
// drawn in it.
void TRecordForm::Pic4MouseMove(int x)
{
    chart->pointAt(x);
    control_.browser().setChartWidth(chartSize().width());
    const std::optional<int> idx = control_.browser().ReadoutIndex(x);
    if (!idx)
        return;
    parameters->showReadout(CurrentView(record_), *idx);
}

void TRecordForm::Pic4DblClick()
{
    chart->toggleTrackBar();
}
