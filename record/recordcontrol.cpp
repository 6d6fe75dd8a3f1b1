#include "recordcontrol.h"

#include "recordcsv.h"
#include "recordfile.h"
#include "recordstate.h"
#include "regularfile.h"
#include "savefile.h"
#include "sharedstate.h"
#include "userdialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

namespace {

// The file dialogs' filter in Qt's "name (patterns)" form.
const QString kFilter = QStringLiteral("Quorvane記錄檔案(.zqr) (*.zqr)");
const QString kDefaultName = QStringLiteral("RecordFile.zqr");

const QString kNeedsContinuousSampling =
    QStringLiteral("   要開啟記錄必須在連續測量模式，記錄沒有成功啟動。 ");

} // namespace

RecordControl::RecordControl(RecordState& record, SharedState& shared, UserDialogs& dialogs,
                             QObject* parent)
    : QObject(parent), core_(record), Timer1(core_.StepTimer), TimerSave(core_.SaveTimer),
      record_(record), shared_(shared), dialogs_(dialogs),
      browser_(record, BrowseHooks{[this] { emit redrawRequested(); },
                                   [this] { ScrollBar1ChangeTimer.start(); },
                                   [this](int ms) { GridTimer.setInterval(ms); }})
{
    Timer1.setInterval(record_.SampleStepMs);
    TimerSave.setInterval(record_.SaveIntervalMs);
    GridTimer.setInterval(1000);
    ScrollBar1ChangeTimer.setInterval(100);
    OpenTimer.setInterval(0);
    OpenTimer.setSingleShot(true);
    connect(&GridTimer, &QTimer::timeout, this, &RecordControl::GridTimerTimer);
    connect(&ScrollBar1ChangeTimer, &QTimer::timeout, this,
            &RecordControl::ScrollBar1ChangeTimerTimer);
    connect(&OpenTimer, &QTimer::timeout, this, &RecordControl::OpenTimerTimer);
    core_.setArrivalClock([this] { return shared_.link.Arrivals.clock(); });
    core_.setSamplingLive(
        [this] { return shared_.link.SessionMode == SessionModeT::ContinuousSampling; });
    connect(&core_, &RecordingCore::stepped, this, &RecordControl::redrawRequested);
    connect(&core_, &RecordingCore::samplingEnded, this, &RecordControl::samplingEnded);
    connect(&core_, &RecordingCore::finished, this, &RecordControl::recordingFinished);
    connect(&core_, &RecordingCore::waitingChanged, this,
            &RecordControl::waitingForInstrumentChanged);
    connect(&core_, &RecordingCore::samplesRepeatMeasurements, this,
            &RecordControl::samplesRepeatMeasurements);
    connect(&core_, &RecordingCore::saveFailed, this, &RecordControl::saveFailed);
    connect(&core_, &RecordingCore::saveRecovered, this, &RecordControl::saveRecovered);
    connect(&core_, &RecordingCore::nextFileStarted, this, &RecordControl::recordFileChanged);
    // Its first tick draws the empty chart once the program runs.
    ScrollBar1ChangeTimer.start();
}

void RecordControl::measurementArrived(const MeasurementRecord& measurement, qint64 arrivalMs)
{
    core_.arrive(measurement, arrivalMs, shared_.link.Arrivals.lastAskedAgain);
}

void RecordControl::ApplySettings(const RecordSettings& settings)
{
    if (IsSaveIntervalIndex(settings.saveInterval)) {
        record_.SaveIntervalIndex = settings.saveInterval;
        record_.SaveIntervalMs = SaveIntervalMsOf(settings.saveInterval);
    }
    TimerSave.setInterval(record_.SaveIntervalMs);
    if (IsSampleStepIndex(settings.sampleStep)) {
        record_.SampleStepIndex = settings.sampleStep;
        record_.SampleStepMs = SampleStepMsOf(settings.sampleStep);
    }
    Timer1.setInterval(record_.SampleStepMs);
    for (int k = 0; k < 6; ++k)
        record_.ChannelCodes[k] = settings.channels[k];
    emit stepTextsChanged();
    emit captionsChanged(record_.ChannelCodes);
}

