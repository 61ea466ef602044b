// Requests of the amplifier windows about the amplifier's front panel (lock
// level, nickname) and the safe mode of a TAVO channel.
#include "frmGroup.h"

#include "Public.h"
#include "Ui.h"

#include <ocxTeranox.h>

#include <QMetaObject>

namespace {

// The windows that show a TAVO channel's safe mode, in the order they are told.
constexpr const char *kSafeModeWindows[] = {"frmAmpTAVO", "frmLoudSpeaker", "frmPressureMode",
                                            "frmAdvancedTavoParameters"};

void ShowTavoSafeModeInWindows(qint16 intAmplifierId, qint16 intChannel, bool blnValue)
{
    for (const char *kind : kSafeModeWindows) {
        QWidget *form = nullptr;
        if (FindOpenForm(QLatin1String(kind), intAmplifierId, intChannel, form) && form)
            QMetaObject::invokeMethod(form, "ShowTavoSafeMode", Qt::DirectConnection, Q_ARG(bool, blnValue));
    }
}

} // namespace

void frmGroup::ChangeLockLevel(qint16 intIdDevice, qint16 intLevel, const QString &strPwd)
{
    QString password = strPwd;
    QPointer<frmGroup> self(this);
    const bool accepted = ocxTeranox1->SetLockLevel(intIdDevice, intLevel, password);
    if (!self)
        return;
    if (accepted)
        ocxTeranox1_AmpLockLevelArrival(intIdDevice, intLevel);
    else
        platform::Ui::msgBox(QStringLiteral("Wrong password!\r\nPlease, try again."), platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation, QStringLiteral("Warning!"));
}

void frmGroup::ShowNickName(qint16 intIdDevice, bool blnShow, const QString &strAmpName)
{
    ocxTeranox1->SetAmpNickName(intIdDevice, strAmpName, blnShow);
}

bool frmGroup::SetTAVOSafeMode(qint16 intAmplifierId, qint16 intChannel, bool blnValue)
{
    QPointer<frmGroup> self(this);
    const bool ok = ocxTeranox1->SetTAVOChSafeMode(intAmplifierId, intChannel, blnValue);
    if (ok && self)
        ShowTavoSafeModeInWindows(intAmplifierId, intChannel, blnValue);
    return ok;
}
