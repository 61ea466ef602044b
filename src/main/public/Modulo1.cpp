/*
 * Checks typed keys and numbers in text boxes and centres windows. The functions share no state:
 * the key filter works on one character code in place, with 0 meaning the key is dropped, and the
 * range check reads the finished text and writes a limit back in the locale's form.
 */
#include "Modulo1.h"
#include "Public.h"

#include "LocaleNumber.h"

#include <ProgramLook.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

void FilterNumericKey(qint16 &keyAscii)
{
    if (keyAscii >= '0' && keyAscii <= '9')
        return;
    // The locale's digits, decimal separator and minus read as numbers too.
    if (keyAscii > 127) {
        if (!platform::isNumberCharacter(QChar(char16_t(keyAscii))))
            keyAscii = 0;
        return;
    }
    switch (keyAscii) {
    case 8: case 13: case 38: case 40: case ',': case '.': case '+': case '-':
        return;
    default:
        keyAscii = 0;
    }
}

bool ValidateRange(QLineEdit *box, double maximum, double minimum)
{
    if (!box)
        return false;
    bool clamped = false;
    if (platform::isNumeric(box->text())) {
        if (ParseLocaleNumber(box->text()) > maximum) {
            box->setText(platform::localeNumber(maximum));
            clamped = true;
        }
        // Reads the text again, as it may now hold the maximum. If the limits cross, the minimum
        // wins.
        if (ParseLocaleNumber(box->text()) < minimum) {
            box->setText(platform::localeNumber(minimum));
            clamped = true;
        }
    }
    widgets::paintLightBox(box, clamped ? widgets::BoxState::Replaced : widgets::BoxState::Editable);
    return !clamped;
}

void CenterForm(QWidget *form)
{
    if (!form)
        return;
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = form->frameGeometry().size();
    // The screen's own origin is added because a second screen does not start at 0.
    form->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}
