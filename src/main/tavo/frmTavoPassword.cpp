/*
 * Asks for an access code and records in m_confirmed whether the typed text matched. Confirm and
 * the Return key share one slot, which accepts the dialog on a match and otherwise reports the
 * error and leaves it open. The code comes from setCode or, failing that, is fetched at the first
 * Confirm and kept in m_code.
 */
#include "frmTavoPassword.h"

#include "MonitorLook.h"
#include "TavoAccessCode.h"
#include "TavoCommon.h"
#include "Ui.h"

#include <Twips.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using tavoeditors::px;

namespace {

// The background picture: a padlock beside the prompt.
QImage padlock(const QSize &size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    p.setPen(QPen(QColor(150, 190, 225), 3));
    // Qt measures arc angles in sixteenths of a degree, so 180 * 16 draws the upper half of the
    // ellipse. Its box runs from 0.12 to 0.62 of the height, so the arc ends at 0.37, where the
    // two straight lines take over.
    p.drawArc(QRectF(w * 0.28, h * 0.12, w * 0.44, h * 0.5), 0, 180 * 16);
    p.drawLine(QPointF(w * 0.28, h * 0.37), QPointF(w * 0.28, h * 0.45));
    p.drawLine(QPointF(w * 0.72, h * 0.37), QPointF(w * 0.72, h * 0.45));
    p.setPen(QPen(QColor(78, 84, 94), 1));
    p.setBrush(QColor(255, 176, 0));
    p.drawRoundedRect(QRectF(w * 0.18, h * 0.45, w * 0.64, h * 0.45), 4, 4);
    p.setBrush(QColor(43, 46, 52));
    // Both sides use the width, which keeps the keyhole round in a picture that is not square.
    p.drawEllipse(QRectF(w * 0.45, h * 0.58, w * 0.1, w * 0.1));
    return img;
}
} // namespace

frmTavoPassword::frmTavoPassword(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTavoPassword"));
    setWindowTitle(QStringLiteral("Form1"));
    tavoeditors::applyDialogLook(this);
    setFixedSize(twips::toPixels(px(0, 0, 300, 120).size()));
    monitor::settleFonts(this);

    auto *pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("picSfondo"));
    monitor::place(pic, px(10, 14, 56, 64));
    pic->setPixmap(QPixmap::fromImage(padlock(twips::toPixels(px(0, 0, 56, 64)).size())));

    monitor::caption(this, QStringLiteral("Label20"), QStringLiteral("Please insert the password"), px(76, 14, 214, 18));
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    monitor::place(m_txtPassword, px(76, 38, 214, 22));

    auto *confirm = new QPushButton(QStringLiteral("Confirm"), this);
    confirm->setObjectName(QStringLiteral("cmdConferma"));
    monitor::place(confirm, px(120, 82, 80, 26));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdAnnulla"));
    monitor::place(cancel, px(210, 82, 80, 26));
    // With auto-default on, Return in the password box could also click a button, besides the
    // returnPressed connection below.
    confirm->setAutoDefault(false);
    cancel->setAutoDefault(false);

    connect(confirm, &QPushButton::clicked, this, &frmTavoPassword::cmdConferma_Click);
    connect(cancel, &QPushButton::clicked, this, &frmTavoPassword::cmdAnnulla_Click);
    connect(m_txtPassword, &QLineEdit::returnPressed, this, &frmTavoPassword::cmdConferma_Click);
}

void frmTavoPassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_txtPassword->setFocus();
}

void frmTavoPassword::cmdConferma_Click()
{
    // A code chosen by the caller is already present here and takes precedence over the advanced
    // one.
    if (!m_code)
        m_code = tavoeditors::accessCode(tavoeditors::AccessCodeKind::Advanced, tavoeditors::host().settingsFile);
    if (m_code->matches(m_txtPassword->text())) {
        m_confirmed = true;
        accept();
        return;
    }
    platform::Ui::msgBox(QStringLiteral("Wrong password. Please retry"), platform::MsgButtons::Ok,
                         platform::MsgIcon::Critical);
}

void frmTavoPassword::cmdAnnulla_Click()
{
    // Escape reaches reject() without passing here, so the caller must still clear the flag before
    // showing the dialog.
    m_confirmed = false;
    reject();
}