void RecordControl::Start()
{
    if (shared_.link.SessionMode != SessionModeT::ContinuousSampling) {
        if (!offerContinuousSampling())
            dialogs_.message(kNeedsContinuousSampling);
        return;
    }
    beginRecording();
}

// A recording records continuous sampling. When a record file waits and the
// main window could start sampling, the user is asked to start it from here
// rather than sent to the main window (which would then cover this one).
// True when the question was put: Yes starts sampling and, once the sampling
// command has run, the recording; No starts neither.
bool RecordControl::offerContinuousSampling()
{
    if (!sampling_.available || !sampling_.available() || !record_.FileReady
        || record_.RecordFileName.isEmpty())
        return false;
    if (!dialogs_.askYesNo(QStringLiteral("記錄"),
                           QStringLiteral("  要開啟記錄必須在連續測量模式。"
                                          "現在開始連續採樣並啟動記錄嗎？  ")))
        return true;
    sampling_.start([this] {
        if (shared_.link.SessionMode != SessionModeT::ContinuousSampling) {
            dialogs_.message(kNeedsContinuousSampling);
            return;
        }
        beginRecording();
        emit showRequested();
    });
    return true;
}

void RecordControl::beginRecording()
{
    // A file opened for browsing alone is no file to record into.
    if (!record_.FileReady || record_.RecordFileName.isEmpty()) {
        dialogs_.message(QStringLiteral("    請建立記錄檔案！    "));
        return;
    }
    // The file's code bytes name the quantities of every sample in it.
    std::array<std::uint8_t, 6> codes{};
    for (int k = 0; k < 6; ++k)
        codes[k] = std::uint8_t(record_.ChannelCodes[k]);
    if (record_.CaptureCount > 0) {
        // Samples of other quantities would go under the codes already written.
        if (codes != record_.SaveBlock.Codes) {
            dialogs_.message(QStringLiteral("記錄檔案中已有按先前記錄設置取得的資料，"
                                            "不能按新的記錄設置接著記錄。\n"
                                            "請先建立新檔，再啟動記錄。"));
            return;
        }
    } else {
        // Still without samples: the file takes the quantities this recording
        // samples, written before the first sample is taken.
        const RecordFileResult result = core_.writeCodes(codes);
        if (!result.ok()) {
            reportFileFailure(result, record_.RecordFileName);
            return;
        }
    }
    // The grid drifts once a second at zoom 1, whatever period a zoom of an
    // earlier recording left.
    GridTimer.setInterval(1000);
    GridTimer.start();
    RecordCommandStates s = states_;
    s.settingsButton = false;
    s.settingsItem = false;
    s.startItem = false;
    s.stopItem = true;
    s.startButton = false;
    s.stopButton = true;
    setStates(s);
    browser_.RecordingStarted();
    core_.begin(record_.SampleStepMs);
    emit recordingStarted();
    emit viewModeChanged(0);
    emit modePanelChanged(0);
    emit browseControlsChanged();
}

void RecordControl::Stop()
{
    GridTimer.stop();
    core_.finish();
    RecordCommandStates s = states_;
    s.stopButton = false;
    s.stopItem = false;
    s.settingsButton = true;
    s.settingsItem = true;
    setStates(s);
}

void RecordControl::CreateFile()
{
    // A recording in progress ends first, as "停止記錄" ends it: its file
    // gets the samples since the last save and is not written again.
    if (core_.recording())
        Stop();

    std::array<std::uint8_t, 6> codes{};
    for (int k = 0; k < 6; ++k)
        codes[k] = std::uint8_t(record_.ChannelCodes[k]);
    core_.clearCapture(codes);

    const QString path = dialogs_.saveFileNameOverwriting(QString(), kFilter, kDefaultName);
    if (path.isEmpty())
        return;
    const RecordFileResult result = core_.writer().create(path, codes);
    if (!result.ok()) {
        reportFileFailure(result, path);
        return;
    }
    emit recordFileChanged(path, core_.writer().fileNumber());
    RecordCommandStates s = states_;
    s.startButton = true;
    s.startItem = true;
    s.settingsButton = true;
    s.settingsItem = true;
    setStates(s);
    emit modePanelChanged(0);
}

