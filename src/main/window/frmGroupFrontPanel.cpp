// Requests of the amplifier windows about the amplifier's front panel (lock
// level, nickname) and the safe mode of a TAVO channel.
#include "frmGroup.h"

#include "public/Public.h"
#include "tavo/TavoCommon.h"
#include "Ui.h"

#include <ocxTeranox.h>

// A refused level is taken to mean a wrong password and changes nothing else here. An accepted one
// is passed straight to the handler of a lock level arrival, so the window takes it over in one
// place.
void frmGroup::ChangeLockLevel(qint16 intIdDevice, qint16 intLevel, const QString &strPwd)
{
    QString password = strPwd;
    // The window can be destroyed before the call returns, so no member is touched until this
    // pointer has been tested.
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
    // The result is a local, so the caller still gets it when the window has gone.
    if (ok && self)
        tavoeditors::ShowTavoSafeModeInWindows(intAmplifierId, intChannel, blnValue);
    return ok;
}
