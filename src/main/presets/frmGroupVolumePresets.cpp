// Volume presets: the attenuation and mute of every channel and the power
// state of every amplifier of the plant, one line per amplifier in a ".prs"
// file. A four-channel amplifier's line holds its channels in the order 3, 4,
// 1, 2; the loader puts them back in channel order, so a save and a load give
// every channel its own values.
#include "window/frmGroup.h"

#include "GroupAdministrator.h"
#include "PresetText.h"
#include "ocxTeranox.h"

#include <ProfileIni.h>
#include <ProgramFolder.h>
#include <SafeFile.h>
#include <Ui.h>

#include <QPointer>

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

const QString kFilter = QStringLiteral("Presets Files (*.prs);;All Files (*)");

// One line of the file, read and checked; channels in channel order.
struct VolumeLine
{
    qint16 id = 0;
    std::array<qint16, 6> volume{};
    std::array<bool, 6> mute{};
    bool power = false;
};

// Channels 1 to 4 of a four-channel line stand in the order 3, 4, 1, 2.
constexpr std::array<int, 6> kFourChannelOrder{2, 3, 0, 1, 4, 5};
// Records with any channel count other than 4 use this order, which leaves each value at its own
// index.
constexpr std::array<int, 6> kTwoChannelOrder{0, 1, 2, 3, 4, 5};

// Builds the fourteen fields that ParseLine splits again: the id, six levels, six mutes and the
// power flag. Levels 10, 20, 30, 40 on four-channel amplifier 7 are written as
// "7,30,40,10,20,0,0", because field 0 takes channel index 2, field 1 takes index 3, and so on.
QByteArray lineOf(const Amplifiers &r)
{
    const std::array<qint16, 6> volume{r.intV0, r.intV1, r.intV2, r.intV3, r.intV4, r.intV5};
    const std::array<bool, 6> mute{r.blnMute0, r.blnMute1, r.blnMute2, r.blnMute3, r.blnMute4, r.blnMute5};
    const bool four = r.intNChannel == 4;
    const std::array<int, 6> &order = four ? kFourChannelOrder : kTwoChannelOrder;
    // Fields past this count are written as 0 whatever the record holds, so a line has fourteen
    // fields for both sizes of amplifier.
    const int used = four ? 4 : 2;
    QByteArray line = QByteArray::number(r.intIdDevice);
    for (int field = 0; field < 6; ++field)
        line += ',' + QByteArray::number(field < used ? volume[static_cast<std::size_t>(order[field])] : 0);
    for (int field = 0; field < 6; ++field)
        line += field < used && mute[static_cast<std::size_t>(order[field])] ? ",1" : ",0";
    return line + (r.blnOn ? ",1" : ",0") + "\r\n";
}

void reportFileError(const QString &fileName, const QString &why)
{
    Ui::msgBox(QStringLiteral("Error accessing the file ") + fileName + QStringLiteral("\r\n") + why, MsgButtons::Ok,
               MsgIcon::Critical, QStringLiteral("Error!"));
}

} // namespace

// Cuts the line at its first thirteen commas and returns false when there are fewer, leaving the
// remaining fields untouched. A further comma stays inside the last field, so the caller's check
// of that field has to judge it.
bool frmGroup::ParseLine(const QByteArray &strLine, std::array<QByteArray, 14> &fields)
{
    qsizetype from = 0;
    for (std::size_t n = 0; n < 13; ++n) {
        const qsizetype comma = strLine.indexOf(',', from);
        if (comma < 0)
            return false;
        fields[n] = strLine.mid(from, comma - from);
        from = comma + 1;
    }
    fields[13] = strLine.mid(from);
    return true;
}

void frmGroup::mnuSavePresets_Click()
{
    // The file dialog runs its own event loop, in which this window can be destroyed. The pointer
    // then turns null, and no member may be touched after that.
    const QPointer<frmGroup> self(this);
    const QString path = Ui::getSaveFileName(QStringLiteral("Save Preset"), platform::programFolder(), kFilter);
    if (!self || path.isEmpty())
        return;
    IdArray ids;
    qint16 last = 0;
    GroupAdministrator1->GetGroupElement(1, ids, last);
    QByteArray contents;
    // The ids are taken from index 1 on; element 0 is skipped. With no usable amplifier the
    // contents stay empty.
    for (qsizetype n = 1; n < ids.size(); ++n) {
        Amplifiers record;
        ocxTeranox1->ReadStatus(ids.at(n), record);
        // A record counts only if it carries the id that was asked for, and only with 2 or 4
        // channels, the two layouts lineOf writes.
        if (record.intIdDevice == ids.at(n) && (record.intNChannel == 2 || record.intNChannel == 4))
            contents += lineOf(record);
    }
    QString why;
    if (!platform::saveFileAtomically(platform::ProfileIni(path).resolvedPath(), contents, &why))
        reportFileError(path, why);
}