void RecordControl::OpenFile()
{
    const QString path = dialogs_.openFileName(QString(), kFilter, QString());
    if (path.isEmpty()) {
        emit redrawRequested();
        return;
    }
    OpenPath(path);
}

bool RecordControl::OpenPath(const QString& path)
{
    OpenedRecordFile opened;
    const RecordFileResult result = OpenRecordFile(path, record_.BrowseBuffers, opened);
    if (!result.ok()) {
        reportFileFailure(result, path);
        return false;
    }
    record_.BrowseLast = opened.last;
    record_.BrowseChannelCodes = opened.codes;
    record_.BrowseFileName = path;
    browser_.FileOpened();
    emit captionsChanged(record_.BrowseChannelCodes);
    record_.ViewMode = 1;
    emit viewModeChanged(1);
    emit modePanelChanged(1);
    core_.fileOpenedForBrowsing();
    RecordCommandStates s = states_;
    s.settingsButton = false;
    s.settingsItem = false;
    setStates(s);
    emit browseControlsChanged();
    emit redrawRequested();
    return true;
}

void RecordControl::SaveOnExit()
{
    if (!core_.recording())
        return;
    // Nothing goes on after this save, so a new failure may wait for the user.
    const bool alreadyReported = record_.SaveFailureReported;
    core_.finish();
    const RecordingCore::Outcome& outcome = core_.outcome();
    if (outcome.kind == RecordingCore::Outcome::Kind::Unsaved && !alreadyReported)
        reportFileFailure(outcome.file, outcome.path);
}

void RecordControl::SwitchView()
{
    browser_.SwitchView();
    emit modePanelChanged(record_.ViewMode);
    emit viewModeChanged(record_.ViewMode);
    emit browseControlsChanged();
}

void RecordControl::ExportCsv()
{
    exportCsv(std::nullopt);
}

void RecordControl::ExportCsvSpan(int first, int last)
{
    exportCsv(std::minmax(first, last));
}

std::array<std::int32_t, 6> RecordControl::viewCodes() const
{
    std::array<std::int32_t, 6> codes{};
    for (int c = 0; c < 6; ++c)
        codes[c] = record_.ViewMode == 0 ? std::int32_t(record_.SaveBlock.Codes[c])
                                         : record_.BrowseChannelCodes[c];
    return codes;
}

void RecordControl::exportCsv(std::optional<std::pair<int, int>> span)
{
    const bool recording = record_.ViewMode == 0;
    std::int32_t last = recording ? record_.CaptureCount - 1 : record_.BrowseLast;
    std::int32_t first = 0;
    if (span) {
        first = std::max(span->first, 0);
        last = std::min(last, std::int32_t(span->second));
    }
    const bool hasData = (recording || !record_.BrowseFileName.isEmpty()) && last >= first;
    if (!hasData) {
        dialogs_.message(QStringLiteral("沒有可匯出的記錄資料。"));
        return;
    }
    QString path;
    if (!askExportPath(QStringLiteral("CSV (*.csv)"), QStringLiteral(".csv"),
                       QStringLiteral("RecordFile.csv"), path))
        return;
    const std::array<std::int32_t, 6> codes = viewCodes();
    const SampleBuffers& data = recording ? record_.CaptureBuffers : record_.BrowseBuffers;
    // An opened file does not say which instrument recorded it.
    const QString instrument = recording ? instrumentName_() : QString();
    writeExport(path, [&](QIODevice& file) {
        return WriteRecordCsv(file, data, first, last, codes, instrument);
    });
}

