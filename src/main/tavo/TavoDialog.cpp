/*
 * Gives the TAVO dialogs a common life cycle and a common way to apply values. Showing a dialog
 * loads it once: it is registered, placed and then passed to onLoad; closing it by either route
 * unloads it, and the object can be shown again. The Apply helpers expect the dialog to disappear
 * while the amplifier is awaited, and m_confirmed carries the result from the Apply to the closing
 * step.
 */
#include "TavoDialog.h"

#include "MonitorLook.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "TavoCommon.h"
#include "Ui.h"
#include "controls/ctlStatusButton.h"

#include <QLabel>
#include <QPushButton>


namespace tavoeditors {

TavoDialog::TavoDialog(const QString &name, const QString &caption) : QDialog(nullptr)
{
    setObjectName(name);
    setWindowTitle(caption);
    applyDialogLook(this);
}

TavoDialog::~TavoDialog()
{
    // Covers a dialog deleted while still loaded, which would otherwise leave a dangling entry in
    // the list.
    platform::OpenWindows::remove(this);
}

void TavoDialog::ShowTavoSafeMode(bool value)
{
    m_btSafe->setStatus(value);
}

void TavoDialog::addSafeButton(const QRectF &tw)
{
    m_btSafe = new ctlStatusButton(this);
    m_btSafe->setObjectName(QStringLiteral("btSafe"));
    m_btSafe->setActivationString(QStringLiteral("On"));
    monitor::moveTo(m_btSafe, tw.x(), tw.y());
    // The click only sends the request; the ids are read at that moment, so a reused dialog
    // addresses its current amplifier.
    connect(m_btSafe, &ctlStatusButton::click, this,
            [this] { requestSafeMode(m_amplifierId, m_channel, !m_btSafe->Status()); });
}

void TavoDialog::addErrorLabel(const QRectF &tw, Qt::Alignment align)
{
    m_lblError = monitor::caption(this, QStringLiteral("lblError"), InvalidParameters, tw, align);
    m_lblError->hide();
}

QPushButton *TavoDialog::addButton(const char *name, const QString &text, const QRectF &tw, std::function<void()> onClick)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default, and Enter in a box would press one of them.
    b->setAutoDefault(false);
    monitor::place(b, tw);
    connect(b, &QPushButton::clicked, this, std::move(onClick));
    return b;
}

void TavoDialog::guardedApply(const std::function<void()> &body)
{
    BusyWindow busy(this);
    try {
        body();
    } catch (const std::exception &e) {
        platform::Ui::msgBox(QString::fromUtf8(e.what()), platform::MsgButtons::Ok, platform::MsgIcon::Critical);
    }
}

void TavoDialog::applyAndClose(const std::function<void()> &apply)
{
    // The Apply can outlive the dialog, so m_confirmed is read only after the pointer proves it
    // still exists.
    QPointer<TavoDialog> self(this);
    apply();
    if (self && m_confirmed)
        accept();
}

void TavoDialog::cancel()
{
    m_confirmed = false;
    reject();
}

bool TavoDialog::safeModeForSend()
{
    QPointer<TavoDialog> self(this);
    const bool safe = requestSafeMode(m_amplifierId, m_channel, true);
    if (!self)
        return false;
    if (!safe) {
        m_confirmed = false;
        platform::Ui::msgBox(SafeModeRefused);
    }
    return safe;
}

void TavoDialog::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before the steps below, so a nested call does not load twice.
    m_loaded = true;
    platform::OpenWindows::add(this);
    PlaceForm(this, m_amplifierId, m_channel);
    onLoad();
}

void TavoDialog::unload()
{
    // Closing can arrive here through both done and closeEvent; the flag makes the second call do
    // nothing.
    if (!m_loaded)
        return;
    m_loaded = false;
    SaveFormPosition(this, m_amplifierId, m_channel);
    platform::OpenWindows::remove(this);
}

void TavoDialog::showEvent(QShowEvent *event)
{
    // Loading first puts the dialog in its stored place before it becomes visible.
    ensureLoaded();
    QDialog::showEvent(event);
}

void TavoDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    unload();
}

void TavoDialog::done(int r)
{
    QDialog::done(r);
    unload();
}

} // namespace tavoeditors
