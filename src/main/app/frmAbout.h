#pragma once
// The about box: the product title of the running edition, its release and
// the program's version information. Shown modally by the main window.
#include "CommonEnums.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblDescription = nullptr;
    QFrame *Line1 = nullptr;
    QLabel *picBrevio = nullptr;   // the logo of edition 1
    QLabel *Image2 = nullptr;      // the maker's logo
    QPushButton *cmdOK = nullptr;

    QColor backColor() const;

private:
    void Form_Load();
};
