#include "recordfiletext.h"

#include "regularfile.h"
#include "savefile.h"

#include <QDir>

namespace {

QString FailureText(RecordFileFailure failure, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (failure) {
    case RecordFileFailure::None:
        break;
    case RecordFileFailure::Missing:
        return QStringLiteral("找不到檔案：%1").arg(shown);
    case RecordFileFailure::NotRegular:
        return QStringLiteral("不是記錄檔案：%1").arg(shown);
    case RecordFileFailure::Unreadable:
        return QStringLiteral("無法開啟檔案：%1").arg(shown);
    case RecordFileFailure::NotARecording:
        return QStringLiteral("不是記錄檔案：%1").arg(shown);
    case RecordFileFailure::NoWholeBlock:
        return QStringLiteral("檔案不完整，記錄檔案至少應有 %1 位元組：%2")
            .arg(kRecordBlockSize)
            .arg(shown);
    case RecordFileFailure::TooManyBlocks:
        return QStringLiteral("檔案過大，記錄檔案最多 %1 個記錄區塊（%2 位元組）：%3")
            .arg(kMaxRecordBlocks)
            .arg(kMaxRecordBlocks * kRecordBlockSize)
            .arg(shown);
    case RecordFileFailure::ReadFailed:
        return QStringLiteral("讀取檔案失敗：%1").arg(shown);
    case RecordFileFailure::CreateFailed:
        return QStringLiteral("無法建立檔案：%1").arg(shown);
    case RecordFileFailure::WriteFailed:
        return QStringLiteral("寫入記錄檔案失敗：%1").arg(shown);
    case RecordFileFailure::CreateRefused:
        return QStringLiteral("無法建立檔案：%1").arg(shown);
    case RecordFileFailure::Replaced:
        return QStringLiteral("記錄檔案已被移走或換成其他檔案，記錄已停止，不再寫入：%1\n"
                              "已取得的樣本仍可匯出為CSV檔案。")
            .arg(shown);
    }
    return {};
}

} // namespace

QString RecordFileFailureText(const RecordFileResult& result, const QString& path)
{
    QString text = FailureText(result.failure, path);
    // The reason goes on a second line for whoever has to sort it out.
    const QString reason = result.failure == RecordFileFailure::Replaced ? QString()
                           : result.created.failure != SaveFailure::None
                               ? SaveFailureReason(result.created)
                               : SystemReason(result.errorNumber);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    if (result.failure == RecordFileFailure::NotARecording)
        text += QLatin1Char('\n') + RecordFileFlawText(result.flaw);
    if (const QString looks = FileLooksText(result.flaw.looks); !looks.isEmpty())
        text += QLatin1Char('\n') + looks;
    return text;
}
