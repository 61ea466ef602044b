/*
 * Builds the service dialog for two spare limiters and nine spare parameters, loads it from a
 * channel setting and sends its contents on Confirm. The boxes are the only store of the values:
 * SetParameters writes them as text, and cmdConferma_Click parses them all into local arrays
 * before the first send. SetParameters does not set the amplifier and channel numbers, so the
 * caller must set those properties before Confirm; they start at 0. Closing deletes the dialog,
 * which is why the sending code works from locals and a guarded pointer.
 */
#include "frmTavoDebug.h"

#include "CommonError.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiter.h"
#include "TAVOLimiters.h"
#include "TavoCommon.h"
#include "ocxTeranox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <Twips.h>

using namespace tavoeditors;

namespace {

QLineEdit *box(QWidget *parent, const QString &name, const QString &text, const QRectF &tw, int index = -1)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A negative index, the default, means that the box stands alone and gets no index.
    if (index >= 0)
        monitor::setIndex(e, index);
    monitor::place(e, tw);
    return e;
}
} // namespace

frmTavoDebug::frmTavoDebug(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTavoDebug"));
    setWindowTitle(QStringLiteral("Tavo Debug"));
    // Any close ends the object's life, so callers must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    applyDialogLook(this);
    for (int k = 0; k < 2; ++k) {
        // The frames are 256 wide and start 264 apart: the first spans 8 to 264, the second 272 to
        // 528.
        const double x = 8 + k * 264;
        const QString n = QString::number(k + 1);
        const QString title = QStringLiteral("Spare limiter ") + n;
        new monitor::PanelFrame(this, QStringLiteral("fraSpareLimiter") + n, title, px(x, 8, 256, 118));
        Spare &s = m_spare[static_cast<size_t>(k)];
        s.enable = monitor::checkBox(this, QStringLiteral("chkSpareLimiter") + n, title, px(x + 10, 26, 150, 18));
        monitor::caption(this, QStringLiteral("lblThreshold"), QStringLiteral("Threshold(C°)"), px(x + 10, 50, 80, 16));
        monitor::caption(this, QStringLiteral("lblGain"), QStringLiteral("Gain"), px(x + 94, 50, 60, 16));
        monitor::caption(this, QStringLiteral("lblTimeConstants"), QStringLiteral("Time costants (us)"),
                         px(x + 10, 100, 100, 16));
        s.thresh = box(this, QStringLiteral("txtSpare%1Thresh").arg(n), QStringLiteral("70"), px(x + 10, 66, 76, 20));
        s.gain = box(this, QStringLiteral("txtSpare%1Gain").arg(n), QStringLiteral("10000"), px(x + 94, 66, 76, 20));
        monitor::caption(this, QStringLiteral("lblAttack"), QStringLiteral("Attack"), px(x + 112, 84, 60, 14));
        monitor::caption(this, QStringLiteral("lblRelease"), QStringLiteral("Release"), px(x + 178, 84, 60, 14));
        s.attack = box(this, QStringLiteral("txtSpare%1Attack").arg(n), QStringLiteral("0.734"), px(x + 112, 98, 60, 20));
        s.release = box(this, QStringLiteral("txtSpare%1Release").arg(n), QStringLiteral("0.734"), px(x + 178, 98, 60, 20));
    }
    new monitor::PanelFrame(this, QStringLiteral("fraSpare"), QStringLiteral("Spare parameters"), px(8, 134, 520, 66));
    for (int i = 0; i < 9; ++i) {
        // Nine boxes of 52 with a pitch of 57 fit the frame: the last starts at 472 and ends at
        // 524, inside the frame's edge at 528.
        const double x = 16 + i * 57;
        monitor::caption(this, QStringLiteral("lblSpare"), QStringLiteral("Spare%1").arg(i + 1), px(x, 152, 52, 14),
                         Qt::AlignCenter, i);
        m_txtSpare[static_cast<size_t>(i)] = box(this, QStringLiteral("txtSpare"), QStringLiteral("-11"), px(x, 168, 52, 20), i);
    }
    auto *confirm = new QPushButton(QStringLiteral("Confirm"), this);
    confirm->setObjectName(QStringLiteral("cmdConferma"));
    monitor::place(confirm, px(360, 210, 80, 26));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdAnnulla"));
    monitor::place(cancel, px(448, 210, 80, 26));
    connect(confirm, &QPushButton::clicked, this, &frmTavoDebug::cmdConferma_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    setFixedSize(twips::toPixels(px(0, 0, 536, 244).size()));
    monitor::settleFonts(this);
    platform::OpenWindows::add(this);
}

void frmTavoDebug::SetParameters(const TAVOChannelSetting &setting)
{
    // Box n shows parameter n, counted from 0, though its caption counts from 1: Spare1 is
    // parameter 0 and Spare9 is parameter 8.
    for (int n = 0; n < 9; ++n)
        m_txtSpare[static_cast<size_t>(n)]->setText(plainSingle(setting.SpareParam(static_cast<qint16>(n))));
    const TAVOLimiters &limiters = *setting.TAVOLimiter();
    // Position in this array is the frame number less one: SpareLimiter2 fills "Spare limiter 1"
    // and SpareLimiter3 fills "Spare limiter 2". The codes chosen in cmdConferma_Click must keep
    // the same order. Both limiters must be present, as they are dereferenced below.
    const std::array<std::shared_ptr<TAVOLimiter>, 2> spare = {limiters.SpareLimiter2(), limiters.SpareLimiter3()};
    for (size_t k = 0; k < 2; ++k) {
        const TAVOLimiter &l = *spare[k];
        m_spare[k].enable->setChecked(l.Enable());
        m_spare[k].attack->setText(plainSingle(l.AttackTime()));
        // The limiter's decay time is what the dialog calls Release; Confirm sends it back through
        // the decay setter.
        m_spare[k].release->setText(plainSingle(l.DecayTime()));
        m_spare[k].gain->setText(plainSingle(l.GainFactor()));
        m_spare[k].thresh->setText(plainSingle(l.Threshold()));
    }
}

void frmTavoDebug::cmdConferma_Click()
{
    // Becomes null if the dialog is destroyed during the sends, so the end of this method can tell
    // whether there is still a window to close.
    QPointer<frmTavoDebug> self(this);
    const qint16 id = m_amplifierId, ch = m_channel;
    // The texts are read first: the sends wait, and the dialog may be closed meanwhile.
    struct Values
    {
        bool enable;
        qint32 thresh, attack, release, gain;
    };
    std::array<Values, 2> limiter{};
    try {
        for (size_t k = 0; k < 2; ++k) {
            const Spare &s = m_spare[k];
            // Limiter values travel as 32-bit whole numbers. wholeLong raises CommonError for one
            // that does not fit, which ends the reading of both limiters at once.
            auto value = [](const QLineEdit *e) { return wholeLong(ParseLocaleNumber(e->text())); };
            limiter[k] = {s.enable->isChecked(), value(s.thresh), value(s.attack), value(s.release), value(s.gain)};
        }
    } catch (const CommonError &) {
        // A limiter value beyond a 32-bit whole number would reach the
        // amplifier wrapped: the confirm stops before anything is sent, and
        // the dialog stays open for the value to be mended.
        return;
    }
    // The spare parameters stay doubles and need no whole-number conversion. They too are read
    // before any send.
    std::array<double, 9> spare{};
    for (size_t n = 0; n < 9; ++n)
        spare[n] = ParseLocaleNumber(m_txtSpare[n]->text());
    for (size_t k = 0; k < 2; ++k) {
        // The first frame goes to Spare2 and the second to Spare3, matching the order in which
        // SetParameters filled them.
        const auto code = k == 0 ? TAVOLimitersType::Spare2 : TAVOLimitersType::Spare3;
        const Values &v = limiter[k];
        // The control is fetched anew for every send, because it may go away while the previous
        // one waits. If it is gone, that send is skipped and the method still runs to its end.
        if (QPointer<ocxTeranox> c = host().control)
            c->SetTavoChLimiterEnable(id, ch, code, v.enable);
        if (QPointer<ocxTeranox> c = host().control)
            c->SetTavoChLimiterThreshold(id, ch, code, v.thresh);
        if (QPointer<ocxTeranox> c = host().control)
            c->SetTavoChLimiterAttackTime(id, ch, code, v.attack);
        if (QPointer<ocxTeranox> c = host().control)
            c->SetTavoChLimiterDecayTime(id, ch, code, v.release);
        if (QPointer<ocxTeranox> c = host().control)
            c->SetTavoChLimiterGainFactor(id, ch, code, v.gain);
    }
    for (size_t n = 0; n < 9; ++n) {
        if (QPointer<ocxTeranox> c = host().control)
            c->SetTAVOSpareParam(id, ch, static_cast<qint16>(n), spare[n]);
    }
    // No member may be touched after the sends without this test.
    if (self)
        close();
}
