#pragma once
// The skinned controls: push buttons and pop-up buttons on three-slice image bezels, check boxes
// drawn from their images, and etched text (a shadow one pixel below). They keep the behaviour of
// the Qt controls they extend and only draw differently.

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

class KV2NFIButton : public QPushButton {
public:
    explicit KV2NFIButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class KV2NFIPopUpButton : public QComboBox {
public:
    explicit KV2NFIPopUpButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A check box that shows its state by its image.
class KV2NFICheckBox : public QCheckBox {
public:
    explicit KV2NFICheckBox(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class KV2EtchedText : public QLabel {
public:
    explicit KV2EtchedText(const QString& text, QWidget* parent = nullptr);
    void setShadowColor(const QColor& colour);
    const QColor& shadowColor() const { return shadowColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor shadowColor_ = Qt::white;
};
