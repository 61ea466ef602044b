#pragma once
// One seven-segment digit of the service panels' readouts. It shows a digit
// 0 to 9, a minus sign (the middle segment alone) or nothing; a row of them
// makes a readout (DigitRow).
#include <QColor>
#include <QString>
#include <QWidget>

class Segmo : public QWidget
{
    Q_OBJECT
public:
    explicit Segmo(QWidget *parent = nullptr);

    // The digit shown, or -1 while a minus sign or nothing is shown.
    int Digit() const;
    // Shows 0 to 9. Any other value is refused: false, the display stays.
    bool setDigit(int digit);

    // '0' to '9', '-' or ' '.
    QChar glyph() const { return m_glyph; }
    // Takes the same characters; anything else is refused (false).
    bool setGlyph(QChar c);

    QColor litColour() const { return m_lit; }
    void setLitColour(const QColor &c);

    // Segments a..g (bit 0 = a, the top one, clockwise, g the middle) lit for a glyph.
    static quint8 segmentsOf(QChar c);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QChar m_glyph = QLatin1Char('0');
    QColor m_lit{255, 40, 30};
};

// A row of digits. Its text is one glyph per digit.
class DigitRow : public QWidget
{
    Q_OBJECT
public:
    DigitRow(int digits, QWidget *parent = nullptr);

    int count() const { return static_cast<int>(m_digits.size()); }
    Segmo *digit(int i) const { return m_digits.at(i); }

    QString text() const;
    // One glyph per digit from the left; a text of the wrong length or with a
    // character a digit cannot show is refused (false) and nothing changes.
    bool setText(const QString &text);

    void setLitColour(const QColor &c);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Segmo *> m_digits;
};
