// The status list's rows: the picture that stands for an amplifier's state,
// the drawing of one amplifier row from its record, and the refresh that
// redraws every row about a second after the host asks for it.
//
// A row is drawn by comparing each cell with what it shows and writing only
// the differences, so a refresh of a list where little changed costs little
// and repaints only what changed.
#include "GroupAdministrator.h"
#include "GroupPictures.h"

#include <LocaleNumber.h>
#include <array>
#include <cmath>

using namespace group;

namespace {

const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

// The cells of an amplifier row (column n + 1 holds cell n).
enum Cell {
    CellId = 1, CellChannels, CellOnLine, CellOn, CellReady, CellTemp, CellProtection, CellMains, CellSolo,
    CellCh1, CellCh2, CellCh3, CellCh4, CellLoad1, CellLoad2, CellIdle1, CellIdle2, CellParallel, CellIp, CellTask
};

// A load to one decimal place (a value exactly halfway going to the even
// digit), in the user's notation with no trailing zero: 20, 9.6, 12,3, ١٢٫٣.
QString roundedText(float value)
{
    const double tenths = std::nearbyint(double(value) * 10.0);
    if (!std::isfinite(tenths) || std::abs(tenths) > 1e15)
        return platform::localeNumber(double(value), 'g', 7);
    return platform::localeNumber(tenths / 10.0, 'f', std::fmod(tenths, 10.0) != 0.0 ? 1 : 0);
}

// A single-precision value as it reads unrounded, in the user's notation.
QString singleText(float value)
{
    return platform::localeNumber(double(value), 'g', 7);
}

// A lamp cell: its picture and tooltip.
struct Lamp
{
    int picture;
    QString tip;
};

Lamp presence(bool present, const QString &yes, const QString &no)
{
    return present ? Lamp{Pic::LampPresent, yes} : Lamp{Pic::LampAbsent, no};
}

} // namespace

int GroupAdministrator::GetItemIcon(int index) const
{
    const Albero &a = m_structure.at(index);
    if (a.blnOnAlert && !a.blnMismatch)
        return Pic::AmpAlert;
    if (!a.blnConnection)
        return Pic::AmpOffline;
    if (a.blnMismatch)
        return Pic::AmpMismatch;
    return OnLine() ? Pic::AmpOnline : Pic::AmpOffline;
}

void GroupAdministrator::UpdateNodeIcon(const QString &key, int index)
{
    if (GroupTree::Node *node = tv1->nodeByKey(key)) {
        const int pic = GetItemIcon(index);
        tv1->setImages(node, pic, pic);
    }
}

QString GroupAdministrator::GetLoadText(float load, float maximum, float minimum, bool canMeasure) const
{
    Q_UNUSED(minimum);
    if (!canMeasure)
        return QStringLiteral("Not available");
    const bool online = OnLine();
    if (online && load != NoLoadValue && load != HighImpedanceTop) {
        const bool learnedTop = maximum > HighImpedanceOhms && maximum != HighImpedanceTop && maximum != NoLoadValue;
        const float threshold = learnedTop ? maximum : HighImpedanceOhms;
        return load <= threshold ? roundedText(load) : QStringLiteral("High Z");
    }
    return online && load == HighImpedanceTop ? QStringLiteral("Not available") : QStringLiteral("Unknown");
}

QString GroupAdministrator::GetLoadWindowText(float average, float maximum, float minimum, bool canMeasure) const
{
    if (!OnLine() || !canMeasure)
        return QString();
    if (average == NoLoadValue)
        return QStringLiteral("(Learning)");
    if (average == HighImpedanceTop)
        return QString();
    if (average <= HighImpedanceOhms) {
        return QLatin1Char('(') + roundedText(maximum) + QStringLiteral(" - ") + roundedText(minimum) + QLatin1Char(')');
    }
    return QStringLiteral("(High Z - ") + singleText(minimum) + QLatin1Char(')');
}

