#include "porttexts.h"

#include "networkaddress.h"

#include <QStringList>
#include <QtGlobal>

namespace {

const QString kOpenFailed =
    QStringLiteral("通讯出现异常！请检查连接是否正确或重新启动程序和仪器。");

} // namespace

QString PermissionAdvice(const QString& devices, const QString& userName)
{
    const QString user = userName.isEmpty() ? QStringLiteral("$USER") : userName;
    return QStringLiteral("無權開啟 %1：請安裝 udev 規則 70-qpa3600.rules"
                          "（qpa3600 套件已附，讓登入的使用者開啟儀器的 USB 口），"
                          "或將使用者加入 dialout 群組（sudo adduser %2 dialout）後重新登入。")
        .arg(devices, user);
}

QString DeviceHoldersText(const std::vector<serial::DeviceHolder>& holders)
{
    QStringList named;
    for (const serial::DeviceHolder& holder : holders)
        named << QStringLiteral("%1（PID %2）")
                     .arg(QString::fromLocal8Bit(holder.program.c_str()))
                     .arg(holder.pid);
    return named.join(QStringLiteral("、"));
}

QString PortErrorText(const ECommError& error, const QString& userName)
{
    switch (error.reason()) {
    case ECommError::Reason::OpenFailed:
        break;
    case ECommError::Reason::NotSerial:
        // What a failed SetupComm meant on the ports the program was made for.
        return QStringLiteral("Cannot setup comm buffer");
    case ECommError::Reason::HeldByOther: {
        const QString who = DeviceHoldersText(error.holders());
        return kOpenFailed + QLatin1Char('\n')
               + (who.isEmpty()
                      ? QStringLiteral("%1 裝置忙碌，但找不到開啟它的程序。").arg(error.device())
                      : QStringLiteral("%1 正被其他程序使用：%2。").arg(error.device(), who));
    }
    case ECommError::Reason::NoPermission:
        return kOpenFailed + QLatin1Char('\n') + PermissionAdvice(error.device(), userName);
    case ECommError::Reason::NotOpen:
        return QStringLiteral("COM Port is not opened yet!");
    case ECommError::Reason::AlreadyOpen:
        return QStringLiteral("COM Port has been opened!");
    case ECommError::Reason::BadAddress:
    case ECommError::Reason::HostNotFound:
    case ECommError::Reason::Refused:
    case ECommError::Reason::Unreachable:
        return kOpenFailed + QLatin1Char('\n') + NetworkPortProblem(error);
    }
    return kOpenFailed;
}

QString NetworkPortProblem(const ECommError& error)
{
    const QString& address = error.device();
    switch (error.reason()) {
    case ECommError::Reason::BadAddress:
        return QStringLiteral("「%1」不是可用的網路端口：請寫成 tcp://主機:埠號 或 "
                              "rfc2217://主機:埠號。")
            .arg(address);
    case ECommError::Reason::HostNotFound: {
        const NetworkAddressParse parsed = ParseNetworkAddress(address);
        return QStringLiteral("找不到主機「%1」（%2）。")
            .arg(parsed.address ? parsed.address->host : address, address);
    }
    case ECommError::Reason::Refused:
        return QStringLiteral("%1 拒絕連線：串口伺服器（ser2net）是否已啟動、埠號是否正確？")
            .arg(address);
    case ECommError::Reason::Unreachable:
        return QStringLiteral("無法連上 %1：主機沒有回應或網路不通。").arg(address);
    default:
        return {};
    }
}

QString CurrentUserName()
{
    return qEnvironmentVariable("USER");
}
