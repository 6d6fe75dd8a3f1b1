// The record window on a small screen: whatever it shows (the recording or
// an opened file, the cursor panel or not), its frame lies inside the
// screen's available area and the chart keeps room to be read. The test
// platform's screen, 800 x 600, is smaller than the smallest the program
// meets (1366 x 768 with a panel).
#include "recordcontrol.h"
#include "recordfixture.h"
#include "recordingdialogs.h"
#include "recordstate.h"
#include "recordwindowrig.h"
#include "sharedstate.h"
#include "trecordform.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RecordWindowFitTest : public ::testing::Test, protected RecordWindowRig {
protected:
    void expectInside(const char* state)
    {
        SCOPED_TRACE(state);
        QCoreApplication::processEvents();
        const QRect available = form->screen()->availableGeometry();
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " in " << available.width() << "x" << available.height();
        EXPECT_GE(form->chartSize().height(), 120);
    }
};

TEST_F(RecordWindowFitTest, EveryStateFitsTheAvailableArea)
{
    FillTestSamples(record->CaptureBuffers, 0, 100);
    record->CaptureCount = 100;
    record->FileReady = true;
    // Placed where a large screen would have it: partly off this one.
    form->move(300, 200);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    expectInside("recording view");

    form->statisticsItem->trigger();
    ASSERT_TRUE(form->statisticsDock->isVisibleTo(form.get()));
    expectInside("recording view, cursor panel open");

    QTemporaryDir dir;
    WriteTestFile(dir.filePath("a.zqr"), 2, 1500);
    ASSERT_TRUE(control.OpenPath(dir.filePath("a.zqr")));
    expectInside("browsing view, cursor panel open");

    form->statisticsItem->trigger();
    ASSERT_FALSE(form->statisticsDock->isVisibleTo(form.get()));
    expectInside("browsing view, cursor panel closed again");

    // Hidden and shown again with the panel: the showing fits it too.
    form->statisticsItem->trigger();
    form->hide();
    form->resize(form->width(), 2000);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    expectInside("shown again, cursor panel open");
}

} // namespace