// Works in two passes: the first turns the whole text into checked lines in channel order, the
// second sends them amplifier by amplifier. A return inside the first pass therefore leaves every
// amplifier as it was.
void frmGroup::mnuLoadPresets_Click()
{
    const QPointer<frmGroup> self(this);
    const QString path = Ui::getOpenFileName(QStringLiteral("Load Preset"), platform::programFolder(), kFilter);
    if (!self)
        return;
    if (path.isEmpty()) {
        Ui::setBusyCursor(false);
        return;
    }
    QByteArray contents;
    QString unread;
    if (!platform::readWholeFile(platform::ProfileIni(path).resolvedPath(), contents, &unread)) {
        reportFileError(path, QStringLiteral("It cannot be read: %1.").arg(unread));
        return;
    }
    // Every line is read and checked before anything is sent: a damaged
    // file changes nothing.
    QList<QByteArray> rows = contents.split('\n');
    // Splitting "a\r\nb\r\n" at the line feeds leaves an empty third piece, which is no line. Just
    // that one is dropped; an empty row elsewhere is refused below.
    if (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast();
    QList<VolumeLine> lines;
    for (qsizetype n = 0; n < rows.size(); ++n) {
        // Taking off the carriage return lets files with CR LF or LF alone read the same;
        // otherwise the power field would be "1\r".
        const QByteArray row = rows.at(n).endsWith('\r') ? rows.at(n).chopped(1) : rows.at(n);
        std::array<QByteArray, 14> fields;
        VolumeLine line;
        bool ok = ParseLine(row, fields);
        // The limits are those of qint16, so the casts further down lose nothing. After a failed
        // split the field is still a valid, possibly empty array, and ok keeps the line refused.
        const std::optional<qint64> id = preset::wholeNumber(fields[0], -32768, 32767);
        ok = ok && id;
        std::array<qint16, 6> asWritten{};
        std::array<bool, 6> mutesAsWritten{};
        // The loop ends at the first bad field. Level c stands in field 1 + c and its mute in
        // field 7 + c, so c = 2 reads fields 3 and 9.
        for (std::size_t c = 0; ok && c < 6; ++c) {
            const std::optional<qint64> v = preset::wholeNumber(fields[1 + c], -32768, 32767);
            const std::optional<bool> m = preset::flag(fields[7 + c]);
            ok = v && m;
            if (ok) {
                asWritten[c] = static_cast<qint16>(*v);
                mutesAsWritten[c] = *m;
            }
        }
        const std::optional<bool> power = ok ? preset::flag(fields[13]) : std::nullopt;
        if (!ok || !power) {
            reportFileError(path, QStringLiteral("Line %1 is not a volume preset: \"%2\"")
                                      .arg(n + 1)
                                      .arg(QString::fromLatin1(row.left(80))));
            return;
        }
        line.id = static_cast<qint16>(*id);
        line.power = *power;
        Amplifiers record;
        ocxTeranox1->ReadStatus(line.id, record);
        // The file does not say how many channels a line has; the count comes from the amplifier's
        // present record, which must be known before the values can be placed.
        const std::array<int, 6> &order = record.intNChannel == 4 ? kFourChannelOrder : kTwoChannelOrder;
        for (std::size_t field = 0; field < 6; ++field) {
            // Writes through the same table that lineOf reads through, which undoes the
            // reordering: 30, 40, 10, 20 go to indexes 2, 3, 0, 1 and give 10, 20, 30, 40 again.
            line.volume[static_cast<std::size_t>(order[field])] = asWritten[field];
            line.mute[static_cast<std::size_t>(order[field])] = mutesAsWritten[field];
        }
        lines.append(line);
    }

    Ui::setBusyCursor(true);
    for (const VolumeLine &line : std::as_const(lines)) {
        const auto &v = line.volume;
        // Mutes first, the levels next, then the power and the unmutes last.
        const auto mutes = [&](bool on) {
            // Channels are numbered from 1 and the arrays from 0. The window is tested before each
            // call because it may be gone after the previous one.
            for (qint16 c = 1; c <= 6 && self; ++c) {
                if (line.mute[static_cast<std::size_t>(c - 1)] == on)
                    ocxTeranox1->SetMute(line.id, c, on);
            }
        };
        // Channels that are to be silent are muted before their new levels arrive, so a louder
        // level is not heard on them in between.
        mutes(true);
        if (!self)
            return;
        ocxTeranox1->SetVolumes(line.id, v[0], v[1], v[2], v[3], v[4], v[5]);
        if (!self)
            return;
        ocxTeranox1->SetOnOff(line.id, line.power);
        if (!self)
            return;
        // Unmuting waits until the level and power have been sent, so a channel does not open with
        // its former level.
        mutes(false);
        if (!self)
            return;
        pushToVwWindows(line.id, line.volume, line.mute, line.power);
        if (!self)
            return;
    }
    Ui::setBusyCursor(false);
}
