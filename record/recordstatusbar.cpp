#include "recordstatusbar.h"

#include "fittedlabel.h"
#include "recordbrowser.h"
#include "recordchart.h"
#include "recordsettings.h"
#include "statuspanel.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

void RecordStatusBar::build(QStatusBar& bar)
{
    bar.setSizeGripEnabled(false);
    const struct {
        const char16_t* text;
        int width;
        Qt::Alignment align;
    } panels[7] = {
        {u"採樣步長：", 90, Qt::AlignLeft},
        {u"存儲間隔時間：", 120, Qt::AlignLeft},
        {u"開始：", 140, Qt::AlignLeft},
        {u"結束：", 140, Qt::AlignLeft},
        {u"記錄長度：", 90, Qt::AlignLeft},
        {u"模式：記錄", 70, Qt::AlignLeft},
        {u"顯示範圍：只顯示正值", 50, Qt::AlignRight},
    };
    for (int i = 0; i < 7; ++i) {
        panels_[i] =
            StatusPanelLabel(QString::fromUtf16(panels[i].text), panels[i].width, panels[i].align);
        bar.addWidget(panels_[i]);
    }
    // The last panel takes the rest of the bar, as the window's last panel does.
    panels_[6]->setMinimumWidth(50);
    panels_[6]->setMaximumWidth(QWIDGETSIZE_MAX);
    bar.addWidget(panels_[6], 1);
    recordFile_ = new QLabel(&bar);
    recordFile_->setObjectName(QStringLiteral("recordFileLabel"));
    bar.addPermanentWidget(recordFile_);
}

void RecordStatusBar::showStep(int sampleStepIndex, int saveIntervalIndex)
{
    const QString step = SampleStepStatusText(sampleStepIndex);
    ShowFittedText(*panels_[0], {step}, step);
    panels_[1]->setText(SaveIntervalStatusText(saveIntervalIndex));
}

void RecordStatusBar::showMode(int viewMode)
{
    panels_[5]->setText(viewMode == 0 ? QStringLiteral("模式：記錄")
                                      : QStringLiteral("模式：查閱"));
    // The file being written belongs to the recording's view; beside an
    // opened file it would name the wrong one.
    recordFile_->setHidden(viewMode != 0);
}

// A long recording goes on file after file: which one is written now. The
// first is the file the user chose and needs no word; from the second on the
// bar says which, briefly, so that the panels before it keep their room, and
// whole in the tooltip.
void RecordStatusBar::showRecordFile(const QString& path, int number)
{
    const QString name = QFileInfo(path).fileName();
    recordFile_->setText(number > 1 ? QStringLiteral("第 %1 個檔案").arg(number) : QString());
    recordFile_->setToolTip(number > 1 ? QStringLiteral("記錄檔案：%1（第 %2 個）\n%3")
                                             .arg(name)
                                             .arg(number)
                                             .arg(QDir::toNativeSeparators(path))
                                       : QString());
}

void RecordStatusBar::showRange(int rangeMode)
{
    panels_[6]->setText(RangePanelText(rangeMode));
}

void RecordStatusBar::showDrawing(const RecordChartFacts& facts)
{
    // Whole in the tooltip, as much as fits on the panel.
    ShowFittedText(*panels_[0], ZoomPanelForms(facts), ZoomPanelText(facts));
    ShowFittedText(*panels_[2], StartPanelForms(facts), StartPanelText(facts));
    ShowFittedText(*panels_[3], EndPanelForms(facts), EndPanelText(facts));
    panels_[4]->setText(LengthPanelText(facts));
}

QString RecordStatusBar::text(int panel) const
{
    if (panel < 0 || panel >= int(panels_.size()))
        return QString();
    const QLabel* label = panels_[panel];
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
}

QString RecordStatusBar::shownText(int panel) const
{
    return panel >= 0 && panel < int(panels_.size()) ? panels_[panel]->text() : QString();
}

QString RecordStatusBar::recordFileText() const
{
    return recordFile_->isHidden() ? QString() : recordFile_->text();
}
