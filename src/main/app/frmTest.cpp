/*
 * Builds a small fixed-size dialog whose OK button closes and so deletes it, listed in OpenWindows
 * until its destructor runs.
 */
#include "frmTest.h"

#include "OpenWindows.h"
#include "Twips.h"

#include <QPushButton>

frmTest::frmTest(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTest"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Test"));
    setFixedSize(twips::toPixels(QSizeF(3600, 1800)));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Centred across the width: (3600 - 1260) / 2 = 1170.
    cmdOK->setGeometry(twips::toPixels(QRectF(1170, 1080, 1260, 420)));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    platform::OpenWindows::add(this);
}

frmTest::~frmTest()
{
    platform::OpenWindows::remove(this);
}
