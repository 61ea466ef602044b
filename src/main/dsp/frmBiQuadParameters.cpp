/*
 * Edits the five coefficients of a biquad section in text boxes and hands them back to the caller.
 * The setters write both the stored value and its box, while the getters read only the stored
 * values, which typing reaches when Confirm parses the boxes. A caller therefore sets the
 * coefficients, calls showModal() and reads them back only if Confirmed() is true. A hook shared
 * by all instances can stand in for the operator.
 */
#include "frmBiQuadParameters.h"

#include "EditorNumbers.h"
#include "MonitorLook.h"
#include "Tools.h"
#include "Twips.h"
#include "Ui.h"
#include "UiFonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace {

// Empty in normal use. While it is set, showModal() on every instance takes the hook path instead
// of exec().
frmBiQuadParameters::ModalHook g_hook;

// The order is the index order of m_values and m_boxes, so A1 is 0 and B2 is 4. The names also
// form the box object names, such as txtA1.
const char *const kNames[5] = {"A1", "A2", "B0", "B1", "B2"};

// The section's transfer function, drawn beside the boxes.
QImage coefficientsPicture(const QSize &px)
{
    // At least 1 by 1 pixel, because QPainter cannot paint on a null image.
    QImage img(px.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(monitor::Colour::ReadoutBack);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(78, 84, 94));
    // The half-pixel offset centres the one-pixel pen on whole pixels: at width 100 the frame runs
    // from 0.5 to 99.5 and fills columns 0 and 99.
    p.drawRect(QRectF(0.5, 0.5, img.width() - 1.0, img.height() - 1.0));

    QFont f = widgets::designFont(QStringLiteral("Arial"), 8.0);
    p.setFont(f);
    const QColor text(214, 219, 226);
    const QColor accent(150, 190, 225);
    const double w = img.width();
    // The transfer function as a fraction in the upper part.
    const double mid = 30.0;
    p.setPen(accent);
    p.drawText(QRectF(8, mid - 10, 44, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("H(z) ="));
    p.setPen(text);
    // Numerator and denominator sit around the bar at 30.5: the first takes 9 to 27, the second 33
    // to 51.
    p.drawText(QRectF(52, mid - 21, w - 58, 18), Qt::AlignCenter, QStringLiteral("B0 + B1 z\u207B\u00B9 + B2 z\u207B\u00B2"));
    p.drawText(QRectF(52, mid + 3, w - 58, 18), Qt::AlignCenter,
               QStringLiteral("1 \u2212 A1 z\u207B\u00B9 \u2212 A2 z\u207B\u00B2"));
    p.setPen(QPen(text, 1.0));
    p.drawLine(QPointF(56, mid + 0.5), QPointF(w - 8, mid + 0.5));

    // The difference equation it stands for, below.
    p.setPen(QColor(78, 84, 94));
    p.drawLine(QPointF(8, 60.5), QPointF(w - 8, 60.5));
    f.setPointSizeF(6.5);
    p.setFont(f);
    p.setPen(QColor(141, 150, 163));
    // The A terms are added here although the denominator subtracts them, because they change sign
    // when moved to the other side of the equation.
    const char16_t *const lines[3] = {u"y[n] = B0\u00B7x[n] + B1\u00B7x[n\u22121]", u"          + B2\u00B7x[n\u22122]",
                                      u"          + A1\u00B7y[n\u22121] + A2\u00B7y[n\u22122]"};
    for (int i = 0; i < 3; ++i)
        p.drawText(QRectF(8, 63 + i * 14, w - 16, 14), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf16(lines[i]));
    return img;
}

} // namespace

frmBiQuadParameters::frmBiQuadParameters(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmBiQuadParameters"));
    setWindowTitle(QStringLiteral("BiQuad parameters"));
    setModal(true);
    monitor::applyPanelLook(this);
    setFixedSize(twips::toPixels(QSizeF(5430, 2880)));

    auto *heading = monitor::caption(this, QStringLiteral("lblHeading"), QStringLiteral("IIR Coefficients"),
                                     QRectF(180, 120, 2400, 270));
    heading->setProperty("role", QStringLiteral("title"));
    for (int i = 0; i < 5; ++i) {
        const double y = 480 + i * 390;
        monitor::caption(this, QStringLiteral("lblCoefficient"), QString::fromLatin1(kNames[i]),
                         QRectF(180, y, 420, 300), Qt::AlignLeft | Qt::AlignVCenter, i);
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("txt") + QString::fromLatin1(kNames[i]));
        m_boxes[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        monitor::place(m_boxes[i], QRectF(600, y, 1800, 300));
        m_boxes[i]->setText(editornumbers::generalText(0.0));
    }
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgCoefficients"));
    monitor::place(picture, QRectF(2580, 480, 2670, 1620));
    // The picture is drawn at the label's own size, so the label has to be placed first.
    picture->setPixmap(QPixmap::fromImage(coefficientsPicture(picture->size())));

    auto *confirm = new QPushButton(QStringLiteral("Confirm"), this);
    confirm->setObjectName(QStringLiteral("cmdConfirm"));
    monitor::place(confirm, QRectF(2580, 2340, 1260, 345));
    confirm->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    monitor::place(cancel, QRectF(3990, 2340, 1260, 345));
    monitor::settleFonts(this);
    heading->setFont(font());

    connect(confirm, &QPushButton::clicked, this, &frmBiQuadParameters::cmdConfirm_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmBiQuadParameters::setCoefficient(int index, double v)
{
    // Confirm parses the text again, so even a coefficient nobody touched comes back through its
    // printed form.
    m_values[index] = v;
    m_boxes[index]->setText(editornumbers::generalText(v));
}

void frmBiQuadParameters::cmdConfirm_Click()
{
    const Tools tools;
    for (int i = 0; i < 5; ++i) {
        // Values are stored box by box. When a later box stops the loop, the earlier ones are
        // already in m_values, so the getters count only after a confirmed close.
        const double v = tools.ChangeDecimalPoint(m_boxes[i]->text());
        // A number too large for a double: the dialog stays open at this box.
        if (!std::isfinite(v)) {
            m_boxes[i]->setFocus();
            m_boxes[i]->selectAll();
            return;
        }
        m_values[i] = v;
    }
    // Set before accept(), so that whatever reacts to the close already sees the dialog as
    // confirmed.
    m_confirmed = true;
    accept();
}

void frmBiQuadParameters::showModal()
{
    if (g_hook) {
        // A copy, because the hook may call setModalHook() and replace g_hook while it is still
        // running.
        const ModalHook hook = g_hook;
        // The hook may delete the dialog, so the pointer is checked before any member is touched
        // again.
        QPointer<frmBiQuadParameters> self(this);
        show();
        hook(*this);
        if (self && isVisible())
            reject();
        return;
    }
    if (platform::Ui::noPersonToAnswer())
        return;
    exec();
}

frmBiQuadParameters::ModalHook frmBiQuadParameters::setModalHook(ModalHook hook)
{
    // The previous hook is handed back so that a caller can restore it afterwards.
    ModalHook before = std::move(g_hook);
    g_hook = std::move(hook);
    return before;
}