void RecordControl::ExportPng(const QImage& chart)
{
    QString path;
    if (!askExportPath(QStringLiteral("PNG (*.png)"), QStringLiteral(".png"),
                       QStringLiteral("RecordChart.png"), path))
        return;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        chart.save(&buffer, "PNG");
    }
    writeExport(path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

// Offers the name of the record file of the view in use with `suffix`, and
// asks before replacing a file as creating a record file does.
bool RecordControl::askExportPath(const QString& filter, const QString& suffix,
                                  const QString& fallback, QString& path)
{
    const QString recordFile =
        record_.ViewMode == 0 ? record_.RecordFileName : record_.BrowseFileName;
    QString offered = fallback;
    if (!recordFile.isEmpty()) {
        const QFileInfo info(recordFile);
        offered = info.dir().filePath(info.completeBaseName() + suffix);
    }
    path = dialogs_.saveFileNameOverwriting(QString(), filter, offered);
    return !path.isEmpty();
}

void RecordControl::writeExport(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    const SaveResult saved = SaveFile(path, write);
    if (saved.ok())
        return;
    dialogs_.message(SaveFailureMessage(path, saved), UserDialogs::Icon::Error);
}

void RecordControl::Timer1Timer()
{
    core_.StepTimerTimer();
}

void RecordControl::TimerSaveTimer()
{
    core_.SaveTimerTimer();
}

void RecordControl::samplingEnded()
{
    dialogs_.message(QStringLiteral("   你已經停止了連續測量，記錄停止。   "));
    RecordCommandStates s = states_;
    s.stopButton = false;
    setStates(s);
}

// Where the series cannot go on without overwriting a file it did not make,
// or the next file cannot be made, the recording stopped with every sample
// in the full file. A file whose name leads elsewhere now was let go: its
// samples stay in memory, so the chart, the record report and the CSV export
// still show them until a new file is created. Either way a new file is
// needed. Other ends are the commands' that asked for them.
void RecordControl::recordingFinished(const RecordingCore::Outcome& outcome)
{
    using Kind = RecordingCore::Outcome::Kind;
    if (outcome.kind != Kind::SeriesEnded && outcome.kind != Kind::Replaced)
        return;
    stopForANewFile();
    if (outcome.kind == Kind::Replaced)
        reportFileFailure(outcome.file, outcome.path);
    else if (outcome.file.ok()) // the next file's name is taken
        dialogs_.message(QStringLiteral("記錄檔案已滿，下一個檔案的名稱已被其他檔案使用，"
                                        "為免覆蓋，記錄已停止：%1\n"
                                        "已取得的樣本都已存入：%2")
                             .arg(QDir::toNativeSeparators(outcome.next),
                                  QDir::toNativeSeparators(outcome.path)),
                         UserDialogs::Icon::Error);
    else
        reportFileFailure(outcome.file, outcome.next);
}

// Sampling stops and the commands wait for a new record file: only the
// settings stay open.
void RecordControl::stopForANewFile()
{
    GridTimer.stop();
    RecordCommandStates s = states_;
    s.startButton = false;
    s.startItem = false;
    s.stopButton = false;
    s.stopItem = false;
    s.settingsButton = true;
    s.settingsItem = true;
    setStates(s);
}

void RecordControl::GridTimerTimer()
{
    record_.GridShift = (record_.GridShift + 1) % 20;
}

void RecordControl::ScrollBar1ChangeTimerTimer()
{
    ScrollBar1ChangeTimer.stop();
    emit redrawRequested();
}

void RecordControl::OpenTimerTimer()
{
    OpenTimer.stop();
    emit showRequested();
    OpenPath(shared_.CommandLineFile);
}

void RecordControl::setStates(const RecordCommandStates& states)
{
    states_ = states;
    emit commandStatesChanged(states_);
}

void RecordControl::reportFileFailure(const RecordFileResult& result, const QString& path)
{
    dialogs_.message(RecordFileFailureText(result, path), UserDialogs::Icon::Error);
}
