#pragma once
// The records the group control keeps and hands out by copy: one item of the
// plant structure (the root, a group or an amplifier) and the plant information.
#include <QString>
#include <QVector>
#include <QtGlobal>

// One item of the plant structure. Every text starts empty, every flag false and
// every number 0.
struct Albero
{
    QString strParent;    // key of the parent item; empty for the root
    QString strReference; // the item's key: "R", "G" & counter, "A" & device id
    QString strName;
    bool blnIsGroup = false; // true for the root and the groups
    bool blnOn = false;
    bool blnReady = false;
    qint16 intTemp = 0;
    bool blnMains = false;
    bool blnConnection = false;
    bool blnOk = false; // true means a protection problem
    bool blnBridged12 = false;
    bool blnBridged34 = false;
    qint16 intNumCanali = 0;
    QString strDateOn;
    QString strDateOff;
    bool blnPresets = false; // a group carries its own attenuation and mute
    qint16 intVolume = 0;
    bool blnMute1 = false;
    bool blnMute2 = false;
    bool blnMute3 = false;
    bool blnMute4 = false;
    bool blnMute5 = false;
    bool blnMute6 = false;
    float sngLoad1 = 0;
    float sngLoad2 = 0;
    float sngMinLoad1 = 0;
    float sngMaxLoad1 = 0;
    float sngMinLoad2 = 0;
    float sngMaxLoad2 = 0;
    float sngAverageLoad1 = 0;
    float sngAverageLoad2 = 0;
    float sngPercentAdmitted = 0;
    bool blnOnAlert = false;
    bool blnEnableParallel = false;
    QString strActivePreset;
    bool blnIdleCh1 = false;
    bool blnIdleCh2 = false;
    bool blnMismatch = false;
    bool blnSignalPresence1 = false;
    bool blnSignalPresence2 = false;
    bool blnSignalPresence3 = false;
    bool blnSignalPresence4 = false;
    bool blnSignalPresence5 = false;
    bool blnSignalPresence6 = false;
    QString strModelDescription;
    bool blnCanBeInIdle = false;
    bool blnCanComputeZ = false;
    qint16 intOriginalId = 0;
    bool blnEthernet = false;
    QString strIpAddress;
    bool blnShowSolo = false;
    bool blnShowMains = false;

    bool operator==(const Albero &) const = default;
};

// The plant information.
struct PlantInfo
{
    QString strPlantName;
    QString strPlantAddress;
    QString strPlantZipCode;
    QString strPlantCountry;
    QString strAdminName;
    QString strAdminLastName;
    QString strAdminTelephone;
    bool blnEnableAutoSearch = false; // the host switches the network's automatic search by it

    bool operator==(const PlantInfo &) const = default;
};

// Device ids handed to the host: element 0 is unused (0), the ids follow from
// element 1 in structure order.
using IdArray = QVector<qint16>;

namespace group {

// A load value or window bound that holds no value (not measured, not learned).
constexpr float NoLoadValue = 655.35f;
// The open upper bound of a high-impedance load window.
constexpr float HighImpedanceTop = 655.34f;
// Loads above this many ohms count as high impedance.
constexpr float HighImpedanceOhms = 20.0f;

inline QString rootKey() { return QStringLiteral("R"); }
inline QString groupKey(int counter) { return QLatin1Char('G') + QString::number(counter); }
inline QString ampKey(int id) { return QLatin1Char('A') + QString::number(id); }
inline bool isAmpKey(const QString &key) { return key.startsWith(QLatin1Char('A')); }
inline bool isGroupKey(const QString &key) { return key.startsWith(QLatin1Char('G')); }

} // namespace group
