// The record window's menus and tool bars, and the commands they run.
#include "trecordform.h"

#include "menuitems.h"
#include "recordbrowser.h"
#include "recordcontrol.h"

#include <QDir>
#include <QImageReader>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

void TRecordForm::buildMenus()
{
    const auto command = [this](RecordCommand c) { return [this, c] { run(c); }; };
    using C = RecordCommand;
    // Caption, what it runs, where the window keeps it, keys, enabled at first.
    const std::vector<MenuRow> menus{
        {QStringLiteral("檔案(&F)"),
         {
             {QStringLiteral("打開舊檔"), command(C::Open), &openItem},
             {QStringLiteral("建立新檔"), command(C::Create), &createItem},
             MenuSeparator(),
             {QStringLiteral("列印"), {}, &printItem},
             MenuSeparator(),
             {QStringLiteral("結束"), [this] { close(); }, &exitItem},
         }},
        {QStringLiteral("選項 (&O)"),
         {
             {QStringLiteral("設置"), command(C::Settings), &settingsItem},
         }},
        {QStringLiteral("檢閱 (&V)"),
         {
             {QStringLiteral("向前展開"), command(C::ZoomIn), &zoomInItem},
             {QStringLiteral("向後收縮"),
              command(C::ZoomOut),
              &zoomOutItem,
              {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
             {QStringLiteral("段前移"), command(C::Older), &olderItem},
             {QStringLiteral("段後移"), command(C::Newer), &newerItem},
             MenuSeparator(),
             {QStringLiteral("逐點展開"),
              command(C::StretchIn),
              &stretchInItem,
              {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
             {QStringLiteral("自動縮放"),
              command(C::Autoscale),
              &autoscaleItem,
              {QKeySequence(Qt::CTRL | Qt::Key_A)}},
             MenuSeparator(),
             // The keys work on the chart (Pic4Key); the menu names them.
             {QStringLiteral("游標A\tA"), [this] { activateCursor(CursorId::A); }, &cursorAItem},
             {QStringLiteral("游標B\tB"), [this] { activateCursor(CursorId::B); }, &cursorBItem},
             {QStringLiteral("切換游標\tSpace"),
              [this] {
                  activateCursor(cursors().active == CursorId::A ? CursorId::B : CursorId::A);
              },
              &cursorSwitchItem},
             {QStringLiteral("清除游標\tEsc"), [this] { clearCursors(); }, &cursorClearItem},
             MenuItemRow::Checkable(
                 QStringLiteral("游標與統計面板"),
                 [this](bool shown) { showStatisticsPanel(shown); }, &statisticsItem),
         }},
        {QStringLiteral("操作 (&R)"),
         {
             {QStringLiteral("啟動記錄"), command(C::Start), &startItem},
             {QStringLiteral("停止記錄"), command(C::Stop), &stopItem},
         }},
        {QStringLiteral("匯出(&E)"),
         {
             {QStringLiteral("匯出CSV檔案…"), command(C::ExportCsv), &exportCsvItem},
             {QStringLiteral("儲存圖表為PNG…"), command(C::ExportPng), &exportPngItem},
             // Enabled while a span is marked.
             {QStringLiteral("匯出區間CSV檔案…"),
              [this] {
                  if (exportSpan_)
                      control_.ExportCsvSpan(exportSpan_->first, exportSpan_->last);
              },
              &exportSpanCsvItem,
              {},
              false},
             {QStringLiteral("儲存完整圖表為PNG…"), [this] { control_.ExportPng(exportImage()); },
              &exportSheetItem},
         }},
    };
    AddMenus(*menuBar(), menus, this);
}

// "記錄工具列" with a button a command, and beside it "檢閱工具列", which
// shows two of the view menu's items as text buttons.
void TRecordForm::buildToolBars()
{
    tools = new RecordToolBar([this](RecordCommand command) { run(command); });
    addToolBar(tools);
    viewTools = new QToolBar(QStringLiteral("檢閱工具列"), this);
    viewTools->setObjectName(QStringLiteral("viewTools"));
    viewTools->setMovable(false);
    viewTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char* name;
        QAction* action;
        QToolButton** keep;
    } buttons[] = {
        {"autoscaleButton", autoscaleItem, &autoscaleButton},
        {"stretchInButton", stretchInItem, &stretchInButton},
    };
    for (const auto& row : buttons) {
        viewTools->addAction(row.action);
        auto* b = qobject_cast<QToolButton*>(viewTools->widgetForAction(row.action));
        b->setObjectName(QLatin1String(row.name));
        b->setAutoRaise(true);
        b->setToolTip(row.action->text() + QStringLiteral("（")
                      + row.action->shortcut().toString(QKeySequence::NativeText)
                      + QStringLiteral("）"));
        *row.keep = b;
    }
    addToolBar(viewTools);
}

void TRecordForm::run(RecordCommand command)
{
    switch (command) {
    case RecordCommand::Open:
        control_.OpenFile();
        break;
    case RecordCommand::Create:
        control_.CreateFile();
        break;
    case RecordCommand::PrintReport:
        emit recordReportRequested();
        break;
    case RecordCommand::Settings:
        emit settingsRequested();
        break;
    case RecordCommand::Start:
        control_.Start();
        break;
    case RecordCommand::Stop:
        control_.Stop();
        break;
    case RecordCommand::SwitchView:
        control_.SwitchView();
        syncBrowseControls();
        break;
    case RecordCommand::Newer:
        browse(&RecordBrowser::PageNewer);
        break;
    case RecordCommand::Older:
        browse(&RecordBrowser::PageOlder);
        break;
    case RecordCommand::ZoomOut:
        browse(&RecordBrowser::ZoomOut);
        break;
    case RecordCommand::ZoomIn:
        browse(&RecordBrowser::ZoomIn);
        break;
    case RecordCommand::ExportCsv:
        control_.ExportCsv();
        break;
    case RecordCommand::ExportPng:
        control_.ExportPng(chartImage());
        break;
    case RecordCommand::StretchIn:
        browse(&RecordBrowser::StretchIn);
        break;
    case RecordCommand::Autoscale:
        browse(&RecordBrowser::Autoscale);
        showRange();
        break;
    }
}

void TRecordForm::applyCommandStates(const RecordCommandStates& s)
{
    tools->SeSkinSpeedButton5->setEnabled(s.startButton);
    tools->SeSkinSpeedButton6->setEnabled(s.stopButton);
    tools->SeSkinSpeedButton4->setEnabled(s.settingsButton);
    startItem->setEnabled(s.startItem);
    stopItem->setEnabled(s.stopItem);
    settingsItem->setEnabled(s.settingsItem);
}

void TRecordForm::showViewGlyph(int viewMode)
{
    const QDir penData(QDir(programFolder_).filePath(QStringLiteral("PenData")));
    QImageReader reader(
        penData.filePath(viewMode == 0 ? QStringLiteral("12.dat") : QStringLiteral("13.dat")));
    reader.setDecideFormatFromContent(true);
    const QImage glyph = reader.read();
    tools->SeSkinSpeedButton11->setIcon(QIcon(QPixmap::fromImage(glyph)));
}
