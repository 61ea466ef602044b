#pragma once
// The splash window: the edition's picture and the release for three seconds,
// then it closes itself and hands over to the login or the main window.
#include "CommonEnums.h"

#include <QPixmap>
#include <QWidget>

class QFrame;
class QLabel;

namespace platform {
class Timer;
}

class frmIntro : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SplashMs = 3000;

    explicit frmIntro(QWidget *parent = nullptr);
    ~frmIntro() override;

    QLabel *lblVer = nullptr;
    QFrame *Shape1 = nullptr;          // the decorative line of the standard edition
    QLabel *picBrevioSplash = nullptr; // hold the pictures of editions 1 and 2
    QLabel *picCastrane = nullptr;
    platform::Timer *Timer1 = nullptr;

    CustomerVersion edition() const { return m_edition; }
    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Timer1_Timer();
    void Form_Unload();

    CustomerVersion m_edition = CustomerVersion::Quorvel;
    QPixmap m_picture;
    bool m_unloaded = false;
};
