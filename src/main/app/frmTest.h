#pragma once
// The test window that "About" opens in a development run instead of the
// about box.
#include <QDialog>

class QPushButton;

class frmTest : public QDialog
{
    Q_OBJECT
public:
    explicit frmTest(QWidget *parent = nullptr);
    ~frmTest() override;

    QPushButton *cmdOK = nullptr;
};