void GroupAdministrator::UpdateListItem(int index, StatusList::Item *item, bool force)
{
    if (!item || !m_structure.isItem(index))
        return;
    // Nothing here yields, so the record stays where it is for the whole drawing.
    const Albero &a = m_structure.at(index);
    const bool online = OnLine();
    StatusList &list = *ListView1;
    bool changed = false;

    // The item itself; the name is compared whatever force says.
    changed |= StatusList::writeText(item, 0, a.strName, false);
    const QString tip = a.strActivePreset.isEmpty() ? QStringLiteral("Model: ") + a.strModelDescription
                                                    : a.strActivePreset;
    changed |= StatusList::writeToolTip(item, 0, tip, force);
    const int pic = GetItemIcon(index);
    if (force || StatusList::smallPicture(item) != pic) {
        list.writePicture(item, 0, pic, true);
        StatusList::writeColour(item, 0, pic == Pic::AmpAlert ? Red : Black, true);
        changed = true;
    }

    // Texts.
    const int id = PlantStructure::keyId(StatusList::tag(item));
    const QString idText = id >= 0 ? platform::localeWhole(id, 2)
                                   : QLatin1Char('[') + platform::localeWhole(a.intOriginalId, 2) + QLatin1Char(']');
    changed |= StatusList::writeText(item, CellId, idText, force);
    StatusList::writeText(item, CellChannels, platform::localeWhole(a.intNumCanali), force);
    StatusList::writeToolTip(item, CellChannels,
                             QStringLiteral("The amplifier has %1 channels").arg(platform::localeWhole(a.intNumCanali)),
                             force);
    const bool showTemp = online && a.intTemp >= 1 && a.blnOn && a.blnMains;
    StatusList::writeText(item, CellTemp, showTemp ? platform::localeWhole(a.intTemp) + QStringLiteral("°C")
                                                   : QStringLiteral("-"), force);
    StatusList::writeColour(item, CellTemp, online && a.intTemp >= 70 ? Red : Black, force);
    StatusList::writeText(item, CellIp, a.blnEthernet ? a.strIpAddress : QStringLiteral("-----"), force);
    QString task;
    if (!a.strDateOn.isEmpty())
        task += QStringLiteral("Next On: ") + a.strDateOn + QStringLiteral("   ");
    if (!a.strDateOff.isEmpty())
        task += QStringLiteral("Next Off: ") + a.strDateOff + QStringLiteral("   ");
    StatusList::writeText(item, CellTask, task, force);

    // The two load cells are written on every drawing; the view repaints a
    // cell only when its text really changes.
    struct Load { int cell; float load, maximum, minimum, average; };
    for (const Load &l : {Load{CellLoad1, a.sngLoad1, a.sngMaxLoad1, a.sngMinLoad1, a.sngAverageLoad1},
                          Load{CellLoad2, a.sngLoad2, a.sngMaxLoad2, a.sngMinLoad2, a.sngAverageLoad2}}) {
        // The load and its window in the order written, whatever way the digits run.
        const QString text = !a.blnConnection && a.blnCanComputeZ
                                 ? QStringLiteral("Unknown")
                                 : platform::inWrittenOrder(
                                       GetLoadText(l.load, l.maximum, l.minimum, a.blnCanComputeZ) + QLatin1Char(' ') +
                                       GetLoadWindowText(l.average, l.maximum, l.minimum, a.blnCanComputeZ));
        StatusList::writeText(item, l.cell, text, true);
        if (a.blnCanComputeZ) {
            const bool measured = l.load != NoLoadValue && l.maximum != NoLoadValue && l.minimum != NoLoadValue;
            const bool outside = l.load < l.minimum || l.load > l.maximum;
            StatusList::writeColour(item, l.cell, online && outside && measured ? Red : Black, true);
        }
    }

    // Lamps. Those that do not apply to the model show no picture.
    const Lamp none{StatusList::NoPicture, QString()};
    std::array<std::pair<int, Lamp>, 16> lamps;
    int n = 0;
    lamps[n++] = {CellOnLine, presence(online && a.blnConnection, QStringLiteral("The Amp. is connected"),
                                       QStringLiteral("The Amp. is not connected"))};
    lamps[n++] = {CellReady, presence(online && a.blnReady, QStringLiteral("The Amp. is Ready"),
                                      QStringLiteral("Amp. is not Ready"))};
    if (a.blnCanBeInIdle) {
        lamps[n++] = {CellIdle1, presence(online && a.blnIdleCh1, QStringLiteral("The Amp.'s ch1 is idle"),
                                          QStringLiteral("The Amp.'s ch1 is not idle"))};
        lamps[n++] = {CellIdle2, presence(online && a.blnIdleCh2, QStringLiteral("The Amp.'s ch2 is idle"),
                                          QStringLiteral("The Amp.'s ch2 is not idle"))};
    }
    lamps[n++] = {CellProtection, online && a.blnOk ? Lamp{Pic::LampProblem, QStringLiteral("Amp. Problem")}
                                                    : Lamp{Pic::LampNoProblem, QStringLiteral("Amp. Ok")}};
    lamps[n++] = {CellMains, !a.blnShowMains ? none
                                             : presence(online && a.blnMains, QStringLiteral("Mains present"),
                                                        QStringLiteral("Mains not present"))};
    lamps[n++] = {CellSolo, !a.blnShowSolo ? none
                                           : presence(id == m_activeSolo, QStringLiteral("The Amp. is in SOLO mode"),
                                                      QStringLiteral("The Amp. is not in SOLO mode"))};
    lamps[n++] = {CellParallel, presence(a.blnEnableParallel, QStringLiteral("Parallel port alert is enabled"),
                                         QStringLiteral("Parallel port alert is not enabled"))};
    // Channel cells: a four-channel amplifier shows its channels 3, 4, 1, 2;
    // the tooltips keep the cell's own channel number.
    const bool muted[] = {a.blnMute1, a.blnMute2, a.blnMute3, a.blnMute4};
    const bool signal[] = {a.blnSignalPresence1, a.blnSignalPresence2, a.blnSignalPresence3, a.blnSignalPresence4};
    for (int ch = 1; ch <= 4; ++ch) {
        const bool shown = ch == 1 || (ch == 2 && a.intNumCanali >= 2) || a.intNumCanali >= 4;
        const int source = a.intNumCanali == 4 ? (ch + 1) % 4 + 1 : ch;
        const QString number = QString::number(ch);
        Lamp lamp = none;
        if (shown && muted[source - 1])
            lamp = {Pic::LampMuted, QStringLiteral("Mute on ch") + number};
        else if (shown)
            lamp = presence(online && signal[source - 1], QStringLiteral("Signal present on ch") + number,
                            QStringLiteral("Signal is not present on ch") + number);
        lamps[n++] = {CellCh1 + ch - 1, lamp};
    }
    for (int i = 0; i < n; ++i) {
        const auto &[cell, lamp] = lamps[i];
        list.writePicture(item, cell, lamp.picture, force);
        StatusList::writeToolTip(item, cell, lamp.tip, force);
    }
    // The "On" lamp is part of what the tree shows of the amplifier.
    const Lamp on = presence(a.blnOn, QStringLiteral("The Amp. is On"), QStringLiteral("The Amp. is Off"));
    changed |= list.writePicture(item, CellOn, on.picture, force);
    changed |= StatusList::writeToolTip(item, CellOn, on.tip, force);

    if (changed)
        UpdateNodeIcon(a.strReference, index);
}

