#include "trecordform.h"

#include "recordbrowser.h"
#include "recordchart.h"
#include "recordcontrol.h"
#include "recordstate.h"
#include "sharedstate.h"
#include "windowplacement.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

TRecordForm::TRecordForm(RecordControl& control, RecordState& record, SharedState& shared,
                         const QString& programFolder, QWidget* parent)
    : QMainWindow(parent, Qt::Window), control_(control), record_(record), shared_(shared),
      programFolder_(programFolder)
{
    setObjectName(QStringLiteral("RecordForm"));
    setWindowTitle(QStringLiteral("記錄"));
    resize(797, 598);

    buildMenus();
    buildToolBars();
    status_.build(*statusBar());
    buildCentral();
    buildCursors();
    showViewGlyph(0);

    connectControl();
    applyCommandStates(control_.states());
    connectNotices();
    connectBrowsing();
    syncBrowseControls();
    layOutHidden();
}

// The chart over the notice line and the parameter panels.
void TRecordForm::buildCentral()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    chart = new RecordChartView(programFolder_);
    // The chart is drawn again whenever its size changes, once the layout
    // has placed it.
    chart->Pic4->onResize = [this] {
        chart->placeOverlays();
        DrawRecordChart();
    };
    chart->Pic4->onMouseMove = [this](QPoint at) { Pic4MouseMove(at.x()); };
    chart->Pic4->onDoubleClick = [this] { Pic4DblClick(); };
    layout->addWidget(chart, 1);
    noticeLabel = new QLabel(central);
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    noticeLabel->setWordWrap(true);
    noticeLabel->setMargin(4);
    noticeLabel->setAutoFillBackground(true);
    QPalette notice = noticeLabel->palette();
    notice.setColor(QPalette::Window, QColor(255, 255, 192));
    notice.setColor(QPalette::WindowText, Qt::black);
    noticeLabel->setPalette(notice);
    noticeLabel->hide();
    layout->addWidget(noticeLabel);
    parameters = new RecordParameterPanels;
    layout->addWidget(parameters);
    setCentralWidget(central);
}

void TRecordForm::connectControl()
{
    connect(&control_, &RecordControl::commandStatesChanged, this,
            &TRecordForm::applyCommandStates);
    connect(&control_, &RecordControl::redrawRequested, this, &TRecordForm::DrawRecordChart);
    connect(&control_, &RecordControl::stepTextsChanged, this,
            [this] { status_.showStep(record_.SampleStepIndex, record_.SaveIntervalIndex); });
    connect(&control_, &RecordControl::captionsChanged, parameters,
            &RecordParameterPanels::setCaptions);
    connect(&control_, &RecordControl::modePanelChanged, this,
            [this](int viewMode) { status_.showMode(viewMode); });
    connect(&control_, &RecordControl::viewModeChanged, this, &TRecordForm::showViewGlyph);
    connect(&control_, &RecordControl::recordFileChanged, this,
            [this](const QString& path, int number) { status_.showRecordFile(path, number); });
    connect(&control_, &RecordControl::browseControlsChanged, this,
            &TRecordForm::syncBrowseControls);
    connect(&control_, &RecordControl::showRequested, this, [this] {
        show();
        raise();
        activateWindow();
    });
}

// The sampler draws the chart of a hidden window too, at the size the
// window gives it.
void TRecordForm::layOutHidden()
{
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
}

QString TRecordForm::statusText(int panel) const
{
    return status_.text(panel);
}

QString TRecordForm::shownStatusText(int panel) const
{
    return status_.shownText(panel);
}

QString TRecordForm::recordFileText() const
{
    return status_.recordFileText();
}

QString TRecordForm::noticeText() const
{
    return noticeLabel->isHidden() ? QString() : noticeLabel->text();
}

void TRecordForm::showEvent(QShowEvent* event)
{
    // The first showing centres the window on the main window.
    if (!placed_ && parentWidget() && !testAttribute(Qt::WA_DontShowOnScreen)) {
        placed_ = true;
        move(parentWidget()->frameGeometry().center() - rect().center());
    }
    // Centred on a main window that is not where it will be (or hangs over
    // the screen's edge), or taller than a small screen, it would open out
    // of reach.
    if (!testAttribute(Qt::WA_DontShowOnScreen))
        FitInsideScreen(*this);
    QMainWindow::showEvent(event);
}

void TRecordForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    chart->placeOverlays();
    DrawRecordChart();
}

bool TRecordForm::eventFilter(QObject* watched, QEvent* event)
{
    if (autoscaleClick(watched, event) || chartInput(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Draws the chart, then shows what the drawing found on the status bar.
void TRecordForm::DrawRecordChart()
{
    control_.browser().setChartWidth(chartSize().width());
    const ChartColors colors{QColor::fromRgb(shared_.ChartBackColor),
                             QColor::fromRgb(shared_.ChartGridColor)};
    const RecordChartFacts facts = chart->draw(record_, colors);
    facts_ = facts;
    if (facts.dataDrawn)
        status_.showDrawing(facts);
    showCursors();
}

QImage TRecordForm::exportImage() const
{
    RecordBrowser& browser = control_.browser();
    browser.setChartWidth(chartSize().width());
    const RecordView view = CurrentView(record_);
    RecordExportContent content;
    const QString file = record_.ViewMode == 0 ? record_.RecordFileName : record_.BrowseFileName;
    content.fileName = QFileInfo(file).fileName();
    if (facts_.dataDrawn && facts_.points > 0) {
        content.startTime = facts_.startTime;
        content.endTime = facts_.endTime;
    }
    const std::vector<int> columns =
        RecordAxisColumns(chartSize().width(), facts_.dataDrawn ? facts_.points : 0);
    for (const int column : columns)
        if (const std::optional<int> sample = browser.ReadoutIndex(column))
            content.axis.push_back({column, view.timestamps[*sample]});
    content.codes = control_.viewCodes();
    content.span = exportSpan_;
    content.columnOfSample = [&browser](int sample) { return browser.ColumnOfSample(sample); };
    const ChartColors colors{QColor::fromRgb(shared_.ChartBackColor),
                             QColor::fromRgb(shared_.ChartGridColor)};
    return RenderRecordExport(chartImage(), record_, content, colors);
}
