#include "measurementoptions.h"

#include "linkmessages.h"
#include "responsedispatcher.h"
#include "userdialogs.h"

std::uint8_t OptionByteAfter(std::uint8_t optionByte, OptionItem item)
{
    switch (item) {
    case OptionItem::N31:
        return std::uint8_t(optionByte & ~1u);
    case OptionItem::N32:
        return std::uint8_t(optionByte | 1u);
    case OptionItem::IEC2:
        return std::uint8_t(optionByte & ~2u);
    case OptionItem::CSA1:
        return std::uint8_t(optionByte | 2u);
    }
    return optionByte;
}

OptionCaptions CaptionsAfterRead(bool wideBand, bool csaMethod)
{
    return {
        wideBand ? QStringLiteral("窄頻 &(Y)") : QStringLiteral("窄頻 &(Y)<"),
        wideBand ? QStringLiteral("寬頻 &(Z)<") : QStringLiteral("寬頻 &(Z)"),
        csaMethod ? QStringLiteral("%f： IEC方式 &(Y)") : QStringLiteral("%f： IEC方式 &(Y)<"),
        csaMethod ? QStringLiteral("%r： CSA方式 &(Z)<") : QStringLiteral("%r： CSA方式 &(Z)"),
    };
}

OptionCaptions CaptionsAfterChoice(OptionCaptions current, OptionItem item)
{
    switch (item) {
    case OptionItem::N31:
        current.N31 = QStringLiteral("窄頻&(Y)<");
        current.N32 = QStringLiteral("寬頻&(Z)");
        break;
    case OptionItem::N32:
        current.N31 = QStringLiteral("窄頻&(Y)");
        current.N32 = QStringLiteral("寬頻&(Z)<");
        break;
    case OptionItem::IEC2:
        current.IEC2 = QStringLiteral("%f：IEC方式 &(Y)<");
        current.CSA1 = QStringLiteral("%r：CSA方式 &(Z)");
        break;
    case OptionItem::CSA1:
        current.IEC2 = QStringLiteral("%f： IEC方式 &(Y)");
        current.CSA1 = QStringLiteral("%r:  CSA方式 &(Z)<");
        break;
    }
    return current;
}

MeasurementOptions::MeasurementOptions(ResponseDispatcher& dispatcher, UserDialogs& dialogs,
                                       QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), dialogs_(dialogs)
{
}

void MeasurementOptions::choose(OptionItem item)
{
    // The choice is made once any answer being received has been handled, on
    // the byte as it stands then: the instrument's own byte, read back in
    // that answer, is what it changes rather than what undoes it.
    dispatcher_.whenIdle(nullptr, [this, item] {
        const bool sent =
            dispatcher_.WriteOptionByte(OptionByteAfter(dispatcher_.optionByte(), item));
        emit chosen(item);
        if (!sent)
            dialogs_.message(kSendFailedMessage);
    });
}