void GroupAdministrator::RefreshList()
{
    if (tmrRefresh->isActive())
        return;
    tmrRefresh->setInterval(1000);
    tmrRefresh->setEnabled(true);
}

void GroupAdministrator::drawAmplifierRows(bool force)
{
    // One lookup table for the whole pass; nothing in it changes the structure.
    const QHash<QString, int> index = m_structure.indexByKey();
    for (int row = 0; row < ListView1->itemCount(); ++row) {
        StatusList::Item *item = ListView1->itemAt(row);
        const QString tag = StatusList::tag(item);
        if (isAmpKey(tag))
            UpdateListItem(index.value(tag, -1), item, force);
    }
}

void GroupAdministrator::refreshPass()
{
    tmrRefresh->setEnabled(false);
    drawAmplifierRows(false);
    RefreshTreeIcons();
}

void GroupAdministrator::ForceRedraw()
{
    drawAmplifierRows(true);
}

void GroupAdministrator::RefreshTreeIcons()
{
    const QHash<QString, int> index = m_structure.indexByKey();
    for (int n = 1; n <= tv1->nodeCount(); ++n) {
        GroupTree::Node *node = tv1->nodeAt(n);
        if (!GroupTree::isAmpNode(node))
            continue;
        const int i = index.value(GroupTree::key(node), -1);
        if (!m_structure.isItem(i))
            continue;
        const int pic = GetItemIcon(i);
        if (GroupTree::image(node) != pic || GroupTree::selectedImage(node) != pic)
            tv1->setImages(node, pic, pic);
    }
}
