/*
 * Builds four framed groups of captioned number boxes from row tables and collects the created
 * boxes in a SpeakerBoxes. buildSpeakerPanel() works out the corners and calls group() for each
 * group, which creates the widgets row by row and hands each box back through the pointer in its
 * row. Positions enter and leave in twips, while the spacing is worked out in pixels. The row
 * counts in the size formulas must match the tables.
 */
#include "SpeakerPanel.h"

#include "MonitorLook.h"

#include <ProgramLook.h>

#include <QLineEdit>
#include <QPalette>

namespace tavoeditors {
namespace {
// A twip is 1/1440 inch, so one pixel at 96 dpi is 15 twips.
constexpr double kTw = 15.0; // the groups are laid out in pixels of a 96-dpi design
// The left margin of 8, the caption and the box take 212 of a group's 218 pixels.
constexpr double kGroupW = 218, kRow = 24, kCaptionW = 124, kBoxW = 80, kGap = 8;

struct Row
{
    // Points at the SpeakerBoxes member that group() fills, so that structure must live until
    // group() returns.
    QLineEdit **box;
    const char *name;
    QString caption;
    QString design;
    bool locked;
};

void group(QWidget *parent, const QPointF &at, const char *name, const QString &caption, const QList<Row> &rows)
{
    const double h = 26 + rows.size() * kRow;
    new monitor::PanelFrame(parent, QString::fromLatin1(name), caption,
                            QRectF(at.x(), at.y(), kGroupW * kTw, h * kTw));
    double y = at.y() / kTw + 20;
    for (const Row &r : rows) {
        const double x = at.x() / kTw + 8;
        // The first three letters of the name are replaced, so txtTSFS gets the caption lblTSFS; a
        // row name needs a prefix of that length.
        monitor::caption(parent, QStringLiteral("lbl") + QString::fromLatin1(r.name).mid(3), r.caption,
                         QRectF(x * kTw, y * kTw, kCaptionW * kTw, 20 * kTw));
        // Qt deletes the box with its parent; SpeakerBoxes only holds the pointer.
        auto *e = new QLineEdit(r.design, parent);
        e->setObjectName(QString::fromLatin1(r.name));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        monitor::place(e, QRectF((x + kCaptionW) * kTw, y * kTw, kBoxW * kTw, 20 * kTw));
        if (r.locked)
            lockBox(e);
        *r.box = e;
        y += kRow;
    }
}
} // namespace

void lockBox(QLineEdit *box)
{
    // Read-only stops typing but not setText(), so the engine can still write its figures here.
    box->setReadOnly(true);
    widgets::paintLightBox(box, widgets::BoxState::ReadOnly);
}

QSizeF speakerPanelSize()
{
    // Two groups and the gap are 444 pixels wide, or 6660 twips. The height is 26 + 168 + 8 + 26 +
    // 96 = 324 pixels, or 4860 twips.
    return QSizeF((2 * kGroupW + kGap) * kTw, (26 + 7 * kRow + kGap + 26 + 4 * kRow) * kTw);
}

SpeakerBoxes buildSpeakerPanel(QWidget *parent, const QPointF &origin, const SpeakerPanelTexts &texts)
{
    SpeakerBoxes b;
    const double x0 = origin.x(), y0 = origin.y();
    // The lower groups start below the seven-row group, the taller of the upper two: 202 pixels
    // down, or 3030 twips.
    const double x1 = x0 + (kGroupW + kGap) * kTw, y1 = y0 + (26 + 7 * kRow + kGap) * kTw;
    group(parent, {x0, y0}, "fraThieleSmall", QStringLiteral("Thiele-Small params"),
          {{&b.txtTSFS, "txtTSFS", QStringLiteral("Fs (Hz)"), QStringLiteral("27.00"), false},
           {&b.txtTSQEs, "txtTSQEs", QStringLiteral("Qes"), QStringLiteral("0.290"), false},
           {&b.txtTSQms, "txtTSQms", QStringLiteral("Qms"), QStringLiteral("8.120"), false},
           {&b.txtTSQts, "txtTSQts", QStringLiteral("Qts"), QStringLiteral("0.280"), true},
           {&b.txtTSVAS, "txtTSVAS", QStringLiteral("Vas ( m3 )"), QStringLiteral("0.310"), false},
           {&b.txtTSSd, "txtTSSd", QStringLiteral("Sd (m2)"), QStringLiteral("0.168365"), false},
           {&b.txtTSRe, "txtTSRe", QStringLiteral("Re(ohm)"), QStringLiteral("0.5"), false}});
    group(parent, {x1, y0}, "fraElettroMechanical", QStringLiteral("Elettro mechanical params"),
          {{&b.txtEMMms, "txtEMMms", QStringLiteral("Mms (Kg)"), texts.mmsDesign, false},
           {&b.txtEMCms, "txtEMCms", QStringLiteral("Cms (m/N)"), QStringLiteral("0.058"), false},
           {&b.txtEMRms, "txtEMRms", QStringLiteral("Rms (kg/s)"), QStringLiteral("12.715"), false},
           {&b.txtEMBl, "txtEMBl", QStringLiteral("BL (N/A)"), QStringLiteral("39.32"), false},
           {&b.txtEMSd, "txtEMSd", QStringLiteral("Sd (m2)"), QStringLiteral("0.168365"), false},
           {&b.txtEMRe, "txtEMRe", QStringLiteral("Re (ohm)"), QStringLiteral("0.5"), false}});
    group(parent, {x0, y1}, "fraElectricalModel", QStringLiteral("Calculated Electical Model"),
          {{&b.txtECMES, "txtECMES", QStringLiteral("Cmes(Farad)"), QStringLiteral("2.00"), true},
           {&b.txtELCes, "txtELCes", texts.lcesCaption, QStringLiteral("96.00"), true},
           {&b.txtERes, "txtERes", QStringLiteral("Res(ohm)"), QStringLiteral("345"), true},
           {&b.txtERe, "txtERe", QStringLiteral("Re (ohm)"), QStringLiteral("0.5"), true}});
    group(parent, {x1, y1}, "fraEfficiency", QStringLiteral("Loudspeaker efficiency"),
          {{&b.txtLSSoundSpeed, "txtLSSoundSpeed", QStringLiteral("Sound speed (m/s)"), QStringLiteral("345"), false},
           {&b.txtLSROMedium, "txtLSROMedium", QStringLiteral("Ro medium density (Kg/m3)"), QStringLiteral("1.18"), false},
           {&b.txtLSSPL, "txtLSSPL", QStringLiteral("Ref SPL (dB)"), QStringLiteral("96.00"), true},
           {&b.txtLSEff, "txtLSEff", QStringLiteral("Ref eff. no%"), QStringLiteral("2.00"), true}});
    return b;
}

} // namespace tavoeditors
