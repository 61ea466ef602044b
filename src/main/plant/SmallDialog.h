#pragma once
// What the small dialogs of the main window share: they are listed among the
// open windows for as long as they exist (the main window closes them before
// an alarm, and finds them by name), they keep above the other windows when
// they ask for it, and they are laid out in labelled rows with their buttons
// at the bottom right. Controls carry their design names as objectName.
#include <QDialog>
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class SmallDialog : public QDialog
{
    Q_OBJECT
public:
    // name: the window's design name; it joins the open windows at once.
    SmallDialog(const QString &name, const QString &caption, QWidget *owner);
    ~SmallDialog() override;

protected:
    QLabel *makeLabel(const QString &name, const QString &text, QWidget *parent = nullptr);
    // What a text box takes: anything (a number in the locale's digits),
    // digits only (every other typed character is thrown away), or text that
    // goes into the system file or to an amplifier (a character the code page
    // cannot hold is refused as it is typed, with a warning naming it).
    enum class TextKind { Free, Digits, Stored };
    // A one-line text box of at most maxLength characters.
    QLineEdit *makeText(const QString &name, int maxLength, TextKind kind, QWidget *parent = nullptr);
    QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent = nullptr);
    QCheckBox *makeCheck(const QString &name, const QString &text, QWidget *parent = nullptr);
    // A row of buttons pushed to the right.
    QBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons);
    // Keeps the window above the others (SetTopMost).
    void keepOnTop();
    void closeEvent(QCloseEvent *event) override;
};
